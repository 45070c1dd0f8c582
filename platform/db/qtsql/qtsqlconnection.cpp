// SPDX-License-Identifier: MIT
#include "qtsqlconnection.h"

#include "qtsqlerror.h"
#include "qtsqlpostgres.h"

#include "core/valuekind.h"
#include "db/sqlparams.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <utility>

namespace db {
namespace {

FieldType fieldTypeOf(QMetaType type)
{
    switch (core::valueKind(type.id())) {
    case core::ValueKind::Decimal:
        return FieldType::Float;
    case core::ValueKind::Integer:
        // Numbers that may not fit in 32 bits reach the client as floats.
        return core::isWideInteger(type.id()) ? FieldType::Float : FieldType::Integer;
    case core::ValueKind::Date:
    case core::ValueKind::DateTime:
        return FieldType::DateTime;
    case core::ValueKind::Bytes:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

QVariant clientValue(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Float:
        return value.toDouble();
    case FieldType::Integer:
        return value.toInt();
    case FieldType::DateTime:
        return core::valueKind(value.typeId()) == core::ValueKind::Date ? value.toDate().startOfDay()
                                                                        : value.toDateTime();
    case FieldType::Blob:
        return value.toByteArray();
    default: {
        const QString text = value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    }
}

// What the server receives for a value: the empty string is sent as Null, as the data
// layer promises whatever the server.
QVariant serverValue(const QVariant &value)
{
    if (core::valueKind(value.typeId()) == core::ValueKind::Text && value.toString().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return value;
}

} // namespace

QtSqlConnection::QtSqlConnection(const QString &connectionName, const QString &userName)
    : m_connectionName(connectionName), m_userName(userName),
      m_typedLiterals(QSqlDatabase::database(connectionName, false).driverName() == QLatin1String("QPSQL")),
      m_driverName(QSqlDatabase::database(connectionName, false).driverName())
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return;
    const QByteArray type = handle.typeName();
    if (m_driverName == QLatin1String("QPSQL") && (type == "PGconn*" || type == "pg_conn*")) {
        if (auto *conn = *static_cast<PGconn *const *>(handle.constData()))
            m_pgCancel = PQgetCancel(conn);
    } else if (m_driverName == QLatin1String("QSQLITE") && type == "sqlite3*") {
        m_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    }
}

QtSqlConnection::~QtSqlConnection()
{
    PQfreeCancel(m_pgCancel);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void QtSqlConnection::cancel() noexcept
{
    if (m_pgCancel) {
        char reason[256];
        PQcancel(m_pgCancel, reason, int(sizeof reason));
    } else if (m_sqlite) {
        sqlite3_interrupt(m_sqlite);
    }
}

DatabaseError QtSqlConnection::failure(const QSqlError &error) const
{
    const QString code = error.nativeErrorCode();
    const bool cancelled = (m_driverName == QLatin1String("QPSQL") && code == QLatin1String("57014")) ||
                           (m_driverName == QLatin1String("QSQLITE") && code.toInt() == SQLITE_INTERRUPT);
    if (cancelled)
        return DatabaseError(1013, QStringLiteral("ORA-01013: user requested cancel of current operation"));
    return fromQtSqlError(error);
}

void QtSqlConnection::exec(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(sql))
        throw fromQtSqlError(query.lastError());
}

void QtSqlConnection::startReadSnapshot()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QString driver = db.driverName();
    if (driver == QLatin1String("QPSQL")) {
        // Qt's transaction() would open a READ COMMITTED one; the snapshot is taken at once.
        exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        exec(QStringLiteral("SELECT 1"));
        m_snapshot = Snapshot::Statements;
        return;
    }
    if (!db.driver() || !db.driver()->hasFeature(QSqlDriver::Transactions)) {
        m_snapshot = Snapshot::None;
        return;
    }
    if (!db.transaction())
        throw fromQtSqlError(db.lastError());
    m_snapshot = Snapshot::Driver;
    try {
        if (driver == QLatin1String("QSQLITE"))
            exec(QStringLiteral("SELECT count(*) FROM sqlite_master")); // the first read fixes it
        else if (driver == QLatin1String("QOCI"))
            exec(QStringLiteral("SET TRANSACTION READ ONLY"));
    } catch (...) {
        db.rollback();
        m_snapshot = Snapshot::None;
        throw;
    }
}

void QtSqlConnection::finishReadSnapshot()
{
    const Snapshot snapshot = std::exchange(m_snapshot, Snapshot::None);
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    switch (snapshot) {
    case Snapshot::None:
        return;
    case Snapshot::Statements:
        try {
            exec(QStringLiteral("COMMIT"));
        } catch (const DatabaseError &) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        return;
    case Snapshot::Driver:
        if (!db.commit()) {
            const DatabaseError error = fromQtSqlError(db.lastError());
            db.rollback();
            throw error;
        }
        return;
    }
}

ResultSet QtSqlConnection::execute(const QString &sql, const ParamValues &params)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    // Numbers arrive as floating point, as the ERP's client settings ask (no BCD).
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (m_typedLiterals) {
        if (!query.exec(withTypedLiterals(sql, params)))
            throw failure(query.lastError());
    } else {
        if (!query.prepare(sql))
            throw failure(query.lastError());
        QStringList bound;
        for (const ParamMarker &marker : findParamMarkers(sql)) {
            if (bound.contains(marker.name))
                continue;
            bound << marker.name;
            const auto it = params.constFind(marker.name.toUpper());
            query.bindValue(QLatin1Char(':') + marker.name,
                            it == params.cend() ? QVariant() : serverValue(*it));
        }
        if (!query.exec())
            throw failure(query.lastError());
    }

    ResultSet result;
    if (!query.isSelect()) {
        result.rowsAffected = query.numRowsAffected();
        return result;
    }
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c) {
        const QSqlField field = record.field(c);
        result.columns << ColumnInfo{
            field.name(), fieldTypeOf(field.metaType()),
            core::valueKind(field.metaType().id()) == core::ValueKind::Text ? qMax(0, field.length()) : 0};
    }
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            row << clientValue(query.value(c), result.columns[c].type);
        result.rows << row;
    }
    if (query.lastError().isValid())
        throw failure(query.lastError());
    return result;
}

} // namespace db
