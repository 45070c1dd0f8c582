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
inline constexpr int schemaVersion = 4;

// The role whose rights an ERP session gets after SET ROLE KAVRA_USER: it reads the business
// data (its login's companies' rows only), the administration tables but the role password's
// key, and runs the packages; it writes only the session's own tables.
inline constexpr char applicationRole[] = "KAVRA_USER";
// The role of the ERP's programs that write the business data (orders, invoices, receipts):
// the application role's rights, and every company's rows to read and write. The DBA grants
// it to their logins (GRANT "KAVRA_WRITER" TO "POSTING"); people get KAVRA_USER alone.
inline constexpr char writerRole[] = "KAVRA_WRITER";

// Statements that create the schemas, the shared tables and their indexes in an empty
// database, owned by the administrator who runs them.
QStringList schemaStatements();

// Statements that give the roles their rights: the application role the business tables and
// the administration tables (users, their companies and teams, server parameters, messages)
// to read, the role password's key not at all; the writers the business tables to write;
// and the row-level security that shows the application role only its login's companies.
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
// The primary key's columns of a shared ERP table, in their order; empty for any other table.
QStringList primaryKeyColumns(const QString &schema, const QString &table);

int textColumnSize(const QString &schema, const QString &table, const QString &column);

// Every shared table as "SCHEMA.TABLE", in an order that respects no foreign keys (there are
// none): the demo copy walks it.
QStringList sharedTableNames();

} // namespace server::postgres
