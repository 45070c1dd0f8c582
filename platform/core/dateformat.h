// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

#include "core/formatsettings.h"

#include <QDateTime>
#include <QString>

namespace core {

// Formats with the platform's date-time tokens, in any letter case: d dd ddd dddd, m mm mmm
// mmmm, yy yyyy, h hh, n nn (minutes), s ss, z zzz, am/pm a/p ampm (12-hour clock for the hours
// before them), '/' (date separator), ':' (time separator), quoted literals; "c" (short date,
// then long time unless midnight), "ddddd" (short date), "t" and "tt" (short and long time).
// An "m" right after an "h" means minutes, as on the platform. Other characters are copied.
// A value without a date gives "".
VEN111_CORE_EXPORT QString formatDateTime(const QString &format, const QDateTime &value,
                                          const FormatSettings &fs = formatSettings());

// The date in the short date format ("15/12/2026"); "" for an invalid date.
VEN111_CORE_EXPORT QString dateToStr(const QDate &value, const FormatSettings &fs = formatSettings());

// The date in the short date format, followed by a blank and the time in the long time
// format when the time of day is not midnight.
VEN111_CORE_EXPORT QString dateTimeToStr(const QDateTime &value, const FormatSettings &fs = formatSettings());

// Parses a date typed in the order of the short date format (day, month, year for
// "dd/mm/yyyy"), with the date separator, surrounding blanks allowed; a year of one or two
// digits is taken in the window that keeps it within 50 years of today (2026: "75" is 2075,
// "76" is 1976), and a date typed without its year ("15/12") is in the current year.
// Returns an invalid QDate when it is not a valid date ("31/02/2026", "15-12-2026", "").
VEN111_CORE_EXPORT QDate strToDate(const QString &text, const FormatSettings &fs = formatSettings());

} // namespace core
