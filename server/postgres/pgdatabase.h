// SPDX-License-Identifier: MIT
#pragma once

#include "demo/demodata.h"

#include <QString>

#include <functional>

namespace db::postgres {
class PgConnection;
}

namespace server::postgres {

// What the administrator of an ERP database on PostgreSQL does (erpdb): create the database
// and its schema, load the demo, create login roles, set the role password. Each runs on the
// administrator's own connection (the user the URI names), which never sets the application
// role.

// Runs `work` in a transaction of its own: committed when it succeeds, rolled back when it
// fails (as far as the connection still allows), and the failure raised again. Inside a
// transaction already open (a read snapshot) it runs in a savepoint of it instead.
void inTransaction(db::postgres::PgConnection &client, const std::function<void()> &work);

// `uri` naming the database `name` instead of its own.
QString uriWithDatabase(const QString &uri, const QString &name);
// The database a URI names (libpq's default, the user's name, when it names none).
QString uriDatabase(const QString &uri);

// Creates the database the URI names when it does not exist yet (from the maintenance
// database "postgres", UTF-8 with the C.UTF-8 locale, under which UPPER('ção') is 'ÇÃO'),
// then in one transaction the ERP's schemas, tables, Oracle functions, packages, the
// application role KAVRA_USER when the cluster has none, and its rights. Refuses a database
// that already holds an ERP schema, or one whose locale would upper-case only ASCII letters.
// Raises db::DatabaseError. Returns whether it created the database itself.
bool createDatabase(const QString &adminUri);

// Drops the database the URI names, ending its sessions (a creation that failed half-way).
void dropDatabase(const QString &adminUri);

// Writes the demo data (see server::loadDemoData: the same rows as on the embedded server for
// the same options) into the database with COPY, in one transaction, and makes a login role
// for each of its users.
DemoSummary loadDemoData(db::postgres::PgConnection &admin, const DemoOptions &options);

// Makes the login role `user` (upper case, as the ERP names users) when the cluster has none.
void ensureLoginRole(db::postgres::PgConnection &admin, const QString &user);

// Makes the login role `user` one of the ERP's writers: a member of KAVRA_WRITER (see
// writerRole), which reads and writes every company's business rows.
void grantWriterRole(db::postgres::PgConnection &admin, const QString &user);

// Stores the KAVRA_USER role's password, taken as db::rolePasswordText() takes it, as SCRAM's
// salt, iteration count and stored key (see pgroleproof.h), and clears every login's count of
// failures; an empty password removes it, and with it the protection. ORA-00988 for a
// password that SET ROLE could not present (a double quote). Nothing of the password or its
// key appears in a statement or parameter the server could log.
void setRolePassword(db::postgres::PgConnection &admin, const QString &password);

// A name as a quoted SQL identifier.
QString quotedIdentifier(const QString &name);

} // namespace server::postgres
