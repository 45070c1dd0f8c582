// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace server::postgres {

// Statements that create the schema "ora": Oracle's built-in functions as PostgreSQL lacks or
// spells them, DUAL, the session's national-language settings, SYSDATE and USER.
QStringList oracleFunctionStatements();

} // namespace server::postgres
