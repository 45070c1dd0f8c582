// SPDX-License-Identifier: MIT
#pragma once

struct sqlite3;

namespace server {

// Who a session is. An ordinary session (any user of the ERP) reads and writes the ERP's
// business data and its own session tables. The administration tables (users, their
// companies and teams, the server's parameters with the role password's hash) and every
// change to the schema belong to the administrator: erpdb, and the sessions it opens with
// --admin. The rules hold for what arrives through a session; whoever can read the database
// file can read all of it.
enum class SessionAccess { User, Administrator };

namespace accessrules {

// Installs the rules of an ordinary session on its connection, once the server has set the
// session up. Statements that break them fail to prepare with ORA-01031 (insufficient
// privileges): DDL, writes to the administration tables, any read of the server parameters.
// `serverWork` points at a counter the session keeps: while it is above zero the statements
// are the server's own (it reads the role password's hash to check SET ROLE) and pass.
void install(sqlite3 *db, const int *serverWork);

} // namespace accessrules
} // namespace server
