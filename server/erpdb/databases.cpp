// SPDX-License-Identifier: MIT
#include "databases.h"

#include "db/postgres/pgconnection.h"
#include "postgres/pgdatabase.h"
#include "postgres/postgresconnection.h"
#include "sqlite/embeddedconnection.h"

namespace erpdb {

server::DemoSummary createDatabase(const QString &database, bool demo, const server::DemoOptions &options)
{
    if (db::postgres::isConnectionUri(database)) {
        server::postgres::createDatabase(database);
        if (!demo)
            return {};
        return server::postgres::loadDemoData(*db::postgres::PgConnection::open(database), options);
    }
    server::EmbeddedConnection::createDatabase(database);
    if (!demo)
        return {};
    auto connection = server::EmbeddedConnection::open(database, QStringLiteral("ERPDB"));
    return server::loadDemoData(connection->sqliteHandle(), options);
}

std::unique_ptr<db::Connection> openSession(const QString &database, const QString &user)
{
    if (!db::postgres::isConnectionUri(database))
        return server::EmbeddedConnection::open(database, user.isEmpty() ? QStringLiteral("ERPDB") : user);
    if (user.isEmpty())
        return server::postgres::PostgresConnection::open(database);
    ensureLogin(database, user);
    auto session = server::postgres::PostgresConnection::open(database, user.trimmed().toUpper());
    session->enableRole(qEnvironmentVariable("ERP_ROLE_PASSWORD"));
    return session;
}

void ensureLogin(const QString &database, const QString &user)
{
    if (db::postgres::isConnectionUri(database))
        server::postgres::ensureLoginRole(*db::postgres::PgConnection::open(database), user);
}

void setRolePassword(const QString &database, const QString &password)
{
    if (db::postgres::isConnectionUri(database))
        server::postgres::setRolePassword(*db::postgres::PgConnection::open(database), password);
    else
        server::EmbeddedConnection::open(database, QStringLiteral("ERPDB"))->setRolePassword(password);
}

} // namespace erpdb
