// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

namespace server::tree {

// SQLite dialect only. Oracle's arithmetic operators and || become calls of the embedded
// server's SQL functions, which do NUMBER's decimal arithmetic, date arithmetic and Oracle's
// errors where SQLite's operators would work in binary floating point, add a date as a year or
// give a silent NULL:
//
//   a + b + c      ORA_ADD(a, b, c)        a - b    ORA_SUB(a, b)    -x    ORA_NEG(x)
//   a * b          ORA_MUL(a, b)           a / b    ORA_DIV(a, b)
//   a || b || c    ORA_CONCAT(a, b, c)
//   a + b || c     ORA_ARITH('+|', a, b, c)   (mixed operators of one precedence level)
//
// Precedence is Oracle's: unary + and - first, then * and /, then binary +, - and || on one
// level, each level from the left ('a' || 1 + 2 is ('a' || 1) + 2). A numeric literal keeps
// its sign. The rewrite is linear in the length of the text.
void rewriteOperatorsAsCalls(Nodes &nodes);

// The longest run of operators of one precedence level the rewrite takes: it nests calls of at
// most 100 arguments, at most maxDepth deep. A longer run is ORA-03095; another backend's
// dialect refuses the same runs, so that both answer the same texts.
inline constexpr std::size_t maxArgumentsPerCall = 100;
inline constexpr std::size_t maxOperatorRun = (maxArgumentsPerCall - 1) * std::size_t(maxDepth);

} // namespace server::tree
