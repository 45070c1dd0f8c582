// SPDX-License-Identifier: MIT
#pragma once

#include "catalog.h"
#include "statementtree.h"

#include <functional>

namespace server::tree {

// The type of a column of the ERP's tables, by upper-case schema, table and column names.
using ColumnTypes =
    std::function<ColumnType(const QString &schema, const QString &table, const QString &column)>;

// Oracle's implicit conversions where the types of both sides show in the statement (columns
// of the ERP's tables, through subqueries and aliases; literals; functions of a known type),
// written out as the explicit calls Oracle makes, so that every backend compares what Oracle
// compares:
//   - text (a literal, a bind value, a text expression) compared with a DATE is TO_DATE(text),
//     read with the session's date format; compared with a NUMBER it is TO_NUMBER(text)
//     (ORA-01722 when it is no number), a text column beside a number included;
//   - a DATE or a NUMBER in LIKE, in || (DATE only: numbers are written out already) and as
//     the text argument of a text function is TO_CHAR(value), in the session's format;
//   - a DATE compared with a NUMBER is ORA-00932;
//   - a CHAR column or a literal compared with a literal ending in blanks compares
//     blank-padded: the literal's trailing blanks do not count.
// Runs on the statement as written, before names are resolved.
void applyImplicitConversions(Nodes &nodes, const ColumnTypes &columnTypes);

} // namespace server::tree
