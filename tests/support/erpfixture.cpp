// SPDX-License-Identifier: MIT
#include "erpfixture.h"

#include "db/databaseerror.h"
#include "postgres/postgresdriver.h"
#include "sqlite/embeddeddriver.h"

ErpFixture::ErpFixture()
{
    // The module's own connections ask for the driver behind "ORACLE".
    if (ServerFixture::onPostgres()) {
        server::postgres::PostgresDriver::install();
        db::DriverRegistry::setAlias(QStringLiteral("ORACLE"), QStringLiteral("POSTGRES"));
    } else {
        server::EmbeddedDriver::install();
    }
}

ErpFixture::~ErpFixture()
{
    for (const Registered &r : std::as_const(m_sessions)) {
        try {
            r.session->unregisterConnection(r.handle);
        } catch (const db::DatabaseError &) {
        }
    }
}

void ErpFixture::admin(const QStringList &statements) const
{
    ServerFixture::run(*m_server.admin(), statements);
    m_server.waitForStandby();
}

void ErpFixture::setClockOffset(qint64 seconds) const
{
    admin({QStringLiteral("delete from kavra.parametro_servidor where nome = 'AJUSTE_RELOGIO_SEGUNDOS'"),
           QStringLiteral(
               "insert into kavra.parametro_servidor (nome, valor) values ('AJUSTE_RELOGIO_SEGUNDOS', '%1')")
               .arg(seconds)});
}

db::ConnectionHandle ErpFixture::openSession(const QString &user, const QString &sessionName)
{
    std::shared_ptr<db::Connection> connection = m_server.connect(user);
    db::Session &session = db::Session::named(sessionName);
    const db::ConnectionHandle handle = session.registerConnection(connection);
    m_sessions.append({&session, handle, connection});
    return handle;
}

db::ConnectionHandle ErpFixture::openWriterSession(const QString &user, const QString &sessionName)
{
    std::shared_ptr<db::Connection> connection = m_server.connectWriter(user);
    db::Session &session = db::Session::named(sessionName);
    const db::ConnectionHandle handle = session.registerConnection(connection);
    m_sessions.append({&session, handle, connection});
    return handle;
}

db::Connection &ErpFixture::connection(db::ConnectionHandle handle) const
{
    for (const Registered &r : m_sessions)
        if (r.handle == handle)
            return *r.connection;
    throw db::DatabaseError(QStringLiteral("Not a session of this fixture"));
}

QString ErpFixture::rows(db::Connection &connection, const QString &sql, const db::ParamValues &params)
{
    return rowsText(connection.execute(sql, params));
}
