// SPDX-License-Identifier: MIT
#include "databases.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "postgres/pgdatabase.h"
#include "postgres/postgresconnection.h"
#include "sqlite/embeddedconnection.h"

#include <QFile>

namespace erpdb {
namespace {

// Removes a database file this run created and could not finish.
void removeDatabaseFile(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

server::DemoSummary createOnServer(const QString &uri, bool demo, const server::DemoOptions &options)
{
    const bool created = server::postgres::createDatabase(uri);
    try {
        if (!demo)
            return {};
        return server::postgres::loadDemoData(*db::postgres::PgConnection::open(uri), options);
    } catch (...) {
        if (created) {
            try {
                server::postgres::dropDatabase(uri);
            } catch (const db::DatabaseError &) {
                // the first failure is the one to tell
            }
        }
        throw;
    }
}

} // namespace

server::DemoSummary createDatabase(const QString &database, bool demo, const server::DemoOptions &options)
{
    if (db::postgres::isConnectionUri(database))
        return createOnServer(database, demo, options);
    server::EmbeddedConnection::createDatabase(database);
    if (!demo)
        return {};
    try {
        auto connection = server::EmbeddedConnection::openAdministrator(database);
        return server::loadDemoData(connection->sqliteHandle(), options);
    } catch (...) {
        removeDatabaseFile(database);
        throw;
    }
}

std::unique_ptr<db::Connection> openSession(const QString &database, const QString &user)
{
    if (!db::postgres::isConnectionUri(database))
        return server::EmbeddedConnection::open(database, user.isEmpty() ? QStringLiteral("ERPDB") : user);
    if (!user.isEmpty())
        ensureLogin(database, user);
    auto session = server::postgres::PostgresConnection::open(database, user.trimmed().toUpper());
    session->enableRole(qEnvironmentVariable("ERP_ROLE_PASSWORD"));
    return session;
}

std::unique_ptr<db::Connection> openAdministrator(const QString &database)
{
    if (db::postgres::isConnectionUri(database))
        return server::postgres::PostgresConnection::open(database);
    return server::EmbeddedConnection::openAdministrator(database);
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
        server::EmbeddedConnection::openAdministrator(database)->setRolePassword(password);
}

} // namespace erpdb
