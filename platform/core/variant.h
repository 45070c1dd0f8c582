// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

#include "core/formatsettings.h"

#include <QVariant>

namespace core {

// Conversions of values as the platform's variants make them. Null (an invalid or null
// QVariant) gives "" and 0; numbers turn into text with floatToStr, dates with dateTimeToStr
// (a QDate with dateToStr), booleans into "True" and "False".
VEN111_CORE_EXPORT QString varToStr(const QVariant &value, const FormatSettings &fs = formatSettings());
// Text is parsed with the decimal separator of `fs`; raises core::Error when it is not a
// number (the empty text included). Booleans give 1 and 0, dates their day count since
// 1899-12-30 (the platform's). Types with no number (lists, maps...) raise core::Error.
VEN111_CORE_EXPORT double varToFloat(const QVariant &value, const FormatSettings &fs = formatSettings());
// As varToFloat, then rounded to the nearest integer with halves to even (2.5 -> 2, 3.5 -> 4),
// as the platform does; integer text is read exactly. Raises core::Error beyond 32 bits.
VEN111_CORE_EXPORT int varToInt(const QVariant &value, const FormatSettings &fs = formatSettings());
VEN111_CORE_EXPORT bool varIsNull(const QVariant &value);

// Day count since 1899-12-30 with the time of day as fraction, and back (the platform's
// date-time value). Before that day the fraction still counts forward in the day, so
// 1899-12-29 06:00 is -1.25. The date and time are taken as they read, without converting
// between time zones; a QDateTime without a date gives 0. fromDateTimeValue gives local time,
// to the millisecond (UTC with the same fields where the local clock skipped that moment), and
// an invalid QDateTime outside the years 1 to 9999 or for NaN.
VEN111_CORE_EXPORT double toDateTimeValue(const QDateTime &value);
VEN111_CORE_EXPORT QDateTime fromDateTimeValue(double value);

} // namespace core
