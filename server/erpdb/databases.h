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

// Creates the database with the ERP's schema (on PostgreSQL the database itself first, when
// the server has none of that name), and with the demo data when `demo` is set. A creation
// that fails leaves nothing behind: no file, no database this run made. An existing
// PostgreSQL database that holds tables of another application is refused unless `force`.
// Returns what the demo wrote (all zero without it).
server::DemoSummary createDatabase(const QString &database, bool demo, const server::DemoOptions &options,
                                   bool force = false);

// An ordinary session of the ERP's user `user` (ERPDB on a file, the URI's user on PostgreSQL
// when empty). On PostgreSQL `user` must be a user of the ERP (kavra.usuario): it logs in as
// its login role (made first when the cluster has none) and enables the application role with
// the password in ERP_ROLE_PASSWORD; a refused login says whose it was and where its password
// was looked for.
std::unique_ptr<db::Connection> openSession(const QString &database, const QString &user);

// The administrator's session: on a file ERPDB's with the administrator's rights, on
// PostgreSQL the URI's user's, without the application role.
std::unique_ptr<db::Connection> openAdministrator(const QString &database);

// Makes the login role of an ERP user on PostgreSQL when the server has none; nothing on a
// file, where users need no login.
void ensureLogin(const QString &database, const QString &user);

// Stores the role password's salted hash (empty: removes it).
void setRolePassword(const QString &database, const QString &password);

} // namespace erpdb
