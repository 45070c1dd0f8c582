// SPDX-License-Identifier: MIT
#pragma once

#include "DetalheModelo.h"
#include "U_Detalhe.h"

#include "db/query.h"

#include <QVariant>

#include <optional>
#include <vector>

namespace report {
struct PageLink;
}

namespace ven111 {

struct RelatorioLayout;

// The keys of one figure of report VEN111 for its drill-down statements: the team (its code,
// as ID_EQUIPE_VENDA gives it), the agent's code, the rate and the price table's number; a
// null key stands for every value of its level.
struct ChavesDetalhe
{
    QVariant equipe;
    QVariant representante;
    QVariant aliquota;
    QVariant tabela;
    QString descricao; // what the figure is, in the active language
};

// The keys of what `figura` was printed for, when it is a figure of the report as `layout`
// lays it out: a line of the listing, an agent's or a team's subtotal, a price table of the
// summary or the grand total. Nothing for the rest (the page header, the summary's titles).
std::optional<ChavesDetalhe> chavesDaFigura(const report::PageLink &figura, const RelatorioLayout &layout);

// Sets the drill-down statements on `faturado` and `recebido` with the parameters `relatorio`
// ran with (the same session, and so the same IN-clause list) and the figure's keys, and
// opens them, both in one read-only snapshot. Server failures pass on as db::DatabaseError.
void abreDetalhe(db::Query &faturado, db::Query &recebido, db::Query &relatorio, const ChavesDetalhe &chaves);

// The queries of the "Detalhe" window of one figure: both drill-down statements, their
// totals statements and their first rows' statements, with the parameters `relatorio` ran with and the
// figure's keys, none opened: the window reads them, the first rows at once and the rest while it is in use.
struct ConsultasDetalhe
{
    db::Query faturado;
    db::Query recebido;
    db::Query totaisFaturado;
    db::Query totaisRecebido;
    db::Query primeirasFaturado;
    db::Query primeirasRecebido;

    ConsultasDetalhe(db::Query &relatorio, const ChavesDetalhe &chaves);
    // The window's lists: the invoice items, then the current-account entries.
    std::vector<TDetalheSecao> secoes();
};

// The columns the "Detalhe" window shows of each statement, in its languages.
const QList<TDetalheColuna> &colunasFaturado();
const QList<TDetalheColuna> &colunasRecebido();
// The lists' captions.
QStringList tituloFaturado();
QStringList tituloRecebido();

} // namespace ven111
