// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

namespace server::tree {

// Oracle functions whose call the backend takes in another form:
//   NVL(a, b)   COALESCE(a, b), which SQLite evaluates without a call, unless b is text that
//               is not a number: then the server's NVL converts as Oracle does (ORA-01722
//               when a is a number, already here when a is one by its text).
//   DECODE(key, s1, r1, ..., d)
//               (CASE WHEN key IS s1 THEN r1 ... ELSE d END) for a column or bind key when
//               that cannot differ from Oracle's conversions (see rewriteDecode).
//   TRIM(LEADING | TRAILING | BOTH c FROM s)
//               ORA_TRIM(s, c, 'L' | 'T' | 'B'); ORA-30001 here for a literal c that is not
//               one character.
//   CAST(x AS NUMBER(p, s) | INTEGER | DATE | VARCHAR2(n) | CHAR(n))
//               ORA_CAST_NUMBER(x, p, s), TO_DATE(x), ORA_CAST_TEXT(x, n, blank-padded): text
//               that is not a number is ORA-01722, never SQLite's 0.
void rewriteFunctionCalls(Nodes &nodes);

} // namespace server::tree
