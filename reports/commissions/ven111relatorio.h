// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace report {
class Band;
class Image;
class Label;
class Pipeline;
class Report;
class SumCalc;
class Variable;
} // namespace report

namespace ven111 {

// The printed layout of report VEN111: an A4 landscape listing of the detail rows grouped by
// sales team and agent, with subtotals, then a summary by price table with the grand total
// and the overall commission rate. Built in code, once per report window; the window's
// handlers fill in the parts below at print time.
struct RelatorioLayout
{
    report::Band *ppHeaderBand1 = nullptr;
    report::Band *ppDetailBand1 = nullptr;
    report::Band *ppGroupFooterBand2 = nullptr; // the agent's subtotal
    report::Band *ppGroupFooterBand1 = nullptr; // the team's subtotal
    report::Band *ppDetailBand2 = nullptr;      // a price table of the summary, in the child report
    report::Band *ppSummaryBand2 = nullptr;     // the summary's total, in the child report
    report::Image *ppImage1 = nullptr;          // the company logo
    report::Label *ppEmpresaRelatorio = nullptr;
    report::Label *ppAgenteRelatorio = nullptr;
    report::Label *ppEmpresaPeriodoRelatorio = nullptr;
    report::Label *ppEquipes = nullptr;
    report::Label *ppUsuario = nullptr; // who ran the report, in the page footer
    report::SumCalc *ppDBCalcTotalRecebido = nullptr;
    report::SumCalc *ppDBCalcTotalComissao = nullptr;
    report::Variable *ppVariableAliquotaComissaoGeral = nullptr;
};

// Lays report VEN111 out on `report`, reading its detail from `relatorio` and its summary
// from `resumo` (pipelines the caller owns and keeps alive as long as the report).
RelatorioLayout buildRelatorio(report::Report &report, report::Pipeline &relatorio, report::Pipeline &resumo);

// The overall commission rate of the grand total as printed: commission over received times
// 100, 0 when nothing was received, rounded to two places with halves away from zero and
// written "#,##0.00" with the locale's separators.
QString aliquotaComissaoGeral(double totalComissao, double totalRecebido);

} // namespace ven111
