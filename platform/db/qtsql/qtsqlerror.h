// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"

#include <QSqlError>

namespace db {

// The server's code and text of a Qt SQL error ("ORA-01722: invalid number" gives 1722).
DatabaseError fromQtSqlError(const QSqlError &error);

} // namespace db
