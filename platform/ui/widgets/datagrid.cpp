// SPDX-License-Identifier: MIT
#include "ui/widgets/datagrid.h"

#include "db/query.h"

#include <QHeaderView>

#include <algorithm>

namespace ui {

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new QueryModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClicked(column(section)); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        if (query() && query()->isActive() && !query()->isEmpty())
            followQueryRow(query()->recNo() - 1);
    });
}

void DataGrid::setQuery(db::Query *query)
{
    if (db::Query *old = this->query())
        disconnect(old, nullptr, this, nullptr);
    m_model->setQuery(query);
    if (query)
        connect(query, &db::Query::currentRowChanged, this, &DataGrid::followQueryRow);
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    QList<QueryModel::Column> modelColumns;
    for (const GridColumn &column : columns)
        modelColumns.append({column.fieldName, column.title.isEmpty() ? column.fieldName : column.title});
    m_model->setColumns(modelColumns);
}

GridColumn DataGrid::column(int index) const
{
    GridColumn result;
    if (index >= 0 && index < m_columns.size())
        result = m_columns.at(index);
    else if (index >= 0 && index < m_model->columns().size())
        result = {m_model->columns().at(index).fieldName, m_model->columns().at(index).title};
    result.visible = index >= 0 && index < columnCount() && !isColumnHidden(index);
    result.grid = const_cast<DataGrid *>(this);
    return result;
}

void DataGrid::applyColumns()
{
    // A column without a width of its own fits its title and values, up to about forty
    // characters, so that names and descriptions read whole without one column taking all.
    const int widest = fontMetrics().averageCharWidth() * 40;
    for (int i = 0; i < columnCount(); ++i) {
        const bool given = i < m_columns.size();
        setColumnHidden(i, given && !m_columns.at(i).visible);
        if (given && m_columns.at(i).width > 0) {
            setColumnWidth(i, m_columns.at(i).width);
        } else {
            resizeColumnToContents(i);
            setColumnWidth(i, std::min(columnWidth(i), widest));
        }
    }
    if (m_selectedIndex >= columnCount())
        m_selectedIndex = 0;
    // The current cell is never in a hidden column (a ROWID the caller needs but nobody
    // reads): there it would show no highlight and the arrow keys would not move it.
    if (isColumnHidden(m_selectedIndex))
        m_selectedIndex = firstVisibleColumn();
}

int DataGrid::firstVisibleColumn() const
{
    for (int i = 0; i < columnCount(); ++i)
        if (!isColumnHidden(i))
            return i;
    return 0;
}

bool DataGrid::indicator() const
{
    return verticalHeader()->isVisible();
}

void DataGrid::setIndicator(bool shown)
{
    verticalHeader()->setVisible(shown);
}

int DataGrid::selectedIndex() const
{
    return m_selectedIndex;
}

void DataGrid::setSelectedIndex(int index)
{
    if (index < 0 || index >= columnCount())
        return;
    m_selectedIndex = index;
    const int row = currentIndex().isValid() ? currentIndex().row() : (m_model->rowCount() > 0 ? 0 : -1);
    if (row >= 0)
        setCurrentIndex(m_model->index(row, index));
}

void DataGrid::moveSelectedIndexRight()
{
    const int count = columnCount();
    if (count == 0)
        return;
    int next = m_selectedIndex;
    for (int step = 0; step < count; ++step) {
        next = (next + 1) % count;
        if (!isColumnHidden(next))
            break;
    }
    setSelectedIndex(next);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    m_selectedIndex = current.column();
    db::Query *query = this->query();
    if (query && query->isActive() && query->recNo() != current.row() + 1)
        query->setRecNo(current.row() + 1);
}

void DataGrid::followQueryRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (!currentIndex().isValid() || currentIndex().row() != row)
        setCurrentIndex(m_model->index(row, std::min(m_selectedIndex, columnCount() - 1)));
}

} // namespace ui
