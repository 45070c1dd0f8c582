// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"

#include <QString>

struct sqlite3;

namespace server::databasefile {

// What the server finds out about a database file before and while it opens a session on it,
// so that each reason a file cannot be used gets its own Oracle-coded error saying what to do:
//   ORA-12154  no such file
//   ORA-27047  the file is empty or shorter than its own header says (cut short)
//   ORA-27048  the file is not a SQLite database at all
//   ORA-00201  a database of another schema version, or not an ERP database
//   ORA-16000  the file (or its folder) cannot be written by this user
//   ORA-00054  another program is writing and did not finish within the lock wait
//   ORA-04021  another program keeps the database locked for itself
//   ORA-01578  the file is damaged (the integrity check found a fault)

// Reads the file's header and raises ORA-27047 or ORA-27048 when the bytes on disk cannot be
// a whole database. Nothing is opened through SQLite and nothing is written.
void checkShape(const QString &file);

// Whether the last program that had the file open closed it: false when a write-ahead log
// with frames is left beside the file and no session, in this process or another, has the
// database open (the log of a program that died: killed, or the machine lost power). Where
// the system does not say which files are locked, every file counts as closed cleanly.
bool closedCleanly(const QString &file);

// The first fault the integrity check finds, or an empty text when there is none. The quick
// form checks every page and b-tree on its own; `thorough` also reads every index against
// its table.
QString integrityFault(sqlite3 *db, bool thorough);

// The error for a file the integrity check refused, with how to restore it.
db::DatabaseError damagedError(const QString &file, const QString &fault);

// The error for a failed open or first read of a file (SQLite's extended result code `rc`).
db::DatabaseError openError(const QString &file, int rc, const QString &sqliteMessage);

// The error for a file SQLite could open only for reading.
db::DatabaseError readOnlyError(const QString &file);

// The error for a file whose schema version is `version`.
db::DatabaseError versionError(const QString &file, int version, int expected);

// How long a session waits for another program's lock before it gives up, in milliseconds.
// Tests shorten it; sessions opened afterwards use the new value.
int lockWaitMilliseconds();
void setLockWaitMilliseconds(int milliseconds);

} // namespace server::databasefile
