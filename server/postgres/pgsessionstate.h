// SPDX-License-Identifier: MIT
#pragma once

#include "front/statementtree.h"

#include <QString>
#include <QStringList>

namespace server::postgres {

// The tables private to a session (KAVRA.KAVRA_SESSION, KAVRA.CLAUSULA_IN,
// KAVRA_FIS.INCONSISTENCIA_CONTABILIZACAO) live in the session itself: each is a setting of
// the session ("kavra.clausula_in") holding its rows as a JSON array. Nothing is written to
// the database, so the same statements run on a primary and on a hot standby, and a rolled
// back transaction or savepoint takes its changes back, as it would a table's.
//
// A query reads the rows through a function of the table's name (ora."CLAUSULA_IN"(), of the
// row type ora."CLAUSULA_IN_ROW", so the columns keep their declared sizes); INSERT, UPDATE
// and DELETE become a SELECT that computes the new rows and hands them to
// ora."CLAUSULA_IN.GRAVA"(rows, count), which checks them against the columns' types and
// stores them. That SELECT answers one column, sessionRowsColumn, with the rows affected.

struct SessionTableDefinition
{
    const char *table;   // "CLAUSULA_IN"
    const char *columns; // "CHAVE" numeric, ...
};

// The session tables and their columns, as PostgreSQL declares them.
const std::vector<SessionTableDefinition> &sessionTableDefinitions();

// The database objects behind the session tables: row types, read and store functions.
QStringList sessionStateStatements();

// The name of the one column a statement that changes a session table answers: the number
// of rows it changed.
inline constexpr char sessionRowsColumn[] = "ora_session_rows";

// Turns a rendered-to-be PostgreSQL statement that names pg_temp."TABLE" (as the dialect
// names a session table) into one on the session's own state: INSERT, UPDATE and DELETE of
// such a table into a SELECT that stores the new rows, and every read of it into the read
// function.
void rewriteSessionTables(tree::Nodes &nodes);

} // namespace server::postgres
