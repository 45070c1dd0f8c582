// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

namespace db {
class Query;
struct ResultSet;
} // namespace db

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

// The rows of one list of the "Detalhe" window: its cells as shown (numbers in the column's
// format with the locale's separators, dates in the short date format), sortable by any column
// on the values themselves (numbers as numbers, dates as dates, Null first), and the column
// totals. The rows come all at once from an open query, or in two steps from the window's
// loader: the first ones, then all of them (the first ones again, and the rest in the same
// order); its totals may come before the rest, from a statement that sums the same rows.
// Until the rows are complete the list keeps the statement's order, and a sort first asks for
// the rest (setAntesDeOrdenar).
class TDetalheModelo : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The raw value of a cell, for sorting, printing and export.
    static constexpr int ValorRole = Qt::UserRole + 1;

    // Every row of the open `query`.
    TDetalheModelo(const db::Query &query, const QList<TDetalheColuna> &colunas, int idioma,
                   QObject *parent = nullptr);
    // No row yet.
    TDetalheModelo(const QList<TDetalheColuna> &colunas, int idioma, QObject *parent = nullptr);

    // The rows of a statement's result in the columns' order (a column the result lacks reads
    // Null). Touches nothing shared: the loader's thread calls it.
    static std::vector<QVariantList> linhasDe(const db::ResultSet &resultado,
                                              const QList<TDetalheColuna> &colunas);
    // Shows `linhas`, in the statement's order; `completas` when they are every row of the
    // list. Rows that extend those shown are added after them (the view keeps its place).
    void poeLinhas(std::vector<QVariantList> linhas, bool completas);
    // The totals of every row, before the rows are all here: `totais` one a column (Null for
    // the columns the total line does not sum), `linhas` how many rows there are.
    void poeTotais(const QVariantList &totais, qint64 linhas);
    // Whether the list holds every row; whether its totals are known (every row, or the totals
    // given); how many rows the list has in all (-1 while unknown).
    bool completo() const { return m_completo; }
    bool temTotais() const { return m_completo || m_temTotais; }
    qint64 linhasNoTotal() const;
    // Called by sort() while rows are missing, to fetch the rest first; false leaves the order
    // as it is (the load was cancelled or failed).
    void setAntesDeOrdenar(std::function<bool()> antes) { m_antesDeOrdenar = std::move(antes); }
    // The column the list is sorted by (-1: the statement's order) and how.
    int colunaOrdenada() const { return m_colunaOrdem; }
    Qt::SortOrder ordem() const { return m_sentido; }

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
    // The sum of a column over all rows (the totals given, when given), and as the total line
    // shows it ("" for a column the line does not sum, "…" while the total is not known).
    double total(int coluna) const;
    QString textoTotal(int coluna) const;
    // The sum of a column over the rows the list holds, added without drift.
    double somaDasLinhas(int coluna) const;

signals:
    // The totals came (before the rest of the rows, or with them).
    void totaisProntos();

private:
    QList<TDetalheColuna> m_colunas;
    int m_idioma;
    std::vector<QVariantList> m_linhas; // in the query's order
    std::vector<int> m_ordem;           // the rows as shown
    bool m_completo = true;
    bool m_temTotais = false;
    QVariantList m_totais; // given, one a column
    qint64 m_linhasNoTotal = -1;
    int m_colunaOrdem = -1;
    Qt::SortOrder m_sentido = Qt::AscendingOrder;
    std::function<bool()> m_antesDeOrdenar;
};
