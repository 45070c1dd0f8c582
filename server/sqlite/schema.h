// SPDX-License-Identifier: MIT
#pragma once

#include "front/catalog.h"

#include <QStringList>

struct sqlite3;

namespace server {

// The ERP's schemas as SQLite tables. A table "schema.name" of the ERP is the SQLite table
// "SCHEMA.NAME" (one quoted identifier); tables private to a session live in the connection's
// temp schema under the same name.

// Creates every shared table, index and conversion trigger in an empty database file.
void createSchema(sqlite3 *db);

// Creates the per-connection (temp) tables; run on every new connection.
void createSessionTables(sqlite3 *db);

// Upper-case qualified names ("KAVRA.CLAUSULA_IN") of the tables private to a session.
const QStringList &sessionTableNames();

// The table of the server's parameters, among them the role password's hash.
inline constexpr char serverParameterTable[] = "KAVRA.PARAMETRO_SERVIDOR";

// Whether a shared table (by its SQLite name) is one of the administration tables, which
// only the administrator writes: the users, their companies and sales teams, the server's
// parameters, and the wording of error messages.
bool isAdministrationTable(const char *sqliteName);

// The declared type of a column of a table (by its SQLite name, "KAVRA_FIS.EMPRESA"); Unknown
// for a column the schema does not have.
ColumnType declaredColumnType(const QString &sqliteTable, const QString &column);

// The primary key's columns of a shared table (by its SQLite name), in their order; empty for
// a table the schema does not have.
QStringList declaredPrimaryKey(const QString &sqliteTable);

// Version stored in the file by createSchema; a connection refuses other versions.
inline constexpr int schemaVersion = 2;

} // namespace server
