// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

namespace server::tree {

// SQLite names an unaliased result column after the text of its expression, and the rewrites
// change that text (a + b becomes ORA_ADD(a, b), NVL becomes COALESCE). The headings are taken
// from the statement before it is rewritten, and the columns whose text changed get them back
// as aliases, so that a caller reading the column "A + B" by name still finds it.
struct ColumnHeadings
{
    // Per item of the first select list: its text; empty when aliased.
    std::vector<QString> texts;
};

ColumnHeadings columnHeadings(const Nodes &statement);
void keepColumnHeadings(Nodes &statement, const ColumnHeadings &headings);

} // namespace server::tree
