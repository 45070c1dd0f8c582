// SPDX-License-Identifier: MIT
#include "GradeSelecao.h"

#include "core/error.h"
#include "core/valuekind.h"
#include "db/query.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace {

bool ehUm(const QVariant &valor)
{
    return !valor.isNull() && valor.toString() == QLatin1String("1");
}

// Orders the lines by the raw values of the clicked column: Null first, numbers and dates
// by value, text in the user's collation.
class TOrdemCliente : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &esquerda, const QModelIndex &direita) const override
    {
        const auto *colunas = static_cast<const TColunasSelecao *>(sourceModel());
        const QVariant a = colunas->value(esquerda.row(), esquerda.column());
        const QVariant b = colunas->value(direita.row(), direita.column());
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        const QPartialOrdering ordem = QVariant::compare(a, b);
        if (ordem != QPartialOrdering::Unordered && core::valueKind(a.typeId()) != core::ValueKind::Text)
            return ordem == QPartialOrdering::Less;
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    }
};

// Draws every cell through the grid's draw handler; the tick column as a centred check box
// that one click turns.
class TPintorCelula : public QStyledItemDelegate
{
public:
    explicit TPintorCelula(TGradeSelecao *grade) : QStyledItemDelegate(grade), m_grade(grade) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != TColunasSelecao::colunaMarcacao) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opcao = option;
        initStyleOption(&opcao, index);
        QStyle *estilo = m_grade->style();
        estilo->drawPrimitive(QStyle::PE_PanelItemViewItem, &opcao, painter, m_grade);
        QStyleOptionViewItem caixa = opcao;
        const int lado = estilo->pixelMetric(QStyle::PM_IndicatorWidth, &opcao, m_grade);
        caixa.rect =
            QRect(opcao.rect.center().x() - lado / 2, opcao.rect.center().y() - lado / 2, lado, lado);
        caixa.state =
            QStyle::State_Enabled |
            (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        estilo->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &caixa, painter, m_grade);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (index.column() != TColunasSelecao::colunaMarcacao)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const bool marcada = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            return model->setData(index, marcada ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return false;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grade->onCustomDrawCell())
            m_grade->onCustomDrawCell()(m_grade->linhaDaQuery(index.row()), *option);
    }

private:
    TGradeSelecao *m_grade;
};

} // namespace

TColunasSelecao::TColunasSelecao(QObject *parent) : ui::QueryModel(parent)
{
    desvinculaTodas();
}

void TColunasSelecao::vincula(int coluna, const QString &campo)
{
    if (coluna < 0 || coluna >= quantidade)
        throw core::Error(QStringLiteral("A grade de pesquisa comporta %1 colunas; a coluna %2 não cabe")
                              .arg(quantidade)
                              .arg(coluna + 1));
    m_vinculos[coluna] = {campo, campo};
    setColumns(m_vinculos);
}

void TColunasSelecao::desvinculaTodas()
{
    m_vinculos = QList<Column>(quantidade);
    setColumns(m_vinculos);
}

void TColunasSelecao::setTitulo(int coluna, const QString &titulo)
{
    if (coluna < 0 || coluna >= quantidade)
        return;
    m_vinculos[coluna].title = titulo;
    setColumns(m_vinculos);
}

bool TColunasSelecao::marcada(int linha) const
{
    return ehUm(value(linha, colunaMarcacao));
}

void TColunasSelecao::marca(int linha, bool marcada)
{
    db::Field *campo = query() ? query()->findField(m_vinculos.at(colunaMarcacao).fieldName) : nullptr;
    if (!campo)
        throw core::Error(QStringLiteral("A coluna de marcação não está ligada a um campo"));
    query()->setValueAt(linha, campo->index(), marcada ? 1 : 0);
}

QVariant TColunasSelecao::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.column() == colunaMarcacao) {
        if (role == Qt::CheckStateRole)
            return marcada(index.row()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
    }
    return ui::QueryModel::data(index, role);
}

bool TColunasSelecao::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != colunaMarcacao || role != Qt::CheckStateRole)
        return false;
    marca(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TColunasSelecao::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = ui::QueryModel::flags(index);
    if (index.isValid() && index.column() == colunaMarcacao)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TColunasSelecao::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return ui::QueryModel::headerData(section, orientation, role);
}

TGradeSelecao::TGradeSelecao(QWidget *parent)
    : QTableView(parent), m_colunas(new TColunasSelecao(this)), m_ordem(new TOrdemCliente(this))
{
    m_ordem->setSourceModel(m_colunas);
    setModel(m_ordem);
    setItemDelegate(new TPintorCelula(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); // the server's order at first
    setSortingEnabled(true);
    // The proxy resets first (it connected first), so the lines are in place here.
    connect(m_colunas, &QAbstractItemModel::modelReset, this, [this] {
        if (db::Query *q = m_colunas->query(); q && q->isActive() && !q->isEmpty())
            segueQuery(q->recNo() - 1);
    });
}

void TGradeSelecao::setQuery(db::Query *query)
{
    if (db::Query *antiga = m_colunas->query())
        disconnect(antiga, nullptr, this, nullptr);
    m_colunas->setQuery(query);
    if (query)
        connect(query, &db::Query::currentRowChanged, this, &TGradeSelecao::segueQuery);
}

QList<int> TGradeSelecao::linhasExibidas() const
{
    QList<int> linhas;
    for (int i = 0; i < m_ordem->rowCount(); ++i)
        linhas.append(linhaDaQuery(i));
    return linhas;
}

int TGradeSelecao::linhaDaQuery(int linhaExibida) const
{
    const QModelIndex i = m_ordem->mapToSource(m_ordem->index(linhaExibida, 0));
    return i.isValid() ? i.row() : -1;
}

int TGradeSelecao::linhaExibida(int linhaDaQuery) const
{
    const QModelIndex i = m_ordem->mapFromSource(m_colunas->index(linhaDaQuery, 0));
    return i.isValid() ? i.row() : -1;
}

void TGradeSelecao::setLarguraAutomatica(bool automatica)
{
    m_automatica = automatica;
    QHeaderView *titulos = horizontalHeader();
    titulos->setSectionResizeMode(automatica ? QHeaderView::Stretch : QHeaderView::Interactive);
    titulos->setSectionResizeMode(TColunasSelecao::colunaMarcacao, QHeaderView::Fixed);
    if (!automatica)
        resizeColumnsToContents();
    setColumnWidth(TColunasSelecao::colunaMarcacao, 41);
    if (!automatica && columnWidth(1) < 50)
        setColumnWidth(1, 50);
}

void TGradeSelecao::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    db::Query *query = m_colunas->query();
    const int linha = linhaDaQuery(current.row());
    if (query && query->isActive() && linha >= 0 && query->recNo() != linha + 1)
        query->setRecNo(linha + 1);
}

void TGradeSelecao::segueQuery(int linha)
{
    const int exibida = linhaExibida(linha);
    if (exibida < 0)
        return;
    if (!currentIndex().isValid() || currentIndex().row() != exibida)
        setCurrentIndex(m_ordem->index(exibida, currentIndex().isValid() ? currentIndex().column() : 1));
}
