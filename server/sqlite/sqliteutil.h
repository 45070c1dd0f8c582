// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace server::sqliteutil {

// Runs SQLite statements that take no parameters; a failure raises db::DatabaseError with the
// Oracle-style code that the error mapping gives it.
void exec(sqlite3 *db, const char *sql);
void exec(sqlite3 *db, const QString &sql);

// Every value of every row, row after row, as text (Null as the empty text).
QStringList queryStrings(sqlite3 *db, const QString &sql);

} // namespace server::sqliteutil
