// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

namespace server::tree {

// The Oracle type of an expression as far as its text shows it: literals, conversions and the
// functions whose result type is fixed. Columns and binds are Unknown; NULL fits any type.
enum class SqlType { Unknown, Null, Number, Text, Date };

SqlType staticType(const Nodes &expression);

// Where the CASE result that starts at `from` (just after its THEN or ELSE) ends in `e`: at the
// next WHEN, ELSE or END of the same CASE, else at `end`; nested CASEs are passed over.
std::size_t caseResultEnd(const Nodes &e, std::size_t from, std::size_t end);

// Oracle's name of a type in ORA-00932 ("NUMBER", "CHAR", "DATE").
const char *oracleTypeName(SqlType type);

// Whether a string literal reads as a number the way implicit conversion reads it (either
// decimal character, a sign, an exponent, blanks around).
bool isNumericText(const QString &text);

} // namespace server::tree
