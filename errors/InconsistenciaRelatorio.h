// SPDX-License-Identifier: MIT
#pragma once

namespace report {
class Label;
class Pipeline;
class Report;
} // namespace report

// The printed list of accounting inconsistencies, "Relação Inconsistências Contabilização":
// A4 portrait, a header on every page with the company and period lines and the column
// headings, one line per inconsistency with the whole description wrapped, and the page
// number at the foot.
namespace InconsistenciaRelatorio {

// The header labels that the window fills in before each print.
struct Componentes
{
    report::Label *empresa = nullptr; // pplbEmpresa
    report::Label *periodo = nullptr; // pplbPeriodo
};

// Lays `relatorio` out over `pipeline`, which must deliver the columns of
// kavra_fis.inconsistencia_contabilizacao.
Componentes montar(report::Report &relatorio, report::Pipeline &pipeline);

} // namespace InconsistenciaRelatorio
