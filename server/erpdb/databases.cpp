// SPDX-License-Identifier: MIT
#include "databases.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "postgres/pgdatabase.h"
#include "postgres/postgresconnection.h"
#include "sqlite/embeddedconnection.h"
#include "sqlite/embeddeddemo.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace erpdb {
namespace {

// Removes a database file this run created and could not finish.
void removeDatabaseFile(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// The tables of another application in the database the URI names, when it exists and is
// no ERP database (an ERP database gets createDatabase's own refusal).
QStringList foreignTables(const QString &uri)
{
    {
        auto maintenance = db::postgres::PgConnection::open(
            server::postgres::uriWithDatabase(uri, QStringLiteral("postgres")));
        if (maintenance
                ->execute(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"),
                          {server::postgres::uriDatabase(uri)})
                .rows.isEmpty())
            return {};
    }
    auto admin = db::postgres::PgConnection::open(uri);
    if (!admin->execute(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'ora'")).rows.isEmpty())
        return {};
    QStringList tables;
    for (const auto &row :
         admin
             ->execute(QStringLiteral(
                 "SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                 "c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname <> "
                 "'information_schema' AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1"))
             .rows)
        tables << row.value(0).toString();
    return tables;
}

server::DemoSummary createOnServer(const QString &uri, bool demo, const server::DemoOptions &options,
                                   bool force)
{
    if (!force) {
        const QStringList tables = foreignTables(uri);
        if (!tables.isEmpty())
            throw db::DatabaseError(
                QStringLiteral("The database %1 already holds %2 table(s) of another application (%3). "
                               "erpdb init installs the ERP into a new or empty database: name another "
                               "one in the URI (erpdb creates it), or give --force to install the ERP's "
                               "schemas beside those tables.")
                    .arg(server::postgres::uriDatabase(uri))
                    .arg(tables.size())
                    .arg((tables.size() > 5 ? tables.mid(0, 5) << QStringLiteral("...") : tables)
                             .join(QStringLiteral(", "))));
    }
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

// The user a URI logs in as, as libpq takes it.
QString loginOfUri(const QString &uri)
{
    const QString named = QUrl(uri.trimmed()).userName();
    if (!named.isEmpty())
        return named;
    return qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER"));
}

// A refused login, with whose login it was and where its password was looked for.
db::DatabaseError refusedLogin(const QString &uri, const QString &user, const db::DatabaseError &refusal)
{
    const QString login = user.isEmpty() ? loginOfUri(uri) : user;
    const QString passFile = qEnvironmentVariableIsSet("PGPASSFILE")
                                 ? qEnvironmentVariable("PGPASSFILE")
                                 : QDir::home().filePath(QStringLiteral(".pgpass"));
    return db::DatabaseError(
        refusal.code(),
        QStringLiteral("%1\nThe server refused the login \"%2\" on the database %3. Its password is taken "
                       "from PGPASSWORD (%4), else from the password file %5 (PGPASSFILE names another); "
                       "the server's administrator sets it (ALTER ROLE \"%2\" PASSWORD ...) or lets the "
                       "login in another way (pg_hba.conf).")
            .arg(refusal.message(), login, server::postgres::uriDatabase(uri),
                 qEnvironmentVariableIsSet("PGPASSWORD") ? QStringLiteral("set, and refused")
                                                         : QStringLiteral("not set"),
                 passFile));
}

} // namespace

server::DemoSummary createDatabase(const QString &database, bool demo, const server::DemoOptions &options,
                                   bool force)
{
    if (db::postgres::isConnectionUri(database))
        return createOnServer(database, demo, options, force);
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
    const QString name = user.trimmed().toUpper();
    if (!name.isEmpty()) {
        // A login is made only for a user the ERP knows, so that a mistyped name leaves no
        // stray login role on the cluster.
        auto admin = openAdministrator(database);
        if (admin
                ->execute(QStringLiteral("select 1 from kavra.usuario where username = :u"),
                          {{QStringLiteral("U"), name}})
                .rows.isEmpty())
            throw db::DatabaseError(
                QStringLiteral("%1 is no user of the ERP in the database %2: make it first with erpdb user "
                               "DATABASE %1 --name \"FULL NAME\" --company CODE --team ID (erpdb users "
                               "DATABASE lists the users)")
                    .arg(name, server::postgres::uriDatabase(database)));
        admin.reset();
        ensureLogin(database, name);
    }
    try {
        auto session = server::postgres::PostgresConnection::open(database, name);
        session->enableRole(qEnvironmentVariable("ERP_ROLE_PASSWORD"));
        return session;
    } catch (const db::DatabaseError &e) {
        if (e.code() != 1017)
            throw;
        throw refusedLogin(database, name, e);
    }
}

std::unique_ptr<db::Connection> openAdministrator(const QString &database)
{
    if (!db::postgres::isConnectionUri(database))
        return server::EmbeddedConnection::openAdministrator(database);
    try {
        return server::postgres::PostgresConnection::open(database);
    } catch (const db::DatabaseError &e) {
        if (e.code() != 1017)
            throw;
        throw refusedLogin(database, QString(), e);
    }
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
