// SPDX-License-Identifier: MIT
#include "postgresconnection.h"

#include "db/postgres/pgconnection.h"
#include "db/rolepassword.h"
#include "front/oraerror.h"
#include "pgdatabase.h"
#include "pgdialect.h"
#include "pgroleproof.h"
#include "pgroles.h"
#include "pgschema.h"
#include "pgsessionstate.h"

#include <libpq-fe.h>

namespace server::postgres {

std::unique_ptr<PostgresConnection> PostgresConnection::open(const QString &uri, const QString &userName,
                                                             const QString &password)
{
    auto client = db::postgres::PgConnection::open(uri, userName.trimmed(), password);
    int version = 0;
    try {
        version =
            client->execute(QStringLiteral("SELECT ora.schema_version()")).rows.value(0).value(0).toInt();
    } catch (const db::DatabaseError &error) {
        if (error.code() == 3113 || error.code() == 3114)
            throw;
        // no schema "ora": not an ERP database; reported below like a wrong version
    }
    if (version != schemaVersion)
        throw oracleError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified (the "
                                                "database is not an ERP database of this version; create "
                                                "one with: erpdb init URI)"));
    // The operators that compare numbers and dates with text as Oracle does live in "ora".
    // Text the server reads as a date by itself reads day first, as the session's date format
    // 'DD/MM/YYYY' writes it ("05/11/2026" is the 5th of November, never May the 11th). The
    // session's waits for locks and statements are the DBA's (server parameters). The
    // session's private tables need nothing made here: they live in the session's settings
    // (pgsessionstate.h), so a hot standby opens the same session. No statement of the ERP
    // runs long enough to repay compiling its expressions (JIT took 140 ms of a month's report
    // at scale 1000, in the session and again in each parallel worker, and saved less).
    client->executeScript(
        QStringLiteral("SET search_path = ora; SET DateStyle = 'ISO, DMY'; SET jit = off; ") +
        QString::fromLatin1(sessionSettingsCall));
    return std::unique_ptr<PostgresConnection>(new PostgresConnection(std::move(client)));
}

PostgresConnection::PostgresConnection(std::unique_ptr<db::postgres::PgConnection> client)
    : m_client(std::move(client))
{
}

PostgresConnection::~PostgresConnection() = default;

QString PostgresConnection::userName() const
{
    return m_client->userName().toUpper();
}

Translation PostgresConnection::translateStatement(QStringView oracleSql) const
{
    return translate(oracleSql, PostgresDialect::instance());
}

void PostgresConnection::cancel() noexcept
{
    m_client->cancel();
}

db::ResultSet PostgresConnection::runStatement(const QString &sql, const QVariantList &values, bool query)
{
    db::ResultSet result = runInSnapshot(sql, values);
    if (!query && result.columns.size() == 1 &&
        result.columns.front().name == QLatin1String(sessionRowsColumn)) {
        // A change of a session table: its rows live in the session (pgsessionstate.h) and
        // the statement answers how many it changed.
        result.rowsAffected = result.rows.value(0).value(0).toInt();
        result.columns.clear();
        result.rows.clear();
    }
    return result;
}

db::ResultSet PostgresConnection::runInSnapshot(const QString &sql, const QVariantList &values)
{
    if (!inReadSnapshot())
        return m_client->execute(sql, values);
    // A failed statement undoes only itself, as in an Oracle transaction: without the
    // savepoint PostgreSQL would refuse every later statement of the snapshot.
    m_client->executeScript(QStringLiteral("SAVEPOINT oracle_snapshot_statement"));
    try {
        db::ResultSet result = m_client->execute(sql, values);
        m_client->executeScript(QStringLiteral("RELEASE oracle_snapshot_statement"));
        return result;
    } catch (const db::DatabaseError &) {
        try {
            m_client->executeScript(
                QStringLiteral("ROLLBACK TO oracle_snapshot_statement; RELEASE oracle_snapshot_statement"));
        } catch (const db::DatabaseError &) {
            // the connection is gone: so is the transaction
        }
        throw;
    }
}

void PostgresConnection::atomically(Unit unit, const std::function<void()> &work)
{
    if (unit == Unit::Block) {
        // An anonymous block succeeds or fails as a whole; its procedures are functions the
        // dialect calls with SELECT.
        inTransaction(*m_client, work);
        return;
    }
    // The block's transaction goes on after a statement that failed.
    m_client->executeScript(QStringLiteral("SAVEPOINT oracle_statement"));
    try {
        work();
        m_client->executeScript(QStringLiteral("RELEASE oracle_statement"));
    } catch (const db::DatabaseError &) {
        try {
            m_client->executeScript(QStringLiteral("ROLLBACK TO oracle_statement; RELEASE oracle_statement"));
        } catch (const db::DatabaseError &) {
            // the connection is gone: so is the transaction
        }
        throw;
    }
}

void PostgresConnection::startReadSnapshot()
{
    m_client->beginReadSnapshot();
}

void PostgresConnection::finishReadSnapshot()
{
    try {
        m_client->commit();
    } catch (const db::DatabaseError &) {
        m_client->rollback();
        throw;
    }
}

bool PostgresConnection::isHotStandby() const
{
    return qstrcmp(PQparameterStatus(m_client->nativeHandle(), "in_hot_standby"), "on") == 0;
}

std::optional<QDateTime> PostgresConnection::standbyReplayTime()
{
    if (!isHotStandby())
        return std::nullopt;
    const QVariant seconds = m_client
                                 ->executeUnprepared(QStringLiteral(
                                     "SELECT extract(epoch FROM pg_last_xact_replay_timestamp())::text"))
                                 .rows.value(0)
                                 .value(0);
    if (seconds.isNull())
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qRound64(seconds.toString().toDouble() * 1000)).toLocalTime();
}

void PostgresConnection::setRole(const QString &role, const QString &password)
{
    // The server sends a message for this session alone and the password's salt; the session
    // answers with SCRAM's proof over the message, then sets the role in the transaction in
    // which the server accepts the proof (see pgroles.h). Neither the password nor anything
    // that enables the role again travels, and nothing of them is kept.
    if (isHotStandby()) {
        // A hot standby writes nothing: no challenge, no count of guesses, no membership for
        // one transaction. There the role is only for logins the DBA made its members on the
        // primary (GRANT "KAVRA_USER" TO "ANA"), which may set it without a password anyway.
        const bool member =
            m_client
                ->executeUnprepared(QStringLiteral("SELECT CASE WHEN pg_has_role(session_user, "
                                                   "$1, 'MEMBER') THEN 1 ELSE 0 END"),
                                    {QString::fromLatin1(applicationRole)})
                .rows.value(0)
                .value(0)
                .toInt() == 1;
        if (!member)
            throw oracleError(16000,
                              QStringLiteral("database or pluggable database open for read-only access (o "
                                             "papel KAVRA_USER só se habilita numa réplica para usuários "
                                             "que são membros dele no servidor principal)"));
        m_client->executeUnprepared(QStringLiteral("SET ROLE \"%1\"").arg(QLatin1String(applicationRole)));
        return;
    }
    const db::ResultSet challenge = m_client->executeUnprepared(QString::fromLatin1(challengeCall), {role});
    const QVariantList row = challenge.rows.value(0);
    QString proof;
    if (!row.value(0).isNull()) {
        const QByteArray salt = QByteArray::fromHex(row.value(0).toString().toLatin1());
        proof = QString::fromLatin1(roleProof(db::rolePasswordText(password), salt, row.value(1).toInt(),
                                              row.value(2).toString().toUtf8())
                                        .toHex());
    }
    m_client->executeUnprepared(QString::fromLatin1(proofCall), {role, proof});
    inTransaction(*m_client, [&] {
        m_client->executeUnprepared(QString::fromLatin1(enableRoleCall), {role});
        m_client->executeUnprepared(QStringLiteral("SET ROLE \"%1\"").arg(QLatin1String(applicationRole)));
    });
}

} // namespace server::postgres
