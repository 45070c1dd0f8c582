// SPDX-License-Identifier: MIT
#pragma once

#include "front/statementtree.h"

namespace server::postgres {

// Oracle's arithmetic and || on PostgreSQL, with Oracle's precedence: unary signs first, then
// * and /, then binary +, - and || on one level, each level from the left.
//
//   a + b - c      a OPERATOR(ora.+) b OPERATOR(ora.-) c
//   a * b / c      a OPERATOR(ora.*) b OPERATOR(ora./) c
//   a + b * c      a OPERATOR(ora.+) (b OPERATOR(ora.*) c)
//   a || b || c    ora.concat(ora.text(a), ora.text(b), ora.text(c))
//   'a' || 1 + 2   ora.concat('a', ora.text(1)) OPERATOR(ora.+) 2   (ORA-01722, as in Oracle)
//   - - - x        - x   (signs folded: a long run of them is no deeper than one)
//
// The operators of the schema "ora" (see arithmeticStatements) add days to dates, give the
// days between two dates as a number, never divide integers as integers, convert text to a
// number as Oracle does and keep NUMBER's range. PostgreSQL gives every OPERATOR(...) one
// precedence, hence the parentheses around a product that is a sum's right operand. A run of
// more operators than the embedded server takes is ORA-03095 here too.
void rewriteOperators(tree::Nodes &nodes);

} // namespace server::postgres
