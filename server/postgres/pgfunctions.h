// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace server::postgres {

// Statements that create the schema "ora": Oracle's built-in functions as PostgreSQL lacks or
// spells them, DUAL, the session's national-language settings, SYSDATE and USER.
QStringList oracleFunctionStatements();

// Statements that create Oracle's arithmetic in "ora": the operators the dialect writes for
// + - * /, ADD_MONTHS, LAST_DAY and CAST's conversions (after the conversion functions they use).
QStringList arithmeticStatements();

} // namespace server::postgres
