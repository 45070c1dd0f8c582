// SPDX-License-Identifier: MIT
#pragma once

#include "front/dialect.h"

struct sqlite3;

namespace server {

struct SessionState;

// The embedded server's dialect of the Oracle front (SQLite):
//   - the ERP's table SCHEMA.TABLE is one SQLite table named "SCHEMA.TABLE";
//   - DECODE of a column becomes a CASE, a scalar subquery of several rows raises ORA-01427,
//     and the arithmetic operators become the server's decimal functions (NUMBER is decimal
//     in Oracle, binary in SQLite);
//   - ROWNUM's limit is SQLite's LIMIT, whose negative count means every row (and which
//     keeps a subquery's ORDER BY, where SQLite would drop it);
//   - quoted names keep their letter case (see sqliteIdentifier).
class EmbeddedDialect : public Dialect
{
public:
    const Catalog &catalog() const override;
    tree::Nodes tableName(const QString &schema, const QString &table, const QString &space) const override;
    tree::Nodes rowLimit(tree::Nodes count) const override;
    void rewrite(tree::Nodes &nodes) const override;
    QString render(const tree::Nodes &nodes, QStringList &params) const override;

    static const EmbeddedDialect &instance();
};

// The embedded server's catalogue: the ERP's packages as SQL functions, templates and C++
// procedures (catalog.cpp), the column types of its schema.
const Catalog &embeddedCatalog();

// Registers the SQL functions behind the catalogue's Function entries (package functions).
void registerPackageFunctions(sqlite3 *db, SessionState *state);

namespace tree {

// SQLite matches names without regard to the case of ASCII letters; Oracle matches a quoted
// name exactly ("dummy" is not DUMMY). A quoted name with a lower-case ASCII letter goes to
// SQLite with a private-use mark after each such letter, so that it matches only itself;
// oracleIdentifier takes the marks out of what SQLite hands back (result column names, error
// messages).
QString sqliteIdentifier(const QString &quotedName);
QString oracleIdentifier(QString sqliteText);

} // namespace tree

} // namespace server
