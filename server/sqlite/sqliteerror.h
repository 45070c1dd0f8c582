// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"
#include "front/oraerror.h"

struct sqlite3;

namespace server {

// The one place where SQLite's failures become Oracle's: "no such table" turns into
// ORA-00942, a UNIQUE violation into ORA-00001, and so on. A message that already carries an
// Oracle code ("ORA-01722: invalid number", raised by the SQL functions) keeps it.
db::DatabaseError sqliteError(sqlite3 *db, int resultCode);
db::DatabaseError sqliteError(const QString &sqliteMessage);

} // namespace server
