// SPDX-License-Identifier: MIT
#include "pgvalue.h"

#include "core/valuekind.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <limits>

namespace db::postgres {
namespace {

WireParam textParam(unsigned type, const QByteArray &data)
{
    return WireParam{type, data, false, false};
}

WireParam nullParam(unsigned type)
{
    return WireParam{type, {}, true, false};
}

QByteArray numericText(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    // The shortest text that reads back as the same double: 0.1 goes as "0.1", not as the
    // binary fraction's seventeen digits.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray timestampText(const QDateTime &value)
{
    // The wall-clock time of the client's zone: a date-time given in UTC or with an offset is
    // first turned into the local time it stands for.
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    const QString format = local.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return local.toString(format).toLatin1();
}

unsigned typeOfNull(int metaType)
{
    switch (core::valueKind(metaType)) {
    case core::ValueKind::Text:
        return oid::Text;
    case core::ValueKind::Date:
    case core::ValueKind::DateTime:
        return oid::Timestamp;
    case core::ValueKind::Bytes:
        return oid::Bytea;
    case core::ValueKind::Decimal:
    case core::ValueKind::Integer:
    case core::ValueKind::Bool:
        return oid::Numeric;
    default:
        return oid::Unknown;
    }
}

int digit(const char *p)
{
    return *p >= '0' && *p <= '9' ? *p - '0' : -1;
}

// Reads "n" digits at p; -1 when one of them is not a digit.
int number(const char *p, int n)
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const int d = digit(p + i);
        if (d < 0)
            return -1;
        value = value * 10 + d;
    }
    return value;
}

// "2026-12-15", "2026-12-15 10:20:30", "2026-12-15 10:20:30.123456", each optionally followed
// by a zone offset ("-03", "+05:30"), as the server writes them with DateStyle ISO. Anything
// else (BC dates, years beyond 9999, infinity) goes through the slower general reader.
QDateTime dateTimeFromText(const char *text, int length, bool withZone)
{
    const QString whole = QString::fromLatin1(text, length);
    if (whole == QLatin1String("infinity") || whole == QLatin1String("-infinity"))
        return {};
    if (length >= 10 && text[4] == '-' && text[7] == '-') {
        const int year = number(text, 4), month = number(text + 5, 2), day = number(text + 8, 2);
        int hour = 0, minute = 0, second = 0, msec = 0;
        int pos = 10;
        bool ok = year >= 0 && month >= 0 && day >= 0;
        if (ok && length >= 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':') {
            hour = number(text + 11, 2);
            minute = number(text + 14, 2);
            second = number(text + 17, 2);
            ok = hour >= 0 && minute >= 0 && second >= 0;
            pos = 19;
            if (ok && pos < length && text[pos] == '.') {
                int scale = 100;
                for (++pos; pos < length && digit(text + pos) >= 0; ++pos) {
                    msec += digit(text + pos) * scale;
                    scale /= 10;
                }
            }
        }
        const QDate date(year, month, day);
        const QTime time(hour, minute, second, msec);
        if (ok && date.isValid() && time.isValid()) {
            if (pos == length)
                return QDateTime(date, time); // local time: a timestamp without zone is wall-clock time
            if (withZone && (text[pos] == '+' || text[pos] == '-')) {
                const int sign = text[pos] == '-' ? -1 : 1;
                const int hours = number(text + pos + 1, 2);
                int minutes = 0;
                if (pos + 3 < length && text[pos + 3] == ':')
                    minutes = number(text + pos + 4, 2);
                if (hours >= 0 && minutes >= 0)
                    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60))
                        .toLocalTime();
            }
        }
    }
    const QDateTime general = QDateTime::fromString(whole, Qt::ISODateWithMs);
    return withZone ? general.toLocalTime() : general;
}

double doubleFromText(const char *text, int length)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error == std::errc() && end == text + length)
        return value;
    const QByteArray word(text, length);
    if (word == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (word == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (word == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return QByteArray(text, length)
        .toDouble(); // out of range: the nearest double, as the server's float8 would
}

} // namespace

WireParam wireParam(const QVariant &value)
{
    const int type = value.typeId();
    if (!value.isValid())
        return nullParam(oid::Unknown);
    if (value.isNull())
        return nullParam(typeOfNull(type));
    switch (core::valueKind(type)) {
    case core::ValueKind::Text: {
        const QString text = value.toString();
        return text.isEmpty() ? nullParam(oid::Text) : textParam(oid::Text, text.toUtf8());
    }
    case core::ValueKind::Decimal:
        return textParam(oid::Numeric, numericText(value.toDouble()));
    case core::ValueKind::Integer:
        return textParam(oid::Numeric, core::isUnsignedInteger(type)
                                           ? QByteArray::number(value.toULongLong())
                                           : QByteArray::number(value.toLongLong()));
    case core::ValueKind::Bool:
        return textParam(oid::Numeric, value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
    case core::ValueKind::Date:
        return textParam(oid::Timestamp, timestampText(value.toDate().startOfDay()));
    case core::ValueKind::DateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? textParam(oid::Timestamp, timestampText(dateTime))
                                  : nullParam(oid::Timestamp);
    }
    case core::ValueKind::Bytes:
        return WireParam{oid::Bytea, value.toByteArray(), false, true};
    default:
        // Anything else goes as its text, and the server reads it for the place it stands in.
        return value.canConvert<QString>() ? textParam(oid::Unknown, value.toString().toUtf8())
                                           : nullParam(oid::Unknown);
    }
}

QString quotedText(const QString &text)
{
    QString literal = text;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + literal + QLatin1Char('\'');
}

QString typedLiteral(const QVariant &value)
{
    const WireParam param = wireParam(value);
    QString cast;
    switch (param.type) {
    case oid::Text:
        cast = QStringLiteral("::text");
        break;
    case oid::Numeric:
        cast = QStringLiteral("::numeric");
        break;
    case oid::Timestamp:
        cast = QStringLiteral("::timestamp");
        break;
    case oid::Bytea:
        cast = QStringLiteral("::bytea");
        break;
    default:
        break; // oid::Unknown: the server types it from where it stands
    }
    if (param.null)
        return QStringLiteral("NULL") + cast;
    if (param.binary)
        return QStringLiteral("decode('%1', 'hex')").arg(QString::fromLatin1(param.data.toHex()));
    return quotedText(QString::fromUtf8(param.data)) + cast;
}

FieldType fieldTypeFor(unsigned type, bool exactNumeric)
{
    switch (type) {
    case oid::Numeric:
        return exactNumeric ? FieldType::Bcd : FieldType::Float;
    case oid::Float4:
    case oid::Float8:
    case oid::Int8: // beyond 32 bits: a float, as the platform reads Oracle's NUMBER
        return FieldType::Float;
    case oid::Int2:
    case oid::Int4:
    case oid::Bool:
        return FieldType::Integer;
    case oid::Date:
    case oid::Timestamp:
    case oid::TimestampTz:
        return FieldType::DateTime;
    case oid::Bytea:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

QVariant clientValue(unsigned type, const char *text, int length, bool exactNumeric)
{
    switch (fieldTypeFor(type, exactNumeric)) {
    case FieldType::Float:
        return doubleFromText(text, length);
    case FieldType::Bcd:
        return QString::fromLatin1(text, length);
    case FieldType::Integer:
        if (type == oid::Bool)
            return int(length > 0 && text[0] == 't');
        return QByteArray::fromRawData(text, length).toInt();
    case FieldType::DateTime: {
        const QDateTime value = dateTimeFromText(text, length, type == oid::TimestampTz);
        return value.isValid() ? QVariant(value) : QVariant();
    }
    case FieldType::Blob:
        // bytea's text form is hexadecimal after "\x" (the server's default bytea_output).
        if (length >= 2 && text[0] == '\\' && text[1] == 'x')
            return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
        return QByteArray(text, length);
    default:
        if (length == 0)
            return {};
        return QString::fromUtf8(text, length);
    }
}

} // namespace db::postgres
