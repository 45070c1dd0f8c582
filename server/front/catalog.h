// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;

namespace server {

struct SessionState;

// What a packaged procedure runs with: the session's connection and state.
struct ProcedureContext
{
    sqlite3 *db;
    SessionState *state;
};
using Procedure = void (*)(ProcedureContext &context, const QVariantList &args);

// A stored object of the ERP's schemas other than a table: functions, procedures and
// pipelined (table) functions, by their Oracle names.
struct CatalogEntry
{
    enum Kind {
        Function,      // a SQL function registered on the connection under `target`
        Macro,         // a scalar function written as an expression template (&1, &2, ...)
        TableFunction, // a pipelined function written as a query template, used in table(...)
        Procedure,     // a packaged procedure, callable from an anonymous block
    };
    const char *name; // upper case, qualified: "KAVRA.PKG_KAVRA.GET_EMPRESA"
    Kind kind;
    int minArgs;
    int maxArgs;
    const char *target = nullptr;          // Function: SQLite name; Macro/TableFunction: template
    server::Procedure procedure = nullptr; // Procedure
    // TableFunction whose rows the front cannot read from `target`: the result columns that
    // hold a column of a table's row found by its primary key from another result column,
    // "COLUMN=SCHEMA.TABLE.TABLE_COLUMN(KEY_COLUMN) ..." (see groupbykeys.h).
    const char *keyedColumns = nullptr;
};

// The entry for a qualified upper-case name, or nullptr.
const CatalogEntry *findCatalogEntry(const QString &qualifiedName);

// The Oracle type a column of the ERP's tables is declared with.
enum class ColumnType { Unknown, Number, Varchar2, Char, Date };

// The type of the column SCHEMA.TABLE.COLUMN (upper case) on the embedded server; Unknown for
// a column or table it does not have.
ColumnType columnType(const QString &schema, const QString &table, const QString &column);

// The columns of the primary key of SCHEMA.TABLE (upper case) on the embedded server, in
// their order; empty for a table it does not have or one without a primary key.
QStringList primaryKeyColumns(const QString &schema, const QString &table);

// Whether an upper-case name is one of the ERP's schemas (KAVRA, KAVRA_VEN, ...).
bool isSchemaName(const QString &name);

// Registers the SQL functions behind the Function entries (package functions).
void registerPackageFunctions(sqlite3 *db, SessionState *state);

} // namespace server
