// SPDX-License-Identifier: MIT
#pragma once

struct sqlite3;

namespace server {

struct SessionState;

// Registers the Oracle SQL functions of the front on one connection, from one static table.
// `state` must outlive the connection; functions that depend on the session read it.
void registerOracleFunctions(sqlite3 *db, SessionState *state);

} // namespace server
