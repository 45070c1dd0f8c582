// SPDX-License-Identifier: MIT
#pragma once

#include "front/statementtree.h"

namespace server::postgres {

// Oracle's || on PostgreSQL: "a || b || c" becomes ora.concat(ora.text(a), ora.text(b),
// ora.text(c)), which treats Null as '' and gives Null for '', with numbers and dates written
// as Oracle writes them. An operand is a chain of primaries joined by + - * /, which bind at
// least as tightly as || in Oracle.
void rewriteConcatenation(tree::Nodes &nodes);

// Oracle's division never truncates: 7 / 2 is 3.5, where PostgreSQL divides two integer
// literals as integers; "a / b" becomes "a * 1.0 / b".
void rewriteDivision(tree::Nodes &nodes);

} // namespace server::postgres
