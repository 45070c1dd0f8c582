// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace server {
struct CatalogEntry;
}

namespace server::postgres {

// The ERP's packages on PostgreSQL by their Oracle names: the functions the dialect calls for
// KAVRA.PKG_KAVRA.GET_EMPRESA and the others. nullptr for an unknown name.
const CatalogEntry *findPostgresCatalogEntry(const QString &qualifiedName);

// Statements that create the packages' functions, and the function that enables the
// application role for a session once it has the role's password.
QStringList packageStatements();

// The function that checks the role's password and enables the role for the session's
// current transaction (see packageStatements): called as
// SELECT "KAVRA"."HABILITA_PAPEL"($1, $2) with the role's name and the password given.
inline constexpr char enableRoleCall[] = R"(SELECT "KAVRA"."HABILITA_PAPEL"($1, $2))";

} // namespace server::postgres
