// SPDX-License-Identifier: MIT
#pragma once

#include "ui/widgets/querymodel.h"

#include <QTableView>

namespace ui {

class DataGrid;

// A column of a data grid as handlers see it: the field it shows and its grid.
struct GridColumn
{
    QString fieldName;
    QString title;
    bool visible = true;
    int width = 0; // pixels; 0 keeps the grid's default
    DataGrid *grid = nullptr;
};

// A read-only grid over a db::Query: one line per cached row, the query's current row marked
// by the indicator and kept in step with the grid's current line, columns from the query's
// fields unless given. The selected column is the current cell's column; Enter moves it
// (see enterAsTab). A click on a column title raises titleClicked.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    db::Query *query() const { return m_model->query(); }
    void setQuery(db::Query *query);

    // Given columns replace the query's fields; an invisible column keeps its index.
    void setColumns(const QList<GridColumn> &columns);
    int columnCount() const { return m_model->columnCount(); }
    GridColumn column(int index) const;

    bool indicator() const;
    void setIndicator(bool shown);

    int selectedIndex() const;
    void setSelectedIndex(int index);
    // To the next visible column; from the last one back to the first.
    void moveSelectedIndexRight();

    QueryModel *queryModel() const { return m_model; }

signals:
    void titleClicked(const ui::GridColumn &column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void applyColumns();
    int firstVisibleColumn() const;
    void followQueryRow(int row);

    QueryModel *m_model;
    QList<GridColumn> m_columns; // given ones; empty for the query's fields
    int m_selectedIndex = 0;
};

} // namespace ui
