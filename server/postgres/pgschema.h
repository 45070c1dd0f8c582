// SPDX-License-Identifier: MIT
#pragma once

#include "front/catalog.h"

#include <QString>
#include <QStringList>

namespace server::postgres {

// The ERP's schemas on PostgreSQL: one schema per Oracle schema ("KAVRA_VEN"), tables and
// columns under Oracle's upper-case names, NUMBER as numeric, DATE as timestamp(0). The
// tables private to a session live in the session's settings (pgsessionstate.h).

// Version of the schema that createDatabase writes; a connection refuses other versions.
inline constexpr int schemaVersion = 3;

// The role whose rights an ERP session gets after SET ROLE KAVRA_USER.
inline constexpr char applicationRole[] = "KAVRA_USER";

// Statements that create the schemas, the shared tables and their indexes in an empty
// database, owned by the administrator who runs them.
QStringList schemaStatements();

// Statements that give the application role its rights: the business tables to read and
// write, the administration tables (users, their companies and teams, server parameters,
// messages) to read, the role password's hash not at all.
QStringList grantStatements();

// The schema of a table private to the session ("KAVRA" for "CLAUSULA_IN"), empty for any
// other table.
QString sessionTableSchema(const QString &table);

// The type of a column of an ERP table, for converting what is given to it.
enum class ColumnKind { Unknown, Number, Date, Text };
ColumnKind columnKind(const QString &schema, const QString &table, const QString &column);

// The size of a text column of an ERP table (VARCHAR2(n) and CHAR(n) hold n bytes, as in
// Oracle); 0 for any other column.
// The column's type as Oracle declares it (CHAR for char(n)).
ColumnType declaredColumnType(const QString &schema, const QString &table, const QString &column);
int textColumnSize(const QString &schema, const QString &table, const QString &column);

// Every shared table as "SCHEMA.TABLE", in an order that respects no foreign keys (there are
// none): the demo copy walks it.
QStringList sharedTableNames();

} // namespace server::postgres
