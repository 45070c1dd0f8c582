// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"

namespace server {

// An error with the given Oracle code and text ("ORA-%05d: text"), as every backend raises it.
db::DatabaseError oracleError(int oracleCode, const QString &text);
db::DatabaseError oracleError(int oracleCode, const char *text);

} // namespace server
