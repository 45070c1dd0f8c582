// SPDX-License-Identifier: MIT
#include "embeddedconnection.h"

#include "checksumvfs.h"
#include "core/valuekind.h"
#include "databasefile.h"
#include "datetext.h"
#include "db/rolepassword.h"
#include "embeddeddialect.h"
#include "front/statementtranslator.h"
#include "front/statementtree.h"
#include "functions.h"
#include "packages.h"
#include "schema.h"
#include "sqliteerror.h"
#include "sqliteutil.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <limits>

namespace server {
namespace {

// NOME of the row in KAVRA.PARAMETRO_SERVIDOR whose VALOR holds the role's salt and hash.
// setRolePassword writes or deletes it and setRole reads it.
const char rolePasswordKey[] = "SENHA_PAPEL_KAVRA_USER";

// Owns a prepared statement so that it is finalized on every way out of run(), also when bind()
// throws. Finalizing a null pointer does nothing, so a failed prepare needs no special case.
struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bind(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        const int typeId = value.typeId();
        switch (core::valueKind(typeId)) {
        case core::ValueKind::Decimal:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case core::ValueKind::Integer:
            // Beyond 64 signed bits a number keeps its size, not its last digits.
            if (core::isUnsignedInteger(typeId) &&
                value.toULongLong() > quint64(std::numeric_limits<sqlite3_int64>::max()))
                rc = sqlite3_bind_double(stmt, index, value.toDouble());
            else
                rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case core::ValueKind::Bool:
            rc = sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
            break;
        case core::ValueKind::Date:
            rc = sqlite3_bind_text(stmt, index,
                                   dateToStorage(value.toDate().startOfDay()).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        case core::ValueKind::DateTime:
            rc = sqlite3_bind_text(stmt, index, dateToStorage(value.toDateTime()).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        case core::ValueKind::Bytes: {
            const QByteArray bytes = value.toByteArray();
            rc = bytes.isEmpty()
                     ? sqlite3_bind_null(stmt, index)
                     : sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Oracle keeps no empty strings: '' is Null.
            const QByteArray text = value.toString().toUtf8();
            rc = text.isEmpty()
                     ? sqlite3_bind_null(stmt, index)
                     : sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc);
}

// Derives the client's field type from a column's declared type. The tests run in order and the
// first match wins; `size` is set for texts only and stays 0 for the rest. Unknown means there was
// no declaration, and run() then looks at the values instead.
db::FieldType typeFromDeclaration(const char *declared, int &size)
{
    size = 0;
    if (!declared)
        return db::FieldType::Unknown;
    const QString type = QString::fromLatin1(declared).toUpper();
    if (type.startsWith(QLatin1String("DATE")) || type.startsWith(QLatin1String("TIMESTAMP")))
        return db::FieldType::DateTime;
    if (type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("RAW")))
        return db::FieldType::Blob;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) ||
        type.contains(QLatin1String("CLOB"))) {
        // VARCHAR2(30) gives 30. Without a plain number between the brackets, as in CLOB, nothing
        // is captured and the size is 0.
        static const QRegularExpression length(QStringLiteral(R"(\((\d+)\))"));
        size = length.match(type).captured(1).toInt();
        return db::FieldType::String;
    }
    if (type.startsWith(QLatin1String("DECIMAL")))
        return db::FieldType::Bcd;
    // Compared whole, not by prefix: another integer name such as SMALLINT falls through to Float.
    if (type == QLatin1String("INTEGER") || type == QLatin1String("INT"))
        return db::FieldType::Integer;
    return db::FieldType::Float; // NUMBER, FLOAT, REAL: numbers reach the client as floats
}

// A column without a declared type (an expression) is typed by what it holds: dates are
// texts in the storage layout.
db::FieldType typeFromValues(const QList<QList<QVariant>> &rows, int column, const QList<int> &storage)
{
    bool anyText = false, allDates = true, anyBlob = false, anyNumber = false;
    for (int r = 0; r < rows.size(); ++r) {
        switch (storage[r]) {
        case SQLITE_TEXT:
            anyText = true;
            // Once one text is not a date the column cannot be a date column, so the remaining
            // texts are not parsed.
            if (allDates && !dateFromStorage(rows[r][column].toString()))
                allDates = false;
            break;
        case SQLITE_BLOB:
            anyBlob = true;
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            anyNumber = true;
            break;
        default:
            break;
        }
    }
    // Order matters: a single blob makes the column a Blob whatever else it holds, and text
    // outranks numbers.
    if (anyBlob)
        return db::FieldType::Blob;
    // Dates mixed with numbers are given out as String, since a number could not be shown as a
    // date.
    if (anyText)
        return allDates && !anyNumber ? db::FieldType::DateTime : db::FieldType::String;
    // A column with no rows, or with nothing but Nulls, has nothing to judge by and counts as
    // String.
    return anyNumber ? db::FieldType::Float : db::FieldType::String;
}

QVariant convert(const QVariant &raw, db::FieldType type)
{
    if (raw.isNull())
        return QVariant();
    switch (type) {
    case db::FieldType::Float:
        return raw.toDouble();
    case db::FieldType::Integer:
        return int(raw.toLongLong());
    case db::FieldType::DateTime:
        if (const auto date = dateFromStorage(raw.toString()))
            return *date;
        return raw;
    case db::FieldType::Blob:
        return raw.toByteArray();
    case db::FieldType::Bcd:
        return raw.toString();
    default:
        if (core::valueKind(raw.typeId()) == core::ValueKind::Decimal)
            return QString::number(raw.toDouble(), 'g', 15);
        return raw.toString();
    }
}

// SHA-256 over the salt bytes followed by the password in UTF-8, as lower-case hex. setRole
// compares this text with the stored one, so a change to the order, the encoding or the algorithm
// would make passwords already stored stop matching.
QString hashPassword(const QByteArray &salt, const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(salt + password.toUtf8()), QCryptographicHash::Sha256).toHex());
}

} // namespace

std::unique_ptr<EmbeddedConnection> EmbeddedConnection::open(const QString &file, const QString &userName,
                                                             SessionAccess access)
{
    if (userName.trimmed().isEmpty())
        throw oracleError(1017, "invalid username/password; logon denied");
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw oracleError(12154,
                          QStringLiteral("TNS:could not resolve the connect identifier specified (no "
                                         "database file \"%1\"; create one with: erpdb init FILE --demo)")
                              .arg(file));
    databasefile::checkShape(file);
    // Asked before this session opens the log: afterwards the session itself would count.
    const bool clean = databasefile::closedCleanly(file);

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, checksumvfs::name());
    const auto closeAndThrow = [&db](const db::DatabaseError &error) {
        sqlite3_close(db);
        throw error;
    };
    if (rc != SQLITE_OK)
        closeAndThrow(databasefile::openError(
            file, rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))));
    // The lock wait comes first: another program's write (or its log being replayed) must
    // not pass for a wrong file.
    sqlite3_busy_timeout(db, databasefile::lockWaitMilliseconds());
    sqlite3_extended_result_codes(db, 1);
    // SQLite opens a file it may not write for reading only, without a word.
    if (sqlite3_db_readonly(db, "main") == 1)
        closeAndThrow(databasefile::readOnlyError(file));

    // The first reads take the locks and replay a log left behind: SQLite's own code tells a
    // lock, a damaged file and a folder that cannot take the log apart.
    const auto firstRead = [&](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        int step = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (step == SQLITE_OK)
            step = sqlite3_step(stmt);
        const int value = step == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            closeAndThrow(databasefile::openError(file, sqlite3_extended_errcode(db),
                                                  QString::fromUtf8(sqlite3_errmsg(db))));
        return value;
    };
    if (const int version = firstRead("PRAGMA user_version"); version != schemaVersion)
        closeAndThrow(databasefile::versionError(file, version, schemaVersion));
    firstRead("PRAGMA journal_mode = WAL");
    if (!clean) {
        // The check evaluates the tables' CHECK constraints, which call the front's functions
        // (ORA_FITS); none of them reads the session, and the connection registers them again
        // with its own state once it is made.
        static SessionState checkState;
        QString fault;
        try {
            registerOracleFunctions(db, &checkState);
            fault = databasefile::integrityFault(db, false);
        } catch (const db::DatabaseError &) {
            fault = QString::fromUtf8(sqlite3_errmsg(db)); // a fault the check cannot read past
        }
        if (!fault.isEmpty())
            closeAndThrow(databasefile::damagedError(file, fault));
    }
    try {
        return std::unique_ptr<EmbeddedConnection>(
            new EmbeddedConnection(db, userName.trimmed().toUpper(), access));
    } catch (...) {
        sqlite3_close(db); // the constructor did not finish, so no destructor will close it
        throw;
    }
}

// Goes through the same checks as any other session. The differences are the fixed user name, that
// no access rules are installed, and that setRolePassword is allowed.
std::unique_ptr<EmbeddedConnection> EmbeddedConnection::openAdministrator(const QString &file)
{
    return open(file, QStringLiteral("ERPDB"), SessionAccess::Administrator);
}

EmbeddedConnection::EmbeddedConnection(sqlite3 *db, QString userName, SessionAccess access) : m_db(db)
{
    m_rules.access = access;
    m_state.userName = std::move(userName);
    // Oracle never reads a double-quoted name as a string; SQLite would, for unknown names.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqliteutil::exec(m_db, "PRAGMA foreign_keys = ON");
    // Up to 64 MiB of pages (SQLite's default is 2 MiB). A report over a month of invoice items
    // groups some 300,000 rows: with this much room SQLite sorts them in memory instead of
    // writing sorted runs to a temporary file and merging them back, and the index pages the
    // joins walk stay cached from one run of a statement to the next. The cache only grows
    // as pages are read.
    sqliteutil::exec(m_db, "PRAGMA cache_size = -65536");
    registerOracleFunctions(m_db, &m_state);
    registerPackageFunctions(m_db, &m_state);
    createSessionTables(m_db);
    const QStringList offset = sqliteutil::queryStrings(
        m_db,
        QStringLiteral(
            R"(SELECT VALOR FROM main."KAVRA.PARAMETRO_SERVIDOR" WHERE NOME = 'AJUSTE_RELOGIO_SEGUNDOS')"));
    m_state.clockOffsetSeconds = offset.value(0).toLongLong();
    m_rules.functions = accessrules::allowedFunctions(m_db);
    accessrules::install(m_db, &m_rules);
}

// The members are destroyed only after this body, so m_state still exists while the handle closes.
// Unlike sqlite3_close, the v2 form does not refuse when a statement is still open.
EmbeddedConnection::~EmbeddedConnection()
{
    sqlite3_close_v2(m_db);
}

void EmbeddedConnection::createDatabase(const QString &file)
{
    if (QFileInfo::exists(file))
        throw db::DatabaseError(
            QStringLiteral("The file \"%1\" already exists; remove it first or choose another name.")
                .arg(file));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             checksumvfs::name());
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw db::DatabaseError(QStringLiteral("Cannot create \"%1\": %2").arg(file, message));
    }
    try {
        // Before anything is written: every page gets its checksum from the first.
        checksumvfs::prepareNewFile(db);
        SessionState state; // the conversion triggers call the Oracle functions
        registerOracleFunctions(db, &state);
        sqliteutil::exec(db, "PRAGMA journal_mode = WAL");
        createSchema(db);
    } catch (...) {
        sqlite3_close(db);
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        throw;
    }
    sqlite3_close(db);
}

QString EmbeddedConnection::checkDatabase(const QString &file)
{
    const auto connection = openAdministrator(file);
    try {
        return databasefile::integrityFault(connection->m_db, true);
    } catch (const db::DatabaseError &) {
        // SQLite stops the check at a fault it cannot read past.
        if (const auto fault = checksumvfs::lastChecksumFault())
            return checksumvfs::faultText(fault);
        return QString::fromUtf8(sqlite3_errmsg(connection->m_db));
    }
}

bool EmbeddedConnection::hasPageChecksums(const QString &file)
{
    return checksumvfs::hasChecksums(openAdministrator(file)->m_db);
}

void EmbeddedConnection::addPageChecksums(const QString &file)
{
    const auto connection = openAdministrator(file);
    checksumvfs::addChecksums(connection->m_db);
}

Translation EmbeddedConnection::translateStatement(QStringView oracleSql) const
{
    return translate(oracleSql, EmbeddedDialect::instance());
}

void EmbeddedConnection::cancel() noexcept
{
    // A no-op while nothing runs; statements started after it are not affected.
    sqlite3_interrupt(m_db);
}

void EmbeddedConnection::atomically(Unit unit, const std::function<void()> &work)
{
    const bool block = unit == Unit::Block;
    sqliteutil::exec(m_db, block ? "SAVEPOINT oracle_block" : "SAVEPOINT oracle_statement");
    try {
        work();
        sqliteutil::exec(m_db, block ? "RELEASE oracle_block" : "RELEASE oracle_statement");
    } catch (...) {
        // A write that was interrupted (cancel()) or hit a full disk rolls the whole
        // transaction back by itself, savepoint and all: then there is nothing to undo here.
        if (!sqlite3_get_autocommit(m_db)) {
            sqliteutil::exec(m_db, block ? "ROLLBACK TO oracle_block" : "ROLLBACK TO oracle_statement");
            sqliteutil::exec(m_db, block ? "RELEASE oracle_block" : "RELEASE oracle_statement");
        }
        throw;
    }
}

void EmbeddedConnection::callProcedure(const CatalogEntry &entry, const QVariantList &args)
{
    ProcedureContext context{m_db, &m_state};
    entry.procedure(context, args);
}

db::ResultSet EmbeddedConnection::runStatement(const QString &sql, const QVariantList &values, bool query)
{
    // A failure that rolled the snapshot's transaction back (a full disk, an I/O error) must
    // not let the statements after it read newer data as though nothing had happened.
    if (inReadSnapshot() && sqlite3_get_autocommit(m_db))
        throw oracleError(1555, "snapshot too old (the read snapshot ended when an earlier statement "
                                "failed; run the report again)");
    Statement s;
    const QByteArray utf8 = sql.toUtf8();
    m_rules.refusedCode = 0;
    checksumvfs::clearLastFailure();
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &s.stmt, nullptr);
    if (rc != SQLITE_OK)
        prepareFailed(rc);
    for (int i = 0; i < values.size(); ++i)
        bind(m_db, s.stmt, i + 1, values[i]);

    db::ResultSet result;
    const int columns = sqlite3_column_count(s.stmt);
    QList<QList<int>> storage(columns); // storage class of every value, per column
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(s.stmt, c);
            storage[c] << type;
            switch (type) {
            case SQLITE_INTEGER:
                row << QVariant(qint64(sqlite3_column_int64(s.stmt, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(s.stmt, c));
                break;
            case SQLITE_TEXT:
                row << QVariant(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, c)),
                                      sqlite3_column_bytes(s.stmt, c)));
                break;
            case SQLITE_BLOB:
                row << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(s.stmt, c)),
                                           sqlite3_column_bytes(s.stmt, c)));
                break;
            default:
                row << QVariant();
            }
        }
        result.rows << row;
    }
    if (rc != SQLITE_DONE)
        throw sqliteError(m_db, rc);

    if (!query) {
        result.rowsAffected = sqlite3_changes(m_db);
        result.rows.clear();
        return result;
    }
    for (int c = 0; c < columns; ++c) {
        db::ColumnInfo info;
        info.name = tree::oracleIdentifier(QString::fromUtf8(sqlite3_column_name(s.stmt, c)));
        info.type = typeFromDeclaration(sqlite3_column_decltype(s.stmt, c), info.size);
        if (info.type == db::FieldType::Unknown)
            info.type = typeFromValues(result.rows, c, storage[c]);
        for (auto &row : result.rows)
            row[c] = convert(row[c], info.type);
        result.columns << info;
    }
    return result;
}

void EmbeddedConnection::prepareFailed(int rc)
{
    if ((rc & 0xff) == SQLITE_AUTH && m_rules.refusedCode != 0)
        throw oracleError(m_rules.refusedCode, m_rules.refusedText);
    throw sqliteError(m_db, rc);
}

void EmbeddedConnection::startReadSnapshot()
{
    sqliteutil::exec(m_db, "BEGIN");
    try {
        // The first read fixes what the transaction sees: from here on, not from whichever
        // statement of the caller's happens to read the file first.
        ++m_rules.serverWork;
        const auto done = qScopeGuard([this] { --m_rules.serverWork; });
        sqliteutil::queryStrings(m_db, QStringLiteral("SELECT count(*) FROM main.sqlite_schema"));
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    m_rules.readOnly = true;
}

void EmbeddedConnection::finishReadSnapshot()
{
    m_rules.readOnly = false;
    if (sqlite3_get_autocommit(m_db))
        return; // a failure rolled it back already
    // Only the session's private tables can have been written: keep what was.
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    const db::DatabaseError error = sqliteError(m_db, rc);
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw error;
}

void EmbeddedConnection::setRole(const QString &role, const QString &password)
{
    if (role != QLatin1String("KAVRA_USER"))
        throw oracleError(1919, QStringLiteral("role '%1' does not exist").arg(role));
    ++m_rules.serverWork; // the hash is the server's to read, not the session's
    const auto done = qScopeGuard([this] { --m_rules.serverWork; });
    const QStringList stored = sqliteutil::queryStrings(
        m_db, QStringLiteral(R"(SELECT VALOR FROM main."KAVRA.PARAMETRO_SERVIDOR" WHERE NOME = '%1')")
                  .arg(QLatin1String(rolePasswordKey)));
    if (!stored.isEmpty() && !stored.first().isEmpty()) {
        const QString salt = stored.first().section(QLatin1Char('$'), 0, 0);
        const QString hash = stored.first().section(QLatin1Char('$'), 1);
        if (hashPassword(QByteArray::fromHex(salt.toLatin1()), db::rolePasswordText(password)) != hash)
            throw oracleError(1979, "missing or invalid password for role 'KAVRA_USER'");
    }
    m_state.roleEnabled = true;
}

void EmbeddedConnection::setRolePassword(const QString &given)
{
    if (m_rules.access != SessionAccess::Administrator)
        throw oracleError(1031, "insufficient privileges");
    const QString password = db::rolePasswordText(given);
    if (!db::isPresentableRolePassword(password))
        throw oracleError(
            988,
            QStringLiteral("missing or invalid password(s) (%1)").arg(db::unpresentableRolePasswordReason()));
    const QString name = QString::fromLatin1(rolePasswordKey);
    if (password.isEmpty()) {
        runStatement(QStringLiteral(R"(DELETE FROM main."KAVRA.PARAMETRO_SERVIDOR" WHERE NOME = ?)"), {name},
                     false);
        return;
    }
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QString value = QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + hashPassword(salt, password);
    runStatement(QStringLiteral(
                     R"(INSERT OR REPLACE INTO main."KAVRA.PARAMETRO_SERVIDOR" (NOME, VALOR) VALUES (?, ?))"),
                 {name, value}, false);
}

} // namespace server
