// SPDX-License-Identifier: MIT
#include "reconnectingconnection.h"

#include "hostwording.h"

#include "db/databaseerror.h"

namespace host {

namespace {

bool changesCompany(const QString &sql)
{
    return sql.contains(QLatin1String("PKG_KAVRA.SET_EMPRESA"), Qt::CaseInsensitive);
}

} // namespace

ReconnectingConnection::ReconnectingConnection(std::unique_ptr<db::Connection> connection, Opener reopen,
                                               int language)
    : m_connection(std::move(connection)), m_reopen(std::move(reopen)), m_language(language),
      m_user(m_connection->userName())
{
    m_sinceUse.start();
}

ReconnectingConnection::~ReconnectingConnection() = default;

bool ReconnectingConnection::isSessionLost(const db::DatabaseError &error)
{
    switch (error.code()) {
    case 28:   // your session has been killed
    case 1012: // not logged on
    case 3113: // end-of-file on communication channel
    case 3114: // not connected to ORACLE
    case 3135: // connection lost contact
        return true;
    default:
        return false;
    }
}

QString ReconnectingConnection::userName() const
{
    return m_user;
}

QString ReconnectingConnection::failureMessage(const QString &reason) const
{
    return inLanguage(
               m_language,
               QStringLiteral("A conexão com o servidor de banco de dados caiu e não pôde ser "
                              "restabelecida: %1 Tente de novo em instantes; se o servidor não voltar, "
                              "feche o ERP e abra-o de novo quando ele estiver no ar."),
               QStringLiteral("La conexión con el servidor de base de datos se cortó y no se pudo "
                              "restablecer: %1 Inténtelo de nuevo en unos instantes; si el servidor no "
                              "vuelve, cierre el ERP y ábralo de nuevo cuando esté en marcha."),
               QStringLiteral("The connection to the database server broke and could not be "
                              "re-established: %1 Try again in a moment; if the server does not come "
                              "back, close the ERP and open it again once the server is running."))
        .arg(reason);
}

void ReconnectingConnection::reconnect()
{
    try {
        std::unique_ptr<db::Connection> fresh = m_reopen();
        // The company the user last chose, not the one of the start.
        if (!m_companySql.isEmpty())
            fresh->execute(m_companySql, m_companyParams);
        m_connection = std::move(fresh);
    } catch (const core::Error &error) {
        m_lost = true;
        QString reason = error.message();
        if (!reason.endsWith(QLatin1Char('.')) && !reason.endsWith(QLatin1Char(')')))
            reason += QLatin1Char('.');
        throw db::DatabaseError(failureMessage(reason));
    }
    m_lost = false;
    m_innerSnapshot = false;
    ++m_reconnections;
    m_sinceUse.restart();
}

db::ResultSet ReconnectingConnection::execute(const QString &sql, const db::ParamValues &params)
{
    // A session that could not be replaced stays gone until the next action tries again.
    if (m_lost)
        throw db::DatabaseError(failureMessage(inLanguage(
            m_language, QStringLiteral("o servidor não respondeu."),
            QStringLiteral("el servidor no respondió."), QStringLiteral("the server did not answer."))));
    try {
        db::ResultSet result = m_connection->execute(sql, params);
        m_sinceUse.restart();
        if (changesCompany(sql)) {
            m_companySql = sql;
            m_companyParams = params;
        }
        return result;
    } catch (const db::DatabaseError &error) {
        if (!m_reopen || !isSessionLost(error))
            throw;
    }
    replaceLostSession();
}

void ReconnectingConnection::replaceLostSession()
{
    m_lost = true;
    reconnect();
    throw db::DatabaseError(
        inLanguage(
            m_language,
            QStringLiteral("A conexão com o servidor de banco de dados caiu durante a operação e foi "
                           "restabelecida: o ERP abriu uma nova sessão para o usuário %1. Repita a "
                           "operação."),
            QStringLiteral("La conexión con el servidor de base de datos se cortó durante la operación y "
                           "fue restablecida: el ERP abrió una nueva sesión para el usuario %1. Repita "
                           "la operación."),
            QStringLiteral("The connection to the database server broke during the operation and was "
                           "re-established: the ERP opened a new session for user %1. Repeat the "
                           "operation."))
            .arg(m_user));
}

void ReconnectingConnection::checkBeforeAction()
{
    // Never under a snapshot: its statements must all read the one session's view.
    if (!m_reopen || inReadSnapshot())
        return;
    if (!m_lost) {
        if (m_sinceUse.isValid() && m_sinceUse.elapsed() < m_idleBeforeCheck.count())
            return;
        try {
            m_connection->execute(QStringLiteral("select 1 from dual"), {});
            m_sinceUse.restart();
            return;
        } catch (const db::DatabaseError &error) {
            // Any other failure is the action's to meet.
            if (!isSessionLost(error))
                return;
        }
        m_lost = true;
    }
    reconnect();
    if (onReconnected)
        onReconnected(
            inLanguage(
                m_language,
                QStringLiteral("A conexão com o servidor de banco de dados tinha caído e foi restabelecida: "
                               "o ERP abriu uma nova sessão para o usuário %1. Continue normalmente."),
                QStringLiteral("La conexión con el servidor de base de datos se había cortado y fue "
                               "restablecida: el ERP abrió una nueva sesión para el usuario %1. Continúe "
                               "normalmente."),
                QStringLiteral("The connection to the database server had broken and was re-established: "
                               "the ERP opened a new session for user %1. Carry on as usual."))
                .arg(m_user));
}

void ReconnectingConnection::startReadSnapshot()
{
    if (m_lost)
        execute(QStringLiteral("select 1 from dual"), {}); // raises the failure
    try {
        m_connection->beginReadSnapshot();
        m_innerSnapshot = true;
        return;
    } catch (const db::DatabaseError &error) {
        if (!m_reopen || !isSessionLost(error))
            throw;
    }
    // Met at the snapshot's start: the same as at any statement, for what the action wrote
    // before it (the IN-clause list) went with the session.
    replaceLostSession();
}

void ReconnectingConnection::finishReadSnapshot()
{
    if (!std::exchange(m_innerSnapshot, false))
        return; // the session that held it is gone, and the snapshot with it
    try {
        m_connection->endReadSnapshot();
    } catch (const db::DatabaseError &error) {
        // The snapshot's reads are done; its session ending now loses nothing of them.
        if (!m_reopen || !isSessionLost(error))
            throw;
        m_lost = true;
    }
}

} // namespace host
