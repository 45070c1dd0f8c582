// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The statements behind the report window's filters: the two lookups and the agent check.
namespace ven111 {

// The sales teams of which the database user is a member: "Código", "Descricao".
QString equipesLookupSql();

// The agents the user may see through his teams: "Código", "Nome Fantasia", "Razão Social".
// With `soEquipesDigitadas` only the agents of the teams written under IN-clause key 10.
QString agentesLookupSql(bool soEquipesDigitadas);

// Orders of one agent in one company that the user may see, newest first: "Agente",
// "Descrição", "Romaneio", "Pedido". Numeric parameters CODIGO_REPRESENTANTE and
// CODIGO_EMPRESA.
QString agenteCheckSql();

} // namespace ven111
