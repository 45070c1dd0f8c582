// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// The statements of report VEN111, line by line as the report form sets them.
namespace ven111 {

// Companies the user may see, for the company combo box.
const QStringList &qEmpresaSql();

// The report's detail: one row per sales team, agent, commission rate and price table, with
// invoiced and received amounts. Parameters: codigo_empresa, codigo_representante,
// data_inicial, data_final, filtrar_equipe.
const QStringList &qRelatorioSql();

// The summary by price table: the detail statement wrapped and summed, with the table's
// overall commission rate; same parameters.
const QStringList &qResumoSql();

} // namespace ven111
