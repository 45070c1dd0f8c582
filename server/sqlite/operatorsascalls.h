// SPDX-License-Identifier: MIT
#pragma once

#include "front/statementtree.h"

namespace server::tree {

// Oracle's arithmetic operators and || become calls of the embedded
// server's SQL functions, which do NUMBER's decimal arithmetic, date arithmetic and Oracle's
// errors where SQLite's operators would work in binary floating point, add a date as a year or
// give a silent NULL:
//
//   a + b + c      ORA_ADD(a, b, c)        a - b    ORA_SUB(a, b)    -x    ORA_NEG(x)
//   a * b          ORA_MUL(a, b)           a / b    ORA_DIV(a, b)
//   a || b || c    ORA_CONCAT(a, b, c)
//   a + b || c     ORA_ARITH('+|', a, b, c)   (mixed operators of one precedence level)
//
// Precedence is Oracle's (see writeOperators). A numeric literal keeps its sign.
void rewriteOperatorsAsCalls(Nodes &nodes);

} // namespace server::tree
