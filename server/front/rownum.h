// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

#include <functional>

namespace server::tree {

// ROWNUM, Oracle's number of a row among those the WHERE clause passed, before ORDER BY:
//   WHERE ... AND ROWNUM <= n     the query block becomes SELECT * FROM (block LIMIT n), so
//                                 that its rows, sorted or not, are at most n; likewise
//                                 ROWNUM < n, ROWNUM = 1, and ROWNUM > 0 (no limit); ROWNUM = 2
//                                 and ROWNUM > 1 pass no row, as in Oracle
//   a query block that groups     its FROM table is limited instead:
//   (one table in FROM)           FROM (SELECT * FROM t WHERE ... LIMIT n) t
//   ROWNUM in the select list     ROW_NUMBER() OVER (), named ROWNUM
// `rowLimit` gives the clause that keeps at most `count` rows (negative: every row), as the
// dialect writes it (Dialect::rowLimit).
void rewriteRownum(Nodes &nodes, const std::function<Nodes(Nodes count)> &rowLimit);

} // namespace server::tree
