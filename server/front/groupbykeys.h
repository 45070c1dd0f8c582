// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

#include <QString>

#include <vector>

namespace server {

class Dialect;
struct CatalogEntry;

// A column of a query that holds, in every row, one column of the row of a table found by
// its primary key from another column of the same row: "NOME_REPRESENTANTE is
// KAVRA_FIN.REPRESENTANTE.RAZAO_SOCIAL of the row whose key is CODIGO_REPRESENTANTE".
struct KeyedColumn
{
    QString column;      // the query's column
    QString table;       // SCHEMA.TABLE, upper case
    QString tableColumn; // the table's column
    QString key;         // the query's column equal to the table's one-column primary key

    friend bool operator==(const KeyedColumn &, const KeyedColumn &) = default;
};

// The grouping of a query over a derived table, where some grouped columns are proven to be
// keyed columns of other grouped columns (a name reached through the primary key of its
// table), groups on the other columns alone and joins the names after, on far fewer rows:
//
//   select x.k, x.name, sum(x.v) v from (...) x group by x.k, x.name
//   -> select g.k1 k, n1.name_column name, g.a1 v
//        from (select x.k k1, sum(x.v) a1 from (...) x group by x.k) g, schema.table n1
//       where n1.primary_key = g.k1
//
// The proof is built from the catalogue's primary keys and covers only the shapes it can
// see through: each branch of the derived table's UNION [ALL] selects the name as a plain
// column of a table joined by inner join (comma list or JOIN ... ON) on an equality of its
// one-column primary key with the branch's key column; derived tables and the templates of
// pipelined functions are followed, and a function the front cannot see into counts only
// with the dependencies its catalogue entry declares. Any other statement (DISTINCT, HAVING,
// ROLLUP, an ORDER BY or analytic function in the grouping block, an expression over a
// name, an outer join of the name's table, a join on a column that is not the whole primary
// key) is left as it is.
void rewriteGroupByOnKeys(tree::Nodes &nodes, const Dialect &dialect);

// Whether the translator applies rewriteGroupByOnKeys (it does unless told otherwise), for
// the benchmarks and tests that compare the figures with and without it. A session keeps the
// statements it has translated: the switch counts for sessions opened after it.
void setGroupByOnKeys(bool enabled);
bool groupByOnKeys();

// The keyed columns the front proves for the rows of a pipelined function from its template
// (`target` of a TableFunction entry), each column tried against every other.
std::vector<KeyedColumn> provenKeyedColumns(const CatalogEntry &entry, const Dialect &dialect);

// The keyed columns a catalogue entry declares in `keyedColumns`
// ("COLUMN=SCHEMA.TABLE.TABLE_COLUMN(KEY) ..."), for a function the front cannot see into.
std::vector<KeyedColumn> declaredKeyedColumns(const CatalogEntry &entry);

} // namespace server
