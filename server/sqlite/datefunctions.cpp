// SPDX-License-Identifier: MIT
// Dates: months added and the last day of a month. Days are added with + and -.
#include "functionsupport.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <cstdint>

namespace server::sqlfunctions {
namespace {

// SQL function: ADD_MONTHS(D, N). D plus N months (N truncated to a whole number): the same
// day of the month, or the last day when D is the last day of its month or the resulting
// month is shorter. The time of day stays.
void addMonthsFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QDateTime date;
    std::int64_t months = 0;
    if (!readDateArgument(ctx, argv[0], date) || !readWhole(ctx, argv[1], months))
        return;
    const QDate d = date.date();
    const std::int64_t index = std::int64_t(d.year()) * 12 + (d.month() - 1) + months;
    if (index < 12 || index >= 10000 * 12) {
        resultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        return;
    }
    const QDate first(int(index / 12), int(index % 12) + 1, 1);
    const int day = d.day() == d.daysInMonth() ? first.daysInMonth() : std::min(d.day(), first.daysInMonth());
    resultDate(ctx, QDateTime(QDate(first.year(), first.month(), day), date.time()));
}

// SQL function: LAST_DAY(D). The last day of D's month, at D's time of day.
void lastDayFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QDateTime date;
    if (!readDateArgument(ctx, argv[0], date))
        return;
    const QDate d = date.date();
    resultDate(ctx, QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), date.time()));
}

} // namespace

std::span<const FunctionDef> dateFunctions()
{
    static const FunctionDef table[] = {
        {"ADD_MONTHS", 2, sessionFlags, addMonthsFunc},
        {"LAST_DAY", 1, sessionFlags, lastDayFunc},
    };
    return table;
}

} // namespace server::sqlfunctions
