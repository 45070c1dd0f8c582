// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"
#include "demo/demodata.h"

#include <QString>

#include <memory>

namespace erpdb {

// What erpdb does to a database, whichever backend holds it: a database file of the embedded
// server, or a PostgreSQL database named by a libpq URI (postgresql://...). The URI's user is
// the administrator; --user NAME wins over it for a session.

// Creates the database with the ERP's schema (on PostgreSQL, the database itself when the
// server has none of that name), and with the demo data when `demo` is set.
// Returns what the demo wrote (all zero without it).
server::DemoSummary createDatabase(const QString &database, bool demo, const server::DemoOptions &options);

// A session of the ERP's user `user`: on PostgreSQL the login role `user` (made first when the
// server has none, as the embedded server accepts any name) with the application role
// enabled, its password from ERP_ROLE_PASSWORD. An empty `user` gives the administrator's
// session: on a file the user ERPDB, on PostgreSQL the URI's user without the role.
std::unique_ptr<db::Connection> openSession(const QString &database, const QString &user);

// Makes the login role of an ERP user on PostgreSQL when the server has none; nothing on a
// file, where users need no login.
void ensureLogin(const QString &database, const QString &user);

// Stores the role password's salted hash (empty: removes it).
void setRolePassword(const QString &database, const QString &password);

} // namespace erpdb
