// SPDX-License-Identifier: MIT
#pragma once

#include "ui/widgets/querymodel.h"

#include <QTableView>

#include <functional>

class QSortFilterProxyModel;
class QStyleOptionViewItem;

namespace db {
class Query;
}

// The columns of the multi-select grid over a db::Query: a fixed set of columns, each bound
// to a field by name or to none, read as ui::QueryModel reads them. Column 0 is the tick
// column: a check box over its field (1 ticked, 0 not); ticking edits the query's cached
// copy of the row and nothing else.
class TColunasSelecao : public ui::QueryModel
{
    Q_OBJECT
public:
    static constexpr int quantidade = 11;
    static constexpr int colunaMarcacao = 0;

    explicit TColunasSelecao(QObject *parent = nullptr);

    // Binds `coluna` to the field `campo` (letter case ignored), titled with the field's
    // name; an empty name unbinds it. A column outside the grid raises core::Error.
    void vincula(int coluna, const QString &campo);
    void desvinculaTodas();
    QString campo(int coluna) const { return columns().value(coluna).fieldName; }
    void setTitulo(int coluna, const QString &titulo);

    bool marcada(int linha) const;
    void marca(int linha, bool marcada);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_vinculos;
};

// The grid itself: a table view over TColunasSelecao, sorted on the client by a click on a
// column title (the query's rows and their order stay as the server gave them), with the
// current line kept in step with the query's current row. Every cell is drawn through the
// draw handler, which may change the cell's colours before it is painted.
class TGradeSelecao : public QTableView
{
    Q_OBJECT
public:
    using DesenhaCelula = std::function<void(int linha, QStyleOptionViewItem &opcao)>;

    explicit TGradeSelecao(QWidget *parent = nullptr);

    TColunasSelecao *colunas() const { return m_colunas; }
    void setQuery(db::Query *query);
    void setOnCustomDrawCell(DesenhaCelula handler) { m_desenha = std::move(handler); }
    const DesenhaCelula &onCustomDrawCell() const { return m_desenha; }

    // The query's rows (0-based) in the order the grid shows them.
    QList<int> linhasExibidas() const;
    // The query's row of a line of the grid, and back; -1 when there is none.
    int linhaDaQuery(int linhaExibida) const;
    int linhaExibida(int linhaDaQuery) const;

    // Fits every column to its content, or stretches the data columns over the grid's width.
    void setLarguraAutomatica(bool automatica);
    bool larguraAutomatica() const { return m_automatica; }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void segueQuery(int linha);

    TColunasSelecao *m_colunas;
    QSortFilterProxyModel *m_ordem;
    DesenhaCelula m_desenha;
    bool m_automatica = true;
};
