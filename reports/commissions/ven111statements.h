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

// The FROM and WHERE of the detail's invoiced branch: its tables, joins, the user's teams and
// their visibility rule, and the report's parameters. The detail and the invoiced drill-down
// both take them from here, so that the drill-down lists exactly the rows the report summed.
const QStringList &faturadoFromWhere();

// The summary's select list over the detail statement as "z": the price table, the sums of the
// detail's figures and the table's overall commission rate, ungrouped; the summary and the
// batch's summary of every part add what follows.
const QStringList &resumoColunasSql();

// The summary by price table: the detail statement wrapped and summed, with the table's
// overall commission rate; same parameters.
const QStringList &qResumoSql();

// What makes up one figure of the report, for its drill-down: the invoice items
// (drill-invoiced, value column VALOR_FATURADO) and the current-account entries
// (drill-received, VALOR_RECEBIDO and VALOR_COMISSAO) that the report summed for it. The
// report's parameters, plus the figure's keys drill_equipe (the team, as the report's
// ID_EQUIPE_VENDA gives it), drill_representante (the agent's code), drill_aliquota (the
// rate) and drill_tabela (the price table's number); a NULL key stands for every value.
const QStringList &drillFaturadoSql();
const QStringList &drillRecebidoSql();
// The totals of those rows, in one row: LINHAS (how many) and the sum of each value column
// under the column's name (drill-invoiced-totals: QUANTIDADE_FATURADO, PESO_FATURADO,
// VALOR_FATURADO; drill-received-totals: QUANTIDADE_RECEBIDO, PESO_RECEBIDO, VALOR_RECEBIDO,
// VALOR_COMISSAO), over the same statement, with the same parameters.
const QStringList &drillFaturadoTotaisSql();
const QStringList &drillRecebidoTotaisSql();
// Their first rows, in order: the rows of the orders among the period's first thousand
// (drill-invoiced-first, drill-received-first), which begin the lists whatever the figure; on a
// large database a small part of the period, and so read long before the whole list.
const QStringList &drillFaturadoPrimeirasSql();
const QStringList &drillRecebidoPrimeirasSql();

} // namespace ven111
