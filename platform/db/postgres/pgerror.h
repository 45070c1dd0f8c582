// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"

#include <QString>

struct pg_conn;
struct pg_result;

namespace db::postgres {

// What PostgreSQL said about a failure, as its error fields give it.
struct ServerError
{
    QString sqlState; // five characters ("42P01"); empty when the failure never reached a server
    QString message;  // the primary message, one line
    QString schema, table, column, constraint;
    int position = 0;  // where in the statement the failure is, counted in characters from 1
    QString statement; // the statement's text, when known
};

// The one table from PostgreSQL's SQLSTATE to Oracle's codes, so that a failure reads the same
// whatever server the module runs on ("22P02" becomes "ORA-01722: invalid number"). A message
// that already starts with an Oracle code (raised so by one of the ERP's server functions) keeps
// it. A state the table does not know becomes ORA-00600 with PostgreSQL's own words, as the
// embedded server reports its internal failures.
DatabaseError oracleError(const ServerError &error);

// The Oracle code a SQLSTATE maps to, 0 when the table has none.
int oracleCodeFor(const QString &sqlState);

// The error of a failed statement; the connection is asked too, since a result may report a
// connection that has just been lost (ORA-03113).
ServerError serverError(const pg_result *result, const pg_conn *conn);

// Why a connection could not be opened: wrong user or password (ORA-01017), no database of that
// name (ORA-12154), no server listening (ORA-12541), ...
DatabaseError connectError(const pg_conn *conn);

// A statement on a connection that was lost before (ORA-03114).
DatabaseError notConnectedError();

} // namespace db::postgres
