// SPDX-License-Identifier: MIT
#include "DetalheModelo.h"

#include "core/floatformat.h"
#include "core/sum.h"
#include "core/valuekind.h"
#include "core/variant.h"
#include "db/driver.h"
#include "db/query.h"

#include <algorithm>

namespace {

// Null before everything; numbers, dates and texts each in their own order.
bool menor(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    const core::ValueKind tipo = core::valueKind(a.metaType().id());
    if (tipo == core::ValueKind::DateTime || tipo == core::ValueKind::Date)
        return a.toDateTime() < b.toDateTime();
    if (tipo == core::ValueKind::Text)
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    return a.toDouble() < b.toDouble();
}

} // namespace

namespace {

// Where each column's field is among `nomes`, -1 when it is not there.
QList<int> camposDe(const QStringList &nomes, const QList<TDetalheColuna> &colunas)
{
    QList<int> campos;
    for (const TDetalheColuna &c : colunas) {
        int indice = -1;
        for (int i = 0; i < nomes.size() && indice < 0; ++i)
            if (nomes[i].compare(c.campo, Qt::CaseInsensitive) == 0)
                indice = i;
        campos.append(indice);
    }
    return campos;
}

} // namespace

TDetalheModelo::TDetalheModelo(const db::Query &query, const QList<TDetalheColuna> &colunas, int idioma,
                               QObject *parent)
    : TDetalheModelo(colunas, idioma, parent)
{
    const QList<int> campos = camposDe(query.fieldNames(), m_colunas);
    const int linhas = query.recordCount();
    m_linhas.reserve(size_t(linhas));
    for (int r = 0; r < linhas; ++r) {
        QVariantList linha;
        for (int c : campos)
            linha.append(c >= 0 ? query.valueAt(r, c) : QVariant());
        m_linhas.push_back(std::move(linha));
    }
    m_ordem.resize(m_linhas.size());
    for (size_t i = 0; i < m_ordem.size(); ++i)
        m_ordem[i] = int(i);
}

TDetalheModelo::TDetalheModelo(const QList<TDetalheColuna> &colunas, int idioma, QObject *parent)
    : QAbstractTableModel(parent), m_colunas(colunas), m_idioma(idioma)
{
}

std::vector<QVariantList> TDetalheModelo::linhasDe(const db::ResultSet &resultado,
                                                   const QList<TDetalheColuna> &colunas)
{
    QStringList nomes;
    for (const db::ColumnInfo &c : resultado.columns)
        nomes << c.name;
    const QList<int> campos = camposDe(nomes, colunas);
    std::vector<QVariantList> linhas;
    linhas.reserve(size_t(resultado.rows.size()));
    for (const QList<QVariant> &origem : resultado.rows) {
        QVariantList linha;
        linha.reserve(campos.size());
        for (int c : campos)
            linha.append(c >= 0 ? origem.value(c) : QVariant());
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

void TDetalheModelo::poeLinhas(std::vector<QVariantList> linhas, bool completas)
{
    const size_t antes = m_linhas.size();
    // Until the rows are complete no sort has run: those shown are the first of the new ones.
    if (m_colunaOrdem < 0 && linhas.size() >= antes) {
        if (linhas.size() > antes)
            beginInsertRows({}, int(antes), int(linhas.size()) - 1);
        m_linhas = std::move(linhas);
        for (size_t i = antes; i < m_linhas.size(); ++i)
            m_ordem.push_back(int(i));
        m_completo = completas;
        if (m_linhas.size() > antes)
            endInsertRows();
    } else {
        beginResetModel();
        m_linhas = std::move(linhas);
        m_ordem.resize(m_linhas.size());
        for (size_t i = 0; i < m_ordem.size(); ++i)
            m_ordem[i] = int(i);
        m_completo = completas;
        m_colunaOrdem = -1;
        endResetModel();
    }
    if (m_completo)
        emit totaisProntos();
}

void TDetalheModelo::poeTotais(const QVariantList &totais, qint64 linhas)
{
    m_totais = totais;
    m_linhasNoTotal = linhas;
    m_temTotais = true;
    emit totaisProntos();
}

qint64 TDetalheModelo::linhasNoTotal() const
{
    if (m_completo)
        return qint64(m_linhas.size());
    return m_temTotais ? m_linhasNoTotal : -1;
}

int TDetalheModelo::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ordem.size());
}

int TDetalheModelo::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_colunas.size());
}

QString TDetalheModelo::titulo(int coluna) const
{
    const QStringList &t = m_colunas.at(coluna).titulos;
    return t.value(m_idioma - 1, t.value(0));
}

QVariant TDetalheModelo::valor(int linha, int coluna) const
{
    return m_linhas[size_t(m_ordem[size_t(linha)])].value(coluna);
}

QString TDetalheModelo::texto(int linha, int coluna) const
{
    const QVariant v = valor(linha, coluna);
    if (v.isNull())
        return QString();
    if (ehNumero(coluna))
        return core::formatFloat(m_colunas.at(coluna).formato, v.toDouble());
    return core::varToStr(v);
}

double TDetalheModelo::somaDasLinhas(int coluna) const
{
    core::Sum soma;
    for (const QVariantList &linha : m_linhas)
        soma.add(linha.value(coluna).toDouble());
    return soma.value();
}

double TDetalheModelo::total(int coluna) const
{
    if (m_temTotais)
        return m_totais.value(coluna).toDouble();
    return somaDasLinhas(coluna);
}

QString TDetalheModelo::textoTotal(int coluna) const
{
    if (!m_colunas.at(coluna).soma)
        return QString();
    if (!temTotais())
        return QStringLiteral("…");
    return core::formatFloat(m_colunas.at(coluna).formato, total(coluna));
}

QVariant TDetalheModelo::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return texto(index.row(), index.column());
    case ValorRole:
        return valor(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int((ehNumero(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TDetalheModelo::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_colunas.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return titulo(section);
    if (role == Qt::TextAlignmentRole)
        return int((ehNumero(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return QVariant();
}

void TDetalheModelo::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_colunas.size())
        return;
    if (!m_completo && (!m_antesDeOrdenar || !m_antesDeOrdenar() || !m_completo))
        return;
    m_colunaOrdem = column;
    m_sentido = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Stable, so that equal values keep the order they had (the statement's, or the last sort's).
    std::stable_sort(m_ordem.begin(), m_ordem.end(), [&](int a, int b) {
        const QVariant &x = m_linhas[size_t(a)].at(column);
        const QVariant &y = m_linhas[size_t(b)].at(column);
        return order == Qt::AscendingOrder ? menor(x, y) : menor(y, x);
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
