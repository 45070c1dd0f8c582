// SPDX-License-Identifier: MIT
#include "variant.h"

#include "core/dateformat.h"
#include "core/error.h"
#include "core/floatformat.h"
#include "core/valuekind.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

// Day 0 of the platform's date-time values.
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;

double timeFraction(const QTime &time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / kMsecsPerDay : 0.0;
}

double dateTimeValue(const QDate &date, const QTime &time)
{
    const double days = static_cast<double>(kEpoch.daysTo(date));
    // Before day 0 the integer part counts back while the fraction still adds the time of
    // day: 1899-12-29 06:00 is -1.25.
    return days < 0 ? days - timeFraction(time) : days + timeFraction(time);
}

QString typeName(const QVariant &value)
{
    const char *name = value.metaType().name();
    return name ? QString::fromLatin1(name) : QStringLiteral("unknown");
}

[[noreturn]] void cannotConvert(const QVariant &value, const char *target)
{
    throw Error(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                    .arg(typeName(value), QLatin1String(target)));
}

// Rounds to the nearest integer, halves to even, as the platform turns a float variant into
// an integer; raises when it does not fit in 32 bits.
int toInt32(double value, const QVariant &source)
{
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        throw Error(QStringLiteral("Overflow while converting variant of type (%1) into type (Integer)")
                        .arg(typeName(source)));
    return static_cast<int>(r);
}

} // namespace

bool varIsNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QString varToStr(const QVariant &value, const FormatSettings &fs)
{
    if (varIsNull(value))
        return {};
    switch (valueKind(value)) {
    case ValueKind::Decimal:
        return floatToStr(value.toDouble(), fs);
    case ValueKind::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Date:
        return dateToStr(value.toDate(), fs);
    case ValueKind::DateTime:
        return dateTimeToStr(value.toDateTime(), fs);
    case ValueKind::Time:
        // UTC keeps the fields as they are: no daylight-saving gap on the way.
        return formatDateTime(fs.longTimeFormat, QDateTime(kEpoch, value.toTime(), Qt::UTC), fs);
    case ValueKind::Bytes:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

double varToFloat(const QVariant &value, const FormatSettings &fs)
{
    if (varIsNull(value))
        return 0.0;
    switch (valueKind(value)) {
    case ValueKind::Integer:
    case ValueKind::Decimal:
        return value.toDouble();
    case ValueKind::Text:
    case ValueKind::Bytes:
        return strToFloat(value.toString(), fs);
    case ValueKind::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case ValueKind::Date:
        return value.toDate().isValid() ? dateTimeValue(value.toDate(), QTime(0, 0)) : 0.0;
    case ValueKind::DateTime:
        return toDateTimeValue(value.toDateTime());
    case ValueKind::Time:
        return timeFraction(value.toTime());
    default:
        cannotConvert(value, "Double");
    }
}

int varToInt(const QVariant &value, const FormatSettings &fs)
{
    if (varIsNull(value))
        return 0;
    const ValueKind kind = valueKind(value);
    if (kind == ValueKind::Integer) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ||
            (isUnsignedInteger(value.metaType().id()) &&
             value.toULongLong() > std::numeric_limits<int>::max()))
            throw Error(QStringLiteral("Overflow while converting variant of type (%1) into type (Integer)")
                            .arg(typeName(value)));
        return static_cast<int>(n);
    }
    if (kind == ValueKind::Text || kind == ValueKind::Bytes) {
        int n = 0;
        if (tryStrToInt(value.toString(), n))
            return n;
        return toInt32(strToFloat(value.toString(), fs), value);
    }
    if (kind == ValueKind::Bool)
        return value.toBool() ? 1 : 0;
    return toInt32(varToFloat(value, fs), value);
}

double toDateTimeValue(const QDateTime &value)
{
    // Not isValid(): a local time that the clock skipped (a daylight-saving gap) is invalid yet
    // still holds the date and time it was made of, and those are what count here.
    if (!value.date().isValid())
        return 0.0;
    return dateTimeValue(value.date(), value.time());
}

QDateTime fromDateTimeValue(double value)
{
    // Beyond the years 1 to 9999 there is no platform date.
    if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0)
        return {};
    double days = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - days) * kMsecsPerDay);
    if (msecs >= static_cast<qint64>(kMsecsPerDay)) {
        // The fraction rounded up to a whole day.
        days += value < 0 ? -1 : 1;
        msecs = 0;
    }
    const QDate date = kEpoch.addDays(static_cast<qint64>(days));
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
    QDateTime local(date, time);
    // Midnight did not exist on the days Brazil's clocks went forward: keep the fields in UTC
    // rather than hand back an invalid date-time.
    return local.isValid() ? local : QDateTime(date, time, Qt::UTC);
}

} // namespace core
