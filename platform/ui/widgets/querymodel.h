// SPDX-License-Identifier: MIT
#pragma once

#include "db/query.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace ui {

// A read-only table over the cached rows of a db::Query. A column shows one field, found by
// name; the row the query stands on is marked in the vertical header (the indicator).
// Cells read as the field's text (dates in the short date format, numbers in the user's
// notation); Null is empty. The model follows the query's open, close and row changes.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString fieldName;
        QString title;
    };

    explicit QueryModel(QObject *parent = nullptr);

    db::Query *query() const { return m_query; }
    void setQuery(db::Query *query);

    // Given columns replace the default ones, which are the query's visible fields with their
    // display labels.
    void setColumns(const QList<Column> &columns);
    void clearColumns(); // back to the default columns
    const QList<Column> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The raw value of a cell, Null as a null QVariant.
    QVariant value(int row, int column) const;

private:
    void reload();
    void currentRowChanged(int row);

    QPointer<db::Query> m_query;
    QList<Column> m_givenColumns;
    QList<Column> m_columns;
    QList<int> m_fieldIndexes; // per column; -1 when the field is missing
    int m_currentRow = -1;
};

} // namespace ui
