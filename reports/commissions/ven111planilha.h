// SPDX-License-Identifier: MIT
#pragma once

#include "export/workbooklayout.h"

#include "core/wholefile.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace db {
class Query;
}

namespace ven111 {

// What the workbook's header block says, as the printed header says it.
struct CabecalhoPlanilha
{
    QString empresa;
    QString agente;
    QString periodo;
    QString equipes;
    QString usuario;
    QDateTime emissao; // when the report was asked for
};

// Report VEN111 as a workbook a controller can work with.
//
// Sheet "VEN111": the header block, then a heading row with filter buttons, frozen in view,
// and one row per detail line with its team and agent on every row; numbers are numbers with
// the report's formats (quantities 3 places, weights and values 2, the rate as a percentage).
// After each agent's lines a subtotal row and after each team's a team subtotal, their sums
// SUBTOTAL(9, ...) formulas over the rows above them, so that a filter recomputes them; the
// rows are grouped in outline levels (details 3, agent subtotals 2, team subtotals 1), then the
// grand total. Sheet "Resumo": the summary by price table with its total and the overall
// commission rate as a formula over the total's cells. Every formula carries its value, the
// figure the printed report shows, summed as the report sums.
//
// Rows go out in order as the detail query is walked (XlsxFile's constant memory), so memory
// does not grow with the report. Both queries are walked from their first row and left at
// their end.
class Planilha : public exporting::WorkbookLayout
{
public:
    // `relatorio` and `resumo` are the report's detail and summary queries, open; the header
    // comes from `cabecalho` when the workbook is written.
    Planilha(db::Query &relatorio, db::Query &resumo, std::function<CabecalhoPlanilha()> cabecalho);

    void writeWorkbook(const QString &path) override;
    // Writes the workbook into the existing file `arquivo` without replacing it: a private
    // file that the host's batch holds locked keeps its name, mode and lock (writeWorkbook()
    // would put a new, unlocked file under that name, which another run's clean-up of
    // abandoned files may then remove). Raises core::Error (exporting::ExportError).
    void writeInPlace(const QString &arquivo);

    // In place (core::WholeFile::Mode::InPlace) as writeInPlace(), otherwise replacing `path`.
    static void write(db::Query &relatorio, db::Query &resumo, const CabecalhoPlanilha &cabecalho,
                      const QString &path, core::WholeFile::Mode modo = core::WholeFile::Mode::Replace);

    // Where the sheet "VEN111" puts things, 0-based, for callers and tests.
    static constexpr int linhaCabecalhoColunas = 5; // the heading row
    static constexpr int primeiraLinhaDetalhe = 6;
    static constexpr int colunas = 12;

private:
    db::Query &m_relatorio;
    db::Query &m_resumo;
    std::function<CabecalhoPlanilha()> m_cabecalho;
};

} // namespace ven111
