// SPDX-License-Identifier: MIT
// Dates: months added, months between two dates, the last day of a month, the next day of a
// given name. Days are added with + and -.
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

// SQL function: MONTHS_BETWEEN(D1, D2). The months from D2 to D1: a whole number when both
// fall on the same day of their months or on the last days of their months, else with the
// days and the time of day between them as a fraction of a 31-day month.
void monthsBetweenFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QDateTime a, b;
    if (!readDateArgument(ctx, argv[0], a) || !readDateArgument(ctx, argv[1], b))
        return;
    const QDate x = a.date(), y = b.date();
    const std::int64_t months = std::int64_t(x.year() - y.year()) * 12 + (x.month() - y.month());
    if (x.day() == y.day() || (x.day() == x.daysInMonth() && y.day() == y.daysInMonth())) {
        sqlite3_result_int64(ctx, months);
        return;
    }
    const double seconds = double(x.day() - y.day()) * 86400.0 +
                           double(a.time().msecsSinceStartOfDay() - b.time().msecsSinceStartOfDay()) / 1000.0;
    resultNumber(ctx, {false, 0, double(months) + seconds / (31.0 * 86400.0)});
}

// SQL function: NEXT_DAY(D, DAY). The first date after D that falls on the named day of the
// week (its English name or abbreviation, Oracle's default date language), at D's time of day;
// ORA-01846 for a name that is no day.
void nextDayFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QDateTime date;
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!readDateArgument(ctx, argv[0], date))
        return;
    static const char *const names[] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                        "FRIDAY", "SATURDAY", "SUNDAY"};
    const QString name = qtextOf(argv[1]).trimmed().toUpper();
    int wanted = 0;
    for (int k = 0; k < 7; ++k) {
        const QString full = QString::fromLatin1(names[k]);
        if (name == full || name == full.left(3))
            wanted = k + 1; // Qt's days: Monday is 1
    }
    if (!wanted) {
        resultError(ctx, "ORA-01846: not a valid day of the week");
        return;
    }
    const int ahead = (wanted - date.date().dayOfWeek() + 6) % 7 + 1;
    resultDate(ctx, date.addDays(ahead));
}

} // namespace

std::span<const FunctionDef> dateFunctions()
{
    static const FunctionDef table[] = {
        {"ADD_MONTHS", 2, sessionFlags, addMonthsFunc},
        {"LAST_DAY", 1, sessionFlags, lastDayFunc},
        {"MONTHS_BETWEEN", 2, sessionFlags, monthsBetweenFunc},
        {"NEXT_DAY", 2, sessionFlags, nextDayFunc},
    };
    return table;
}

} // namespace server::sqlfunctions
