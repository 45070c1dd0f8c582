// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "db/driver.h"
#include "db/field.h"
#include "db/param.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;

// A query on the connection of a database component found by alias. Its SQL is a list of
// lines; named parameters are written ":name" and matched ignoring letter case, a name that
// occurs several times being one Param (see sqlparams.h for what counts as a marker).
// open() reads every row into a client-side cache; execSql() runs a statement that returns
// no rows. Changing the SQL closes the query and rebuilds the parameter list, keeping the
// values of names that are still there. Failures raise DatabaseError.
class VEN111_DB_EXPORT Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    QString databaseName() const;
    void setDatabaseName(const QString &alias); // closes the query

    // SQL as a list of lines; text() is the lines joined with "\n".
    const QStringList &sql() const;
    void setSql(const QStringList &lines);
    void setSql(const QString &text); // split at line breaks
    void clearSql();
    void addSql(const QString &line);
    void insertSql(int index, const QString &line); // index 0 to line count
    void removeSql(int index);
    QString text() const;

    // Parameters in the order of their first occurrence, named as first written. References
    // and pointers to them last until the SQL changes.
    int paramCount() const;
    Param &param(int index);
    Param &paramByName(const QString &name); // DatabaseError "Parameter 'X' not found"
    Param *findParam(const QString &name);
    QStringList paramNames() const;

    // Runs the SQL on the connection of the component named by databaseName() ("Unknown
    // database alias 'X'" when none), sending each parameter under its upper-case name, a
    // parameter never set as Null; caches every row and stands on the first. Does nothing
    // when already open. On failure the query stays closed. afterOpen runs at the end; a
    // failure it raises leaves the query open.
    void open();
    void close();
    // Runs the SQL (closing the query first); rowsAffected() tells how many rows it touched,
    // -1 when the statement did not say or failed.
    void execSql();
    bool isActive() const;
    int rowsAffected() const;

    // Fields of the open query. While closed, fieldCount() is 0, findField() nullptr, and
    // field() and fieldByName() raise DatabaseError.
    int fieldCount() const;
    Field &field(int index);
    Field &fieldByName(const QString &name); // DatabaseError "Field 'X' not found"
    Field *findField(const QString &name);   // ignores letter case, as fieldByName
    QStringList fieldNames() const;

    // Navigation over the cached rows. recNo() is 1-based, 0 on an empty result. next() on
    // the last row sets eof() and stays there, prior() on the first sets bof(); first() sets
    // bof(), last() sets eof(); on an empty or closed query both are true. Moving while
    // closed, and setRecNo() outside 1..recordCount(), raise DatabaseError.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    int recNo() const;
    void setRecNo(int recNo);
    int recordCount() const;
    bool isEmpty() const;

    // The cached value at (row, column), 0-based; for views over the cache. A null QVariant
    // outside the cache.
    QVariant valueAt(int row, int column) const;
    // Cached edit only, converted as Field::setValue does; DatabaseError outside the cache.
    void setValueAt(int row, int column, const QVariant &value);

    // Every cached row of the open query (none while closed), for a caller that serves
    // several views from one run of the statement.
    QList<QList<QVariant>> cachedRows() const;
    // Replaces the cached rows of the open query with `rows`, each as wide as its columns, and
    // stands on the first as open() does: a view of part of what one run read. DatabaseError
    // when the query is closed or a row's width differs (nothing changes then).
    void replaceRows(QList<QList<QVariant>> rows);

    // Runs after every successful open(). A failure it raises propagates out of open().
    void setAfterOpen(std::function<void(Query &query)> handler);

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);        // 0-based, -1 when none
    void valueChanged(int row, int column); // a cached edit

private:
    friend class Field;
    friend class Database;
    void takeColumns(const QList<ColumnInfo> &columns);
    void setCurrentRow(int row);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace db
