// SPDX-License-Identifier: MIT
#pragma once

#include "front/statementtree.h"

namespace server::tree {

// A scalar subquery that returns several rows is ORA-01427 in Oracle;
// SQLite takes the first row. Every subquery that stands where a value stands has its value
// wrapped in the server's ORA_SINGLE_ROW aggregate, which raises the error at a second row:
//   (SELECT x FROM t WHERE ...)        (SELECT ORA_SINGLE_ROW(x) FROM t WHERE ...)
//   (SELECT ... GROUP BY / DISTINCT / UNION / LIMIT ...)
//                                      (WITH "ORA$ROWS"(V) AS (SELECT ...)
//                                       SELECT ORA_SINGLE_ROW(V) FROM "ORA$ROWS")
// A subquery of aggregates without GROUP BY has one row and stays as it is.
void rewriteScalarSubqueries(Nodes &nodes);

} // namespace server::tree
