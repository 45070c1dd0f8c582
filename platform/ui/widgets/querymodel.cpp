// SPDX-License-Identifier: MIT
#include "ui/widgets/querymodel.h"

#include "core/valuekind.h"
#include "core/variant.h"
#include "db/query.h"

namespace ui {

namespace {

// The indicator of the current row.
const QString currentRowMark = QStringLiteral("\u25B6");

} // namespace

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryModel::setQuery(db::Query *query)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        connect(m_query, &db::Query::opened, this, &QueryModel::reload);
        connect(m_query, &db::Query::closed, this, &QueryModel::reload);
        connect(m_query, &db::Query::currentRowChanged, this, &QueryModel::currentRowChanged);
        connect(m_query, &db::Query::valueChanged, this,
                [this](int row, int) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    }
    reload();
}

void QueryModel::setColumns(const QList<Column> &columns)
{
    m_givenColumns = columns;
    reload();
}

void QueryModel::clearColumns()
{
    setColumns({});
}

void QueryModel::reload()
{
    beginResetModel();
    m_columns.clear();
    m_fieldIndexes.clear();
    const bool open = m_query && m_query->isActive();
    if (!m_givenColumns.isEmpty()) {
        m_columns = m_givenColumns;
        for (const Column &column : std::as_const(m_columns)) {
            db::Field *field = open ? m_query->findField(column.fieldName) : nullptr;
            m_fieldIndexes.append(field ? field->index() : -1);
        }
    } else if (open) {
        for (int i = 0; i < m_query->fieldCount(); ++i) {
            const db::Field &field = m_query->field(i);
            if (!field.isVisible())
                continue;
            m_columns.append({field.fieldName(), field.displayLabel()});
            m_fieldIndexes.append(i);
        }
    }
    m_currentRow = open && !m_query->isEmpty() ? m_query->recNo() - 1 : -1;
    endResetModel();
}

void QueryModel::currentRowChanged(int row)
{
    const int previous = m_currentRow;
    m_currentRow = row;
    if (previous >= 0)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0)
        emit headerDataChanged(Qt::Vertical, row, row);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query || !m_query->isActive())
        return 0;
    return m_query->recordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::value(int row, int column) const
{
    if (!m_query || column < 0 || column >= m_fieldIndexes.size() || m_fieldIndexes.at(column) < 0)
        return {};
    return m_query->valueAt(row, m_fieldIndexes.at(column));
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant raw = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return core::varToStr(raw);
    case Qt::TextAlignmentRole: {
        const bool number = core::isNumberKind(core::valueKind(raw.typeId()));
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns.at(section).title : QVariant();
    return section == m_currentRow ? currentRowMark : QString();
}

} // namespace ui
