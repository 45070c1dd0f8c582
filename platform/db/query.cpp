// SPDX-License-Identifier: MIT
#include "query.h"

#include "db/database.h"
#include "db/databaseerror.h"
#include "db/fieldvalue.h"
#include "db/sqlparams.h"

#include "core/progress.h"

#include <QPointer>

#include <algorithm>

namespace db {

namespace {

// ORA-01013: user requested cancel of current operation.
constexpr int cancelledCode = 1013;

} // namespace

struct Query::Private
{
    QString databaseName;
    QStringList sql;
    std::vector<Param> params; // in order of first occurrence
    std::function<void(Query &)> afterOpen;
    int rowsAffected = -1;

    bool active = false;
    QPointer<Database> database; // the component the open query is registered with
    // Field objects outlive close() so that references to them stay valid; those of
    // earlier column lists are kept detached until the query goes (see field.h).
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Field>> detachedFields;
    QList<QList<QVariant>> rows;
    int row = -1; // 0-based, -1 when there is none
    bool bof = true;
    bool eof = true;

    Param *findParam(const QString &name);
    Database &findDatabase() const;
    ResultSet run(Database &database, const QString &text) const;
    void requireActive() const;
};

Database &Query::Private::findDatabase() const
{
    if (databaseName.isEmpty())
        throw DatabaseError(QStringLiteral("The query names no database alias"));
    Database *database = Database::findByAlias(databaseName);
    if (!database)
        throw DatabaseError(QStringLiteral("Unknown database alias '%1'").arg(databaseName));
    return *database;
}

ResultSet Query::Private::run(Database &database, const QString &text) const
{
    if (text.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("The query has no SQL text to run"));
    // A parameter never given a value goes as Null, like one that was cleared.
    ParamValues values;
    for (const Param &p : params)
        values.insert(p.name().toUpper(), p.isNull() ? QVariant() : p.value());
    // Kept for as long as the statement runs, on whichever thread that is.
    const std::shared_ptr<Connection> connection = database.sharedConnection();
    core::Progress *progress = core::Progress::current();
    if (!progress)
        return connection->execute(text, values);
    ResultSet result;
    try {
        progress->runInterruptible([&] { result = connection->execute(text, values); },
                                   [connection] { connection->cancel(); }, connection->runsOnAnyThread());
    } catch (const DatabaseError &e) {
        // The server stopped it because the person asked: that is no failure of the statement.
        if (e.code() == cancelledCode && progress->cancelRequested())
            throw core::Cancelled();
        throw;
    }
    return result;
}

Param *Query::Private::findParam(const QString &name)
{
    for (Param &p : params) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

void Query::Private::requireActive() const
{
    if (!active)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed query"));
}

Query::Query(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

Query::~Query()
{
    close();
}

QString Query::databaseName() const
{
    return d->databaseName;
}

void Query::setDatabaseName(const QString &alias)
{
    close();
    d->databaseName = alias;
}

const QStringList &Query::sql() const
{
    return d->sql;
}

void Query::setSql(const QStringList &lines)
{
    close();
    d->sql = lines;
    // Names still present keep their value and type, under the new spelling.
    std::vector<Param> rebuilt;
    for (const ParamMarker &marker : findParamMarkers(text())) {
        if (std::any_of(rebuilt.begin(), rebuilt.end(), [&](const Param &p) {
                return p.name().compare(marker.name, Qt::CaseInsensitive) == 0;
            }))
            continue;
        const Param *old = d->findParam(marker.name);
        Param p = old ? *old : Param();
        p.m_name = marker.name;
        rebuilt.push_back(std::move(p));
    }
    d->params = std::move(rebuilt);
}

void Query::setSql(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normalized.endsWith(QLatin1Char('\n')))
        normalized.chop(1);
    setSql(normalized.isEmpty() ? QStringList() : normalized.split(QLatin1Char('\n')));
}

void Query::clearSql()
{
    setSql(QStringList());
}

void Query::addSql(const QString &line)
{
    QStringList lines = d->sql;
    lines.append(line);
    setSql(lines);
}

void Query::insertSql(int index, const QString &line)
{
    if (index < 0 || index > d->sql.size())
        throw DatabaseError(
            QStringLiteral("SQL line %1 is out of range (0 to %2)").arg(index).arg(d->sql.size()));
    QStringList lines = d->sql;
    lines.insert(index, line);
    setSql(lines);
}

void Query::removeSql(int index)
{
    if (index < 0 || index >= d->sql.size())
        throw DatabaseError(
            QStringLiteral("SQL line %1 is out of range (0 to %2)").arg(index).arg(d->sql.size() - 1));
    QStringList lines = d->sql;
    lines.removeAt(index);
    setSql(lines);
}

QString Query::text() const
{
    return d->sql.join(QLatin1Char('\n'));
}

int Query::paramCount() const
{
    return int(d->params.size());
}

Param &Query::param(int index)
{
    if (index < 0 || index >= paramCount())
        throw DatabaseError(QStringLiteral("Parameter index %1 is out of range (%2 parameters)")
                                .arg(index)
                                .arg(paramCount()));
    return d->params[size_t(index)];
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Param *Query::findParam(const QString &name)
{
    return d->findParam(name);
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const Param &p : d->params)
        names.append(p.name());
    return names;
}

void Query::open()
{
    if (d->active)
        return;
    Database &database = d->findDatabase();
    ResultSet result = d->run(database, text());
    const qsizetype width = result.columns.size();
    for (qsizetype i = 0; i < result.rows.size(); ++i) {
        if (result.rows[i].size() != width)
            throw DatabaseError(QStringLiteral("The server returned %1 values in row %2 of a result with "
                                               "%3 columns")
                                    .arg(result.rows[i].size())
                                    .arg(i + 1)
                                    .arg(width));
    }
    takeColumns(result.columns);
    d->rows = std::move(result.rows);
    d->rowsAffected = result.rowsAffected;
    d->active = true;
    d->database = &database;
    database.registerQuery(this);
    d->row = d->rows.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.isEmpty();
    emit opened();
    emit currentRowChanged(d->row);
    // The data is in place before the handler runs; a failure it raises leaves the
    // query open.
    if (d->afterOpen)
        d->afterOpen(*this);
}

QList<QList<QVariant>> Query::cachedRows() const
{
    return d->active ? d->rows : QList<QList<QVariant>>();
}

void Query::replaceRows(QList<QList<QVariant>> rows)
{
    d->requireActive();
    const qsizetype width = qsizetype(d->fields.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != width)
            throw DatabaseError(QStringLiteral("Row %1 has %2 values for a query of %3 columns")
                                    .arg(i + 1)
                                    .arg(rows[i].size())
                                    .arg(width));
    }
    d->rows = std::move(rows);
    d->row = d->rows.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.isEmpty();
    emit currentRowChanged(d->row);
}

void Query::close()
{
    if (!d->active)
        return;
    d->active = false;
    d->rows.clear();
    d->row = -1;
    d->bof = d->eof = true;
    if (Database *database = d->database)
        database->unregisterQuery(this);
    d->database = nullptr;
    emit closed();
}

void Query::execSql()
{
    close();
    d->rowsAffected = -1; // a failed run leaves no stale count behind
    Database &database = d->findDatabase();
    d->rowsAffected = d->run(database, text()).rowsAffected;
}

bool Query::isActive() const
{
    return d->active;
}

int Query::rowsAffected() const
{
    return d->rowsAffected;
}

int Query::fieldCount() const
{
    return d->active ? int(d->fields.size()) : 0;
}

Field &Query::field(int index)
{
    d->requireActive();
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(
            QStringLiteral("Field index %1 is out of range (%2 fields)").arg(index).arg(fieldCount()));
    return *d->fields[size_t(index)];
}

Field &Query::fieldByName(const QString &name)
{
    if (!d->active)
        throw DatabaseError(QStringLiteral("Cannot read field '%1': the query is not open").arg(name));
    if (Field *f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

Field *Query::findField(const QString &name)
{
    if (!d->active)
        return nullptr;
    for (const auto &f : d->fields) {
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

QStringList Query::fieldNames() const
{
    QStringList names;
    if (d->active) {
        for (const auto &f : d->fields)
            names.append(f->fieldName());
    }
    return names;
}

void Query::first()
{
    d->requireActive();
    d->bof = true;
    d->eof = d->rows.isEmpty();
    setCurrentRow(d->rows.isEmpty() ? -1 : 0);
}

void Query::next()
{
    d->requireActive();
    if (d->row + 1 >= d->rows.size()) {
        d->eof = true; // stays on the last row
        return;
    }
    d->bof = d->eof = false;
    setCurrentRow(d->row + 1);
}

void Query::prior()
{
    d->requireActive();
    if (d->row <= 0) {
        d->bof = true; // stays on the first row
        return;
    }
    d->bof = d->eof = false;
    setCurrentRow(d->row - 1);
}

void Query::last()
{
    d->requireActive();
    d->eof = true;
    d->bof = d->rows.isEmpty();
    setCurrentRow(int(d->rows.size()) - 1);
}

bool Query::eof() const
{
    return d->eof;
}

bool Query::bof() const
{
    return d->bof;
}

int Query::recNo() const
{
    return d->row + 1;
}

void Query::setRecNo(int recNo)
{
    d->requireActive();
    if (recNo < 1 || recNo > d->rows.size())
        throw DatabaseError(
            QStringLiteral("Record number %1 is out of range (1 to %2)").arg(recNo).arg(d->rows.size()));
    d->bof = d->eof = false;
    setCurrentRow(recNo - 1);
}

int Query::recordCount() const
{
    return int(d->rows.size());
}

bool Query::isEmpty() const
{
    return d->rows.isEmpty();
}

QVariant Query::valueAt(int row, int column) const
{
    if (row < 0 || row >= d->rows.size() || column < 0 || column >= d->rows[row].size())
        return {};
    return d->rows[row][column];
}

void Query::setValueAt(int row, int column, const QVariant &value)
{
    d->requireActive();
    if (row < 0 || row >= d->rows.size() || column < 0 || column >= fieldCount())
        throw DatabaseError(
            QStringLiteral("Row %1, column %2 is outside the query's data").arg(row).arg(column));
    d->rows[row][column] = fieldvalue::toFieldValue(value, d->fields[size_t(column)]->type());
    emit valueChanged(row, column);
}

void Query::setAfterOpen(std::function<void(Query &query)> handler)
{
    d->afterOpen = std::move(handler);
}

void Query::takeColumns(const QList<ColumnInfo> &columns)
{
    // The same columns keep their Field objects, with their labels and visibility.
    auto &fields = d->fields;
    bool same = fields.size() == size_t(columns.size());
    for (size_t i = 0; same && i < fields.size(); ++i)
        same = fields[i]->fieldName() == columns[qsizetype(i)].name;
    if (same) {
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i]->m_type = columns[qsizetype(i)].type;
            fields[i]->m_size = columns[qsizetype(i)].size;
        }
        return;
    }
    for (auto &field : fields) {
        field->m_query = nullptr;
        d->detachedFields.push_back(std::move(field));
    }
    fields.clear();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo &c = columns[i];
        fields.push_back(std::unique_ptr<Field>(new Field(this, int(i), c.name, c.type, c.size)));
    }
}

void Query::setCurrentRow(int row)
{
    if (row == d->row)
        return;
    d->row = row;
    emit currentRowChanged(row);
}

} // namespace db
