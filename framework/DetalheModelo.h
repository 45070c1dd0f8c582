// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace db {
class Query;
}

// A column of the "Detalhe" window: a field of its query, its title in the module's
// languages (Portuguese, Spanish, English), the display format of a number ("#,0.00;-#,0.00";
// empty: the field as it reads, for texts and dates) and whether the total line sums it.
struct TDetalheColuna
{
    QString campo;
    QStringList titulos;
    QString formato;
    bool soma = false;
};

// The rows of one list of the "Detalhe" window, copied from an open query: its cells as
// shown (numbers in the column's format with the locale's separators, dates in the short
// date format), sortable by any column on the values themselves (numbers as numbers, dates
// as dates, Null first), and the column totals added without drift.
class TDetalheModelo : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The raw value of a cell, for sorting, printing and export.
    static constexpr int ValorRole = Qt::UserRole + 1;

    TDetalheModelo(const db::Query &query, const QList<TDetalheColuna> &colunas, int idioma,
                   QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const QList<TDetalheColuna> &colunas() const { return m_colunas; }
    QString titulo(int coluna) const;
    // Row `linha` in the order shown.
    QVariant valor(int linha, int coluna) const;
    QString texto(int linha, int coluna) const;
    bool ehNumero(int coluna) const { return !m_colunas.at(coluna).formato.isEmpty(); }
    // The sum of a column over all rows, and as the total line shows it ("" for a column the
    // line does not sum).
    double total(int coluna) const;
    QString textoTotal(int coluna) const;

private:
    QList<TDetalheColuna> m_colunas;
    int m_idioma;
    std::vector<QVariantList> m_linhas; // in the query's order
    std::vector<int> m_ordem;           // the rows as shown
};
