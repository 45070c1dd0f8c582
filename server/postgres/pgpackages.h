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

// Statements that create the packages' functions.
QStringList packageStatements();

} // namespace server::postgres
