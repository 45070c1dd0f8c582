// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace server {
class Catalog;
}

namespace server::postgres {

// The PostgreSQL backend's catalogue: the ERP's packages by their Oracle names (the functions
// the dialect calls for KAVRA.PKG_KAVRA.GET_EMPRESA and the others) and its columns' types.
const Catalog &postgresCatalog();

// Statements that create the packages' functions.
QStringList packageStatements();

} // namespace server::postgres
