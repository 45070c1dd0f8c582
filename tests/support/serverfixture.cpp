// SPDX-License-Identifier: MIT
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "pgtestcluster.h"
#include "postgres/pgdatabase.h"
#include "postgres/pgschema.h"
#include "postgres/postgresconnection.h"
#include "sqlite/datetext.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

// The administrator's own connection, outside the Oracle front.
std::unique_ptr<db::postgres::PgConnection> pgAdmin(const QString &uri)
{
    return db::postgres::PgConnection::open(uri);
}

} // namespace

bool ServerFixture::onPostgres()
{
    const QString backend = qEnvironmentVariable("VEN111_TEST_BACKEND");
    return backend.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0 || onStandby();
}

bool ServerFixture::onStandby()
{
    return qEnvironmentVariable("VEN111_TEST_BACKEND")
               .compare(QLatin1String("standby"), Qt::CaseInsensitive) == 0;
}

QString ServerFixture::driverName()
{
    return onPostgres() ? QStringLiteral("POSTGRES") : QStringLiteral("EMBEDDED");
}

ServerFixture::ServerFixture()
{
    if (!onPostgres()) {
        m_database = m_dir.filePath(QStringLiteral("erp.db"));
        server::EmbeddedConnection::createDatabase(m_database);
        m_readDatabase = m_database;
        return;
    }
    m_database = pgtest::createDatabase(QCoreApplication::applicationName().isEmpty()
                                            ? QStringLiteral("erp")
                                            : QCoreApplication::applicationName());
    // The test database exists; createDatabase fills it with the ERP's schema.
    server::postgres::createDatabase(m_database);
    m_readDatabase = onStandby() ? pgtest::onStandby(m_database) : m_database;
    waitForStandby();
}

void ServerFixture::waitForStandby() const
{
    if (onStandby())
        pgtest::waitForReplay(m_database, m_readDatabase);
}

ServerFixture::~ServerFixture()
{
    if (!onPostgres())
        return;
    try {
        auto maintenance = pgAdmin(server::postgres::uriWithDatabase(m_database, QStringLiteral("postgres")));
        maintenance->executeUnprepared(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                .arg(server::postgres::quotedIdentifier(server::postgres::uriDatabase(m_database))));
    } catch (const db::DatabaseError &) {
        // the cluster goes at the end of the run anyway
    }
}

std::unique_ptr<db::Connection> ServerFixture::connect(const QString &user) const
{
    if (!onPostgres())
        return server::EmbeddedConnection::open(m_database, user);
    auto session = std::unique_ptr<server::postgres::PostgresConnection>(
        static_cast<server::postgres::PostgresConnection *>(connectWithoutRole(user).release()));
    session->enableRole(m_rolePassword);
    return session;
}

std::unique_ptr<db::Connection> ServerFixture::connectWithoutRole(const QString &user) const
{
    if (!onPostgres())
        return server::EmbeddedConnection::open(m_database, user);
    const QString login = user.trimmed().toUpper();
    {
        auto admin = pgAdmin(m_database);
        server::postgres::ensureLoginRole(*admin, login);
        if (onStandby())
            admin->executeUnprepared(QStringLiteral("GRANT \"%1\" TO %2")
                                         .arg(QLatin1String(server::postgres::applicationRole),
                                              server::postgres::quotedIdentifier(login)));
    }
    waitForStandby();
    auto session = server::postgres::PostgresConnection::open(m_readDatabase, login);
    if (onStandby() && !session->isHotStandby())
        throw std::runtime_error("the session of " + login.toStdString() + " did not open on the standby");
    return session;
}

std::unique_ptr<db::Connection> ServerFixture::connectWriter(const QString &user) const
{
    if (!onPostgres())
        return server::EmbeddedConnection::open(m_database, user);
    const QString login = user.trimmed().toUpper();
    {
        auto admin = pgAdmin(m_database);
        server::postgres::ensureLoginRole(*admin, login);
        server::postgres::grantWriterRole(*admin, login);
        admin->executeUnprepared(
            QStringLiteral("ALTER ROLE %1 NOINHERIT").arg(server::postgres::quotedIdentifier(login)));
    }
    auto session = server::postgres::PostgresConnection::open(m_database, login);
    session->client().executeUnprepared(
        QStringLiteral("SET ROLE \"%1\"").arg(QLatin1String(server::postgres::writerRole)));
    return session;
}

std::unique_ptr<db::Connection> ServerFixture::admin() const
{
    if (!onPostgres())
        return server::EmbeddedConnection::openAdministrator(m_database);
    return server::postgres::PostgresConnection::open(m_database);
}

std::unique_ptr<server::EmbeddedConnection> ServerFixture::connectEmbedded(const QString &user) const
{
    return server::EmbeddedConnection::open(m_database, user);
}

std::unique_ptr<server::EmbeddedConnection> ServerFixture::adminEmbedded() const
{
    return server::EmbeddedConnection::openAdministrator(m_database);
}

void ServerFixture::addLogin(const QString &user) const
{
    if (onPostgres())
        server::postgres::ensureLoginRole(*pgAdmin(m_database), user);
}

void ServerFixture::setRolePassword(const QString &password)
{
    if (onPostgres())
        server::postgres::setRolePassword(*pgAdmin(m_database), password);
    else
        server::EmbeddedConnection::openAdministrator(m_database)->setRolePassword(password);
    m_rolePassword = password;
}

void ServerFixture::run(db::Connection &connection, const QStringList &statements)
{
    for (const QString &statement : statements)
        connection.execute(statement, {});
}

QString rowsText(const db::ResultSet &result)
{
    QStringList rows;
    for (const auto &row : result.rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            if (v.isNull())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 15);
            else if (v.typeId() == QMetaType::QDateTime)
                cells << server::dateToStorage(v.toDateTime());
            else
                cells << v.toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}
