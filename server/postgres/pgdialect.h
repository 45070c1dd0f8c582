// SPDX-License-Identifier: MIT
#pragma once

#include "front/dialect.h"

namespace server::postgres {

// The PostgreSQL dialect of the Oracle front. The shared rewrites leave an Oracle statement
// in a neutral form; this dialect names the ERP's tables as PostgreSQL holds them (schemas
// "KAVRA_VEN" and the like with Oracle's upper-case names quoted, the session's private
// tables in pg_temp), numbers each parameter occurrence "$n" (each takes the type its own
// place asks for), and spells what PostgreSQL
// spells otherwise:
//   - unquoted names become quoted upper-case names, so result columns read as Oracle names
//     them; keywords and function names stay as they are;
//   - Oracle's built-in functions become expressions (NVL is COALESCE, DECODE a CASE) or
//     functions of the schema "ora" that behave as Oracle's (ora.to_number raises ORA-01722);
//   - + - * / are operators of "ora" with Oracle's precedence and types (date arithmetic in
//     days, text read as a number, NUMBER's range; see rewriteOperators); every operand of ||
//     goes through ora.text, which writes numbers and dates as Oracle does, and the
//     concatenation treats Null as '' and gives Null for '' (ORA-01489 beyond 4,000 bytes);
//   - a value given to a VARCHAR2(n) column is measured in bytes (ORA-12899);
//   - ROWNUM's limit is LIMIT with Null for every row (PostgreSQL refuses a negative count);
//   - LIKE gets ESCAPE '' (Oracle has no default escape character) and compares text;
//   - a subquery in FROM gets an alias, an expression in a select list Oracle's column name;
//   - text given to a NUMBER or DATE column is converted with the session's settings;
//   - the tables of an outer join sit beside the table they join, since PostgreSQL binds
//     JOIN tighter than a comma;
//   - type names of DDL and CAST are PostgreSQL's (NUMBER is numeric, DATE timestamp(0)).
class PostgresDialect : public Dialect
{
public:
    const Catalog &catalog() const override;
    tree::Nodes tableName(const QString &schema, const QString &table, const QString &space) const override;
    bool outerJoinBesidePartner() const override { return true; }
    tree::Nodes rowLimit(tree::Nodes count) const override;
    void rewrite(tree::Nodes &nodes) const override;
    QString render(const tree::Nodes &nodes, QStringList &params) const override;

    static const PostgresDialect &instance();
};

// Whether an ERP table is private to each session (a temporary table on PostgreSQL):
// "KAVRA.CLAUSULA_IN" and the like.
bool isSessionTable(const QString &schema, const QString &table);

} // namespace server::postgres
