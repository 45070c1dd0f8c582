// SPDX-License-Identifier: MIT
#include "erpfixture.h"
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "sqlite/embeddedconnection.h"

#include <QDateTime>

ErpFixture::ErpFixture()
{
    server::EmbeddedConnection::createDatabase(file());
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
    auto connection = server::EmbeddedConnection::openAdministrator(file());
    for (const QString &statement : statements)
        connection->execute(statement, {});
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
    std::shared_ptr<db::Connection> connection = server::EmbeddedConnection::open(file(), user);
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
