// SPDX-License-Identifier: MIT
#include "postgresconnection.h"

#include "db/postgres/pgconnection.h"
#include "front/oraerror.h"
#include "front/rolepassword.h"
#include "pgdatabase.h"
#include "pgdialect.h"
#include "pgroleproof.h"
#include "pgroles.h"
#include "pgschema.h"
#include "pgsessionstate.h"

#include <libpq-fe.h>

namespace server::postgres {
namespace {

constexpr qsizetype MaxTranslations = 256;

} // namespace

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
    // (pgsessionstate.h), so a hot standby opens the same session.
    client->executeScript(QStringLiteral("SET search_path = ora; SET DateStyle = 'ISO, DMY'; ") +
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

std::shared_ptr<const Translation> PostgresConnection::translation(const QString &sql)
{
    if (const auto it = m_translations.constFind(sql); it != m_translations.constEnd())
        return *it;
    auto t = std::make_shared<const Translation>(translate(sql, PostgresDialect::instance()));
    if (t->kind != Translation::SetRole) {
        if (m_translations.size() >= MaxTranslations)
            m_translations.clear();
        m_translations.insert(sql, t);
    }
    return t;
}

void PostgresConnection::cancel() noexcept
{
    m_client->cancel();
}

db::ResultSet PostgresConnection::execute(const QString &sql, const db::ParamValues &params)
{
    const std::shared_ptr<const Translation> kept = translation(sql);
    const Translation &t = *kept;
    switch (t.kind) {
    case Translation::Query:
        return run(t.sql, t.paramNames, params);
    case Translation::Dml: {
        db::ResultSet result = run(t.sql, t.paramNames, params);
        if (result.columns.size() == 1 && result.columns.front().name == QLatin1String(sessionRowsColumn)) {
            // A change of a session table: its rows live in the session (pgsessionstate.h)
            // and the statement answers how many it changed.
            result.rowsAffected = result.rows.value(0).value(0).toInt();
            result.columns.clear();
            result.rows.clear();
        }
        return result;
    }
    case Translation::SetRole:
        setRole(t.role, t.password);
        return {};
    case Translation::Transaction:
        return {}; // each statement is committed by itself
    case Translation::Block:
        break;
    }
    return runBlock(t, params);
}

db::ResultSet PostgresConnection::run(const QString &sql, const QStringList &paramNames,
                                      const db::ParamValues &params)
{
    QList<QVariant> values;
    values.reserve(paramNames.size());
    for (const QString &name : paramNames) {
        const auto it = params.constFind(name);
        if (it == params.cend())
            throw oracleError(1008, "not all variables bound");
        values << *it;
    }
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

db::ResultSet PostgresConnection::runBlock(const Translation &block, const db::ParamValues &params)
{
    // An anonymous block succeeds or fails as a whole; its procedures are functions the
    // dialect calls with SELECT.
    inTransaction(*m_client, [&] { runSteps(block.steps, block.handlers, params, nullptr, false); });
    db::ResultSet result;
    result.rowsAffected = 1; // Oracle reports one "row" for a successful block
    return result;
}

void PostgresConnection::runSteps(const std::vector<Translation::Step> &body,
                                  const std::vector<Translation::Handler> &handlers,
                                  const db::ParamValues &params, const db::DatabaseError *handling,
                                  bool guarded)
{
    try {
        for (const Translation::Step &step : body)
            runStep(step, params, handling, guarded || !handlers.empty());
    } catch (const db::DatabaseError &error) {
        const Translation::Handler *handler = nullptr;
        for (const Translation::Handler &h : handlers)
            if (!handler && (h.others || h.codes.contains(error.code())))
                handler = &h;
        if (!handler || error.code() == 3113 || error.code() == 3114)
            throw;
        const db::DatabaseError handled = error;
        for (const Translation::Step &step : handler->steps)
            runStep(step, params, &handled, guarded);
    }
}

void PostgresConnection::runStep(const Translation::Step &step, const db::ParamValues &params,
                                 const db::DatabaseError *handling, bool guarded)
{
    switch (step.kind) {
    case Translation::Step::Block:
        runSteps(step.body, step.handlers, params, handling, guarded);
        return;
    case Translation::Step::Reraise:
        if (!handling)
            throw oracleError(6550, "PLS-00367: a RAISE statement with no exception name must be inside an "
                                    "exception handler");
        throw *handling;
    case Translation::Step::ApplicationError: {
        const QVariantList args = run(step.sql, step.paramNames, params).rows.value(0);
        const int code = args.value(0).toInt();
        if (args.size() < 2 || code > -20000 || code < -20999)
            throw oracleError(21000,
                              QStringLiteral("error number argument to raise_application_error of %1 is "
                                             "out of range")
                                  .arg(args.value(0).toString()));
        throw oracleError(-code, args.value(1).toString());
    }
    case Translation::Step::Statement:
        break;
    }
    if (!guarded) {
        run(step.sql, step.paramNames, params);
        return;
    }
    // One statement: all of it or nothing, as Oracle undoes a failed statement; the block's
    // transaction goes on after it.
    m_client->executeScript(QStringLiteral("SAVEPOINT oracle_statement"));
    try {
        run(step.sql, step.paramNames, params);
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
        proof = QString::fromLatin1(roleProof(rolePasswordText(password), salt, row.value(1).toInt(),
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
