// SPDX-License-Identifier: MIT
#include "fieldvalue.h"

#include "core/dateformat.h"
#include "core/floatformat.h"
#include "core/valuekind.h"
#include "core/variant.h"
#include "db/databaseerror.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace db::fieldvalue {

namespace {

using Kind = core::ValueKind;

Kind kindOf(const QVariant &v)
{
    return isNull(v) ? Kind::Null : core::valueKind(v.metaType().id());
}

DatabaseError notConvertible(const QVariant &v, const char *what)
{
    return DatabaseError(QStringLiteral("A value of type %1 cannot be read as %2")
                             .arg(QString::fromLatin1(v.metaType().name()), QLatin1String(what)));
}

// Bcd values are exact decimals written with '.', whatever the user's settings.
bool parseDecimal(const QString &text, double &out)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok)
        out = d;
    return ok;
}

double textToFloat(const QString &text)
{
    double d = 0;
    if (!core::tryStrToFloat(text, d))
        throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return d;
}

// Truncates toward zero, as the platform's integer read of a floating point field does.
int floatToInteger(double d)
{
    const double t = std::trunc(d);
    if (!std::isfinite(t) || t < double(std::numeric_limits<int>::min()) ||
        t > double(std::numeric_limits<int>::max()))
        throw DatabaseError(
            QStringLiteral("%1 is not within the range of an integer").arg(core::floatToStr(d)));
    return int(t);
}

QDateTime atMidnight(QDate date)
{
    return QDateTime(date, QTime(0, 0));
}

// "15/12/2026" or "15/12/2026 10:30[:45]" in the process's date and time formats.
QDateTime textToDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const QDate date = core::strToDate(t);
    if (date.isValid())
        return atMidnight(date);
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        const QDate day = core::strToDate(t.left(blank));
        const QStringList parts = t.mid(blank + 1).trimmed().split(core::formatSettings().timeSeparator);
        if (day.isValid() && (parts.size() == 2 || parts.size() == 3)) {
            bool okH = false, okM = false, okS = true;
            const int h = parts[0].toInt(&okH);
            const int m = parts[1].toInt(&okM);
            const int s = parts.size() == 3 ? parts[2].toInt(&okS) : 0;
            const QTime time(h, m, s);
            if (okH && okM && okS && time.isValid())
                return QDateTime(day, time);
        }
    }
    throw DatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

} // namespace

bool isNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    // An invalid date-time has no value to show or compute with.
    switch (core::valueKind(value.metaType().id())) {
    case core::ValueKind::DateTime:
        return !value.toDateTime().isValid();
    case core::ValueKind::Date:
        return !value.toDate().isValid();
    default:
        return false;
    }
}

QString toString(const QVariant &value, FieldType type)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return {};
    case Kind::Text: {
        double d = 0;
        if (type == FieldType::Bcd && parseDecimal(value.toString(), d))
            return core::floatToStr(d);
        return value.toString();
    }
    case Kind::Decimal:
        return core::floatToStr(value.toDouble());
    case Kind::Integer:
        return value.toString();
    case Kind::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Date:
        return core::dateToStr(value.toDate());
    case Kind::DateTime:
        return core::dateTimeToStr(value.toDateTime());
    case Kind::Bytes:
        return QString::fromUtf8(value.toByteArray());
    case Kind::Time:
        return core::varToStr(value);
    case Kind::Other:
        break;
    }
    return value.toString();
}

double toFloat(const QVariant &value, FieldType type)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return 0;
    case Kind::Text: {
        double d = 0;
        if (type == FieldType::Bcd && parseDecimal(value.toString(), d))
            return d;
        return textToFloat(value.toString());
    }
    case Kind::Decimal:
    case Kind::Integer:
        return value.toDouble();
    case Kind::Bool:
        return value.toBool() ? 1 : 0;
    case Kind::Date:
        return core::toDateTimeValue(atMidnight(value.toDate()));
    case Kind::DateTime:
        return core::toDateTimeValue(value.toDateTime());
    case Kind::Time:
        return core::varToFloat(value); // the fraction of a day
    case Kind::Bytes:
    case Kind::Other:
        break;
    }
    throw notConvertible(value, "a number");
}

int toInteger(const QVariant &value, FieldType type)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return 0;
    case Kind::Text: {
        const QString text = value.toString();
        int n = 0;
        if (core::tryStrToInt(text, n))
            return n;
        double d = 0;
        if (type == FieldType::Bcd && parseDecimal(text, d))
            return floatToInteger(d);
        throw DatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    case Kind::Integer: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        throw DatabaseError(QStringLiteral("%1 is not within the range of an integer").arg(value.toString()));
    }
    case Kind::Decimal:
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time:
        return floatToInteger(toFloat(value, type));
    case Kind::Bool:
        return value.toBool() ? 1 : 0;
    case Kind::Bytes:
    case Kind::Other:
        break;
    }
    throw notConvertible(value, "an integer");
}

QDateTime toDateTime(const QVariant &value, FieldType)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return {};
    case Kind::DateTime:
        return value.toDateTime();
    case Kind::Date:
        return atMidnight(value.toDate());
    case Kind::Decimal:
    case Kind::Integer:
        return core::fromDateTimeValue(value.toDouble());
    case Kind::Text:
        return textToDateTime(value.toString());
    case Kind::Time:
        return core::fromDateTimeValue(core::varToFloat(value)); // on day 0, 1899-12-30
    case Kind::Bool:
    case Kind::Bytes:
    case Kind::Other:
        break;
    }
    throw notConvertible(value, "a date and time");
}

QByteArray toBytes(const QVariant &value, FieldType type)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return {};
    case Kind::Bytes:
        return value.toByteArray();
    default:
        return toString(value, type).toUtf8();
    }
}

QVariant toFieldValue(const QVariant &value, FieldType type)
{
    if (isNull(value))
        return {};
    switch (type) {
    case FieldType::String:
        return toString(value, FieldType::Unknown);
    case FieldType::Float:
        return toFloat(value, FieldType::Unknown);
    case FieldType::Integer:
        return toInteger(value, FieldType::Unknown);
    case FieldType::DateTime:
        return toDateTime(value, FieldType::Unknown);
    case FieldType::Blob:
        return toBytes(value, FieldType::Unknown);
    case FieldType::Bcd: {
        double d = 0;
        if (kindOf(value) == Kind::Text && parseDecimal(value.toString(), d))
            return value.toString().trimmed();
        return QString::number(toFloat(value, FieldType::Unknown), 'g', 15);
    }
    case FieldType::Unknown:
        break;
    }
    return value;
}

} // namespace db::fieldvalue
