// SPDX-License-Identifier: MIT
// The session: SYSDATE and USER.
#include "functionsupport.h"

#include "datetext.h"
#include "front/oradateformat.h"
#include "front/oraerror.h"
#include "front/oranumber.h"
#include "front/oranumberformat.h"
#include "sessionstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace server::sqlfunctions {
namespace {

// SQL function: ORA_SYSDATE(). The local date and time now, to the second (SYSDATE).
void sysdateFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto *state = static_cast<SessionState *>(sqlite3_user_data(ctx));
    resultDate(ctx, QDateTime::currentDateTime().addSecs(state->clockOffsetSeconds));
}

// SQL function: ORA_USER(). The session's user name in upper case (USER).
void userFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, session(ctx).userName);
}

} // namespace

std::span<const FunctionDef> sessionFunctions()
{
    static const FunctionDef table[] = {
        {"ORA_SYSDATE", 0, volatileFlags, sysdateFunc},
        {"ORA_USER", 0, sessionFlags, userFunc},
    };
    return table;
}

} // namespace server::sqlfunctions
