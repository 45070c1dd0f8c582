// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

struct sqlite3;

namespace server {

// Who a session is. An ordinary session (any user of the ERP) reads and writes the ERP's
// business data and its own session tables. The administration tables (users, their
// companies and sales teams, the server's parameters with the role password's hash, the
// wording of error messages) and every change to the schema belong to the administrator:
// erpdb, and the sessions it opens with --admin. The rules hold for what arrives through a
// session; whoever can read the database file can read all of it.
enum class SessionAccess { User, Administrator };

namespace accessrules {

// The rules one session's statements are checked against while SQLite prepares them (never
// while they run: the rules cost nothing per row). The session owns them for as long as its
// connection lives.
struct Rules
{
    SessionAccess access = SessionAccess::User;
    // Above zero while the statements are the server's own (it reads the role password's
    // hash to check SET ROLE, the schema to start a snapshot): they pass every rule.
    int serverWork = 0;
    // In a read-only snapshot: nothing may write the shared tables.
    bool readOnly = false;
    // Upper-case names of the functions a statement may call: the server's own and the SQLite
    // built-ins the Oracle front relies on (see allowedFunctions()).
    QSet<QByteArray> functions;
    // Why the statement last prepared was refused, when a rule with an Oracle code of its own
    // refused it (an unknown function, a write in a read-only snapshot); 0 otherwise.
    int refusedCode = 0;
    QString refusedText;
};

// The functions statements may call on `db`: every function the server registered on it
// (read back from SQLite's own list, so that a function added to any family's table counts
// at once) and the SQLite built-ins of builtinsTheFrontUses(). Anything else, SQLite's own
// functions among them, is an unknown name to Oracle: ORA-00904.
QSet<QByteArray> allowedFunctions(sqlite3 *db);

// SQLite built-ins that reach SQLite on purpose: those the front's translation writes itself
// (COALESCE for NVL, TYPEOF for DECODE as a CASE, ROW_NUMBER for ROWNUM) and the Oracle
// functions, aggregates and analytic functions that SQLite evaluates as Oracle does.
const QSet<QByteArray> &builtinsTheFrontUses();

// Installs the rules on a session's connection, once the server has set the session up.
// Statements that break them fail to prepare: ORA-01031 (insufficient privileges) for DDL, a
// write to an administration table or any read of the server parameters, and ORA-00904 for
// a function outside `rules.functions`, in an ordinary session; ORA-01456 for a write to a
// shared table in a read-only snapshot, in any session. `rules` must outlive the connection.
void install(sqlite3 *db, Rules *rules);

} // namespace accessrules
} // namespace server
