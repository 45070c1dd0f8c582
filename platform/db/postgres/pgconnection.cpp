// SPDX-License-Identifier: MIT
#include "pgconnection.h"

#include "pgerror.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTimeZone>

#include <libpq-fe.h>

#include <cerrno>
#include <poll.h>

namespace db::postgres {
namespace {

Q_LOGGING_CATEGORY(serverNotices, "ven111.postgres.notice", QtWarningMsg)

// The server's notices and warnings (a table that did not exist for DROP ... IF EXISTS, a
// session ending at shutdown) are for whoever debugs the client, not for the user's console.
void logNotice(void *, const char *message)
{
    qCDebug(serverNotices, "%s", message);
}

// Prepared statements a connection keeps at most; the oldest goes first.
constexpr int maxPrepared = 200;
// Seconds to wait for a server when the connection string sets no connect_timeout.
constexpr const char *defaultConnectTimeout = "10";

// Frees a result on every path.
struct ResultGuard
{
    PGresult *result;
    ~ResultGuard() { PQclear(result); }
};

QString sqlStateOf(const PGresult *result)
{
    return QString::fromLatin1(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
}

bool failed(const PGresult *result)
{
    if (!result)
        return true;
    switch (PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        return false;
    default:
        return true;
    }
}

// Statements worth preparing and keeping: queries and DML. Everything else (SET, SET ROLE,
// DDL, transaction control, DO blocks) runs unprepared.
bool isPreparable(const QString &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            i = sql.indexOf(QLatin1Char('\n'), i);
            if (i < 0)
                return false;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            i = sql.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0)
                return false;
            i += 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && sql[end].isLetter())
        ++end;
    static const QStringList words{
        QStringLiteral("SELECT"), QStringLiteral("WITH"),   QStringLiteral("VALUES"),
        QStringLiteral("TABLE"),  QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"), QStringLiteral("MERGE"),  QStringLiteral("CALL")};
    return words.contains(sql.mid(i, end - i).toUpper());
}

// Where a parameter's type is left to the server and the server cannot tell it ("$1 is null"),
// text is what Oracle would have taken.
bool typeUnknownParams(QList<unsigned> &types)
{
    bool changed = false;
    for (unsigned &type : types) {
        if (type == oid::Unknown) {
            type = oid::Text;
            changed = true;
        }
    }
    return changed;
}

// The arrays libpq takes for a statement's parameters, pointing into `params`.
struct WireArrays
{
    explicit WireArrays(const QList<WireParam> &params)
    {
        for (const WireParam &p : params) {
            types << p.type;
            values << (p.null ? nullptr : p.data.constData());
            lengths << int(p.data.size());
            formats << (p.binary ? 1 : 0);
        }
    }
    QList<unsigned> types;
    QList<const char *> values;
    QList<int> lengths;
    QList<int> formats;
};

QString clientTimeZone()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// The offset of the client's zone now, as SET TIME ZONE takes it when the server does not
// know the zone's name: INTERVAL '-03:00' HOUR TO MINUTE.
QByteArray clientOffsetInterval()
{
    const int seconds = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = qAbs(seconds) / 60;
    return QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

// Raises ORA-12154 for a connection string libpq cannot read, and refuses one that carries a
// password. Returns the connect timeout it sets, empty when none.
QByteArray checkConnectionString(const QByteArray &connectionString)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(connectionString.constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw DatabaseError(12154, QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier "
                                                  "specified (the connection string is not valid: %1)")
                                       .arg(reason));
    }
    bool hasPassword = false;
    QByteArray timeout;
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        if (qstrcmp(o->keyword, "password") == 0)
            hasPassword = true;
        else if (qstrcmp(o->keyword, "connect_timeout") == 0)
            timeout = o->val;
    }
    PQconninfoFree(options);
    if (hasPassword)
        throw DatabaseError(QStringLiteral(
            "The connection string carries a password, which anyone who sees the string would read. "
            "Remove it and give the password through PGPASSWORD or ~/.pgpass."));
    return timeout;
}

// Waits for libpq's connection steps until the session is open or refused.
void completeConnection(PGconn *conn, int timeoutSeconds)
{
    const QDeadlineTimer deadline(qMax(timeoutSeconds, 2) * 1000);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING; // as libpq says to begin
    for (;;) {
        if (state == PGRES_POLLING_OK)
            return;
        if (state == PGRES_POLLING_FAILED)
            throw connectError(conn);
        pollfd fd{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&fd, 1, int(qMin<qint64>(deadline.remainingTime(), 60000)));
        if (ready < 0 && errno != EINTR)
            throw DatabaseError(12541, QStringLiteral("ORA-12541: TNS:no listener (%1)")
                                           .arg(QString::fromLocal8Bit(strerror(errno))));
        if (ready == 0 && deadline.hasExpired())
            throw DatabaseError(12170,
                                QStringLiteral("ORA-12170: TNS:Connect timeout occurred (no answer from "
                                               "the server in %1 seconds)")
                                    .arg(qMax(timeoutSeconds, 2)));
        if (ready > 0)
            state = PQconnectPoll(conn);
    }
}

} // namespace

bool isConnectionUri(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<PgConnection> PgConnection::open(const QString &connectionString, const QString &userName,
                                                 const QString &password)
{
    const QByteArray string = connectionString.trimmed().toUtf8();
    const QByteArray user = userName.trimmed().toUtf8();
    const QByteArray secret = password.toUtf8();
    const QByteArray givenTimeout = checkConnectionString(string);

    // Later keywords win over the ones the string expands to, earlier ones give way to it.
    QList<const char *> keywords{"connect_timeout", "fallback_application_name", "dbname"};
    QList<const char *> values{defaultConnectTimeout, "ven111", string.constData()};
    if (!user.isEmpty()) {
        keywords << "user";
        values << user.constData();
    }
    if (!secret.isEmpty()) {
        keywords << "password";
        values << secret.constData();
    }
    keywords << "client_encoding" << nullptr;
    values << "UTF8" << nullptr;

    PGconn *conn = PQconnectStartParams(keywords.constData(), values.constData(), 1);
    auto guard = std::unique_ptr<PGconn, void (*)(PGconn *)>(conn, PQfinish);
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        throw connectError(conn);
    // The server's refusal then names its SQLSTATE, whatever language the server speaks.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    completeConnection(conn,
                       (givenTimeout.isEmpty() ? QByteArray(defaultConnectTimeout) : givenTimeout).toInt());
    PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);

    std::unique_ptr<PgConnection> connection(new PgConnection(guard.release()));
    connection->setUpSession();
    return connection;
}

PgConnection::PgConnection(PGconn *conn)
    : m_conn(conn), m_cancel(PQgetCancel(conn)), m_userName(QString::fromUtf8(PQuser(conn)))
{
    PQsetNoticeProcessor(m_conn, logNotice, nullptr);
}

PgConnection::~PgConnection()
{
    PQfreeCancel(m_cancel);
    PQfinish(m_conn);
}

void PgConnection::setUpSession()
{
    // A generic plan, chosen after a statement's fifth run, ignores the parameters' values and
    // makes the report's statement many times slower; dates travel as the client's wall-clock
    // time, so the session reads them in the client's zone.
    executeScript(QStringLiteral("SET plan_cache_mode = force_custom_plan; SET DateStyle = 'ISO, YMD'; "
                                 "SET IntervalStyle = postgres; SET bytea_output = hex"));
    const QString zone = clientTimeZone();
    char *literal = PQescapeLiteral(m_conn, zone.toUtf8().constData(), size_t(zone.toUtf8().size()));
    const QByteArray setZone = QByteArrayLiteral("SET TimeZone = ") + QByteArray(literal ? literal : "'UTC'");
    PQfreemem(literal);
    PGresult *named = PQexec(m_conn, setZone.constData());
    if (!failed(named)) {
        PQclear(named);
        return;
    }
    if (sqlStateOf(named) != QLatin1String("22023")) // anything but a zone the server does not know
        fail(named);
    PQclear(named);
    executeScript(QString::fromLatin1(clientOffsetInterval()));
}

bool PgConnection::isConnected() const
{
    return PQstatus(m_conn) == CONNECTION_OK;
}

void PgConnection::beginReadSnapshot()
{
    // SELECT takes the transaction's snapshot now rather than at the caller's first statement.
    executeScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SELECT 1"));
}

void PgConnection::commit()
{
    executeScript(QStringLiteral("COMMIT"));
}

void PgConnection::rollback() noexcept
{
    try {
        executeScript(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &) {
        // the connection is gone: so is the transaction
    }
}

bool PgConnection::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

int PgConnection::backendPid() const
{
    return PQbackendPID(m_conn);
}

void PgConnection::cancel()
{
    char reason[256];
    if (m_cancel)
        PQcancel(m_cancel, reason, int(sizeof reason));
}

ResultSet PgConnection::execute(const QString &sql, const QList<QVariant> &params)
{
    return run(sql, params, isPreparable(sql));
}

ResultSet PgConnection::executeUnprepared(const QString &sql, const QList<QVariant> &params)
{
    return run(sql, params, false);
}

void PgConnection::executeScript(const QString &sql)
{
    if (!isConnected())
        throw notConnectedError();
    m_statement = sql.toUtf8();
    PGresult *result = PQexec(m_conn, m_statement.constData());
    if (failed(result))
        fail(result);
    PQclear(result);
}

ResultSet PgConnection::run(const QString &sql, const QList<QVariant> &params, bool prepare)
{
    if (!isConnected())
        throw notConnectedError();
    const QByteArray text = sql.toUtf8();
    m_statement = text;
    QList<WireParam> wire;
    wire.reserve(params.size());
    for (const QVariant &value : params)
        wire << wireParam(value);
    WireArrays arrays(wire);
    const int count = int(wire.size());

    PGresult *result = nullptr;
    if (prepare) {
        const QByteArray key = text + '\0' +
                               QByteArray(reinterpret_cast<const char *>(arrays.types.constData()),
                                          arrays.types.size() * qsizetype(sizeof(unsigned)));
        for (int attempt = 0;; ++attempt) {
            const QByteArray name = preparedName(key, arrays.types);
            result = PQexecPrepared(m_conn, name.constData(), count, arrays.values.constData(),
                                    arrays.lengths.constData(), arrays.formats.constData(), 0);
            // A kept statement whose tables changed shape since is prepared again, once.
            if (attempt > 0 || sqlStateOf(result) != QLatin1String("0A000"))
                break;
            PQclear(result);
            forget(key);
        }
    } else {
        result =
            PQexecParams(m_conn, text.constData(), count, arrays.types.constData(), arrays.values.constData(),
                         arrays.lengths.constData(), arrays.formats.constData(), 0);
        if (sqlStateOf(result) == QLatin1String("42P18") && typeUnknownParams(arrays.types)) {
            PQclear(result);
            result = PQexecParams(m_conn, text.constData(), count, arrays.types.constData(),
                                  arrays.values.constData(), arrays.lengths.constData(),
                                  arrays.formats.constData(), 0);
        }
    }
    return resultSet(result);
}

QByteArray PgConnection::preparedName(const QByteArray &key, QList<unsigned> types)
{
    if (const auto it = m_prepared.constFind(key); it != m_prepared.cend())
        return *it;
    const QByteArray name = QByteArray("ven111_" + QByteArray::number(++m_nextStatement));
    const char *sql = key.constData(); // the text ends at the key's first NUL
    ResultGuard prepared{PQprepare(m_conn, name.constData(), sql, int(types.size()), types.constData())};
    if (sqlStateOf(prepared.result) == QLatin1String("42P18") && typeUnknownParams(types)) {
        PQclear(prepared.result);
        prepared.result = PQprepare(m_conn, name.constData(), sql, int(types.size()), types.constData());
    }
    if (failed(prepared.result)) {
        PGresult *result = prepared.result;
        prepared.result = nullptr;
        fail(result);
    }
    while (m_preparedOrder.size() >= maxPrepared)
        forget(m_preparedOrder.constFirst());
    m_prepared.insert(key, name);
    m_preparedOrder << key;
    return name;
}

void PgConnection::forget(const QByteArray &key)
{
    const QByteArray name = m_prepared.take(key);
    m_preparedOrder.removeOne(key);
    if (!name.isEmpty() && isConnected())
        PQclear(PQexec(m_conn, QByteArray("DEALLOCATE " + name).constData()));
}

void PgConnection::clearPrepared()
{
    m_prepared.clear();
    m_preparedOrder.clear();
    if (isConnected())
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
}

ResultSet PgConnection::resultSet(PGresult *result)
{
    if (failed(result))
        fail(result);
    ResultGuard guard{result};
    ResultSet set;
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        bool ok = false;
        const int affected = QByteArray(PQcmdTuples(result)).toInt(&ok);
        set.rowsAffected = ok ? affected : 0;
        return set;
    }
    const int columns = PQnfields(result);
    const int rows = PQntuples(result);
    QList<unsigned> types;
    for (int c = 0; c < columns; ++c) {
        const unsigned type = PQftype(result, c);
        const int modifier = PQfmod(result, c);
        // varchar(n) and char(n) carry n plus the four bytes of the value's length header.
        const bool sized = (type == oid::Varchar || type == oid::Bpchar) && modifier >= 4;
        set.columns << ColumnInfo{QString::fromUtf8(PQfname(result, c)), fieldTypeFor(type, m_exactNumeric),
                                  sized ? modifier - 4 : 0};
        types << type;
    }
    set.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c))
                row << QVariant();
            else
                row << clientValue(types[c], PQgetvalue(result, r, c), PQgetlength(result, r, c),
                                   m_exactNumeric);
        }
        set.rows << std::move(row);
    }
    return set;
}

void PgConnection::fail(PGresult *result)
{
    ServerError error = serverError(result, m_conn);
    error.statement = QString::fromUtf8(m_statement);
    PQclear(result);
    if (!isConnected()) {
        // Nothing kept survives the session.
        m_prepared.clear();
        m_preparedOrder.clear();
    }
    throw oracleError(error);
}

} // namespace db::postgres
