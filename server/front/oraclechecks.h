// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

namespace server::tree {

// Refuses, with Oracle's code, what Oracle refuses by the text alone and SQLite would run:
//   ORA-00923  a SELECT without FROM
//   ORA-00936  a SELECT list without an expression, or with an empty item
//   ORA-00937  a column beside an aggregate in a query without GROUP BY
//   ORA-01790  set-operator branches whose columns differ in type by their text
//   ORA-00932  CASE results of different types ("expected NUMBER got CHAR")
//   ORA-00911  a ";" that starts a second statement, "%" or "@" as an operator
//   ORA-01704  a string literal over 4,000 bytes
//   ORA-01426  a numeric literal of 1E126 or more
//   ORA-00920  a condition that is a value: "WHERE 1", "CASE WHEN flag THEN", "NOT 1"
// The statement is the caller's, after names are resolved and before other rewrites.
void checkOracleRules(const Nodes &nodes);

// The select-list items of the query block whose SELECT is at `select` (DISTINCT and aliases
// left out), and the index of its FROM (nodes.size() when it has none).
struct SelectList
{
    std::vector<Nodes> items;
    std::size_t from = 0;
    std::size_t end = 0; // the block's end: a set operator or the end of the level
};
SelectList selectList(const Nodes &nodes, std::size_t select);

// The expression of a select-list item without its alias.
Nodes withoutAlias(Nodes item);

// Whether a name is one of Oracle's aggregate functions (COUNT, SUM, ...).
bool isAggregateName(const QString &name);

// Whether the call at i (a name followed by its arguments) is an aggregate rather than an
// analytic function (no OVER after it).
bool isAggregateCall(const Nodes &nodes, std::size_t i);

} // namespace server::tree
