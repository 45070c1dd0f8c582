// SPDX-License-Identifier: MIT
#include "functionsupport.h"

#include "datetext.h"
#include "front/oradateformat.h"
#include "sessionstate.h"

#include <cmath>

namespace server::sqlfunctions {

SessionState &session(sqlite3_context *ctx)
{
    return *static_cast<SessionState *>(sqlite3_user_data(ctx));
}

std::string_view bytesOf(sqlite3_value *v)
{
    // Text first, then its length: the order SQLite asks for.
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return {data ? data : "", std::size_t(sqlite3_value_bytes(v))};
}

QString qtextOf(sqlite3_value *v)
{
    const std::string_view b = bytesOf(v);
    return QString::fromUtf8(b.data(), qsizetype(b.size()));
}

// TO_NUMBER's result: an INTEGER when the value is whole and fits, a REAL otherwise.
Number numberFrom(const OraNumber &n)
{
    if (const auto i = n.toInt64())
        return {true, *i, 0};
    return {false, 0, n.toDouble()};
}

std::optional<Number> numberFromText(sqlite3_context *ctx, sqlite3_value *v)
{
    const auto n = OraNumber::parse(qtextOf(v), session(ctx).decimalChar);
    if (!n)
        return std::nullopt;
    return numberFrom(*n);
}

// Reads a numeric argument; text goes through TO_NUMBER as Oracle's implicit conversion does.
// Returns false with the result already set (Null for Null, ORA-01722 for text that is not
// a number), so that the caller just returns.
bool readNumber(sqlite3_context *ctx, sqlite3_value *v, Number &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = {true, sqlite3_value_int64(v), 0};
        return true;
    case SQLITE_FLOAT:
        out = {false, 0, sqlite3_value_double(v)};
        return true;
    default:
        break;
    }
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return false;
    }
    const auto n = numberFromText(ctx, v);
    if (!n) {
        sqlite3_result_error(ctx, invalidNumber, -1);
        return false;
    }
    out = *n;
    return true;
}

// A whole-number argument (positions, lengths, decimals): Oracle truncates the fraction.
bool readWhole(sqlite3_context *ctx, sqlite3_value *v, std::int64_t &out)
{
    Number n;
    if (!readNumber(ctx, v, n))
        return false;
    if (n.isInteger) {
        out = n.i;
    } else {
        const double t = std::trunc(n.d);
        out = t >= 9.2e18 ? INT64_MAX : t <= -9.2e18 ? INT64_MIN : std::int64_t(t);
    }
    return true;
}

Text textOf(sqlite3_context *ctx, sqlite3_value *v)
{
    Text t;
    if (isNumeric(v)) {
        const Number n = sqlite3_value_type(v) == SQLITE_INTEGER ? Number{true, sqlite3_value_int64(v), 0}
                                                                 : Number{false, 0, sqlite3_value_double(v)};
        t.owned = n.decimal().toText(session(ctx).decimalChar).toUtf8();
        t.bytes = std::string_view(t.owned.constData(), std::size_t(t.owned.size()));
    } else {
        t.bytes = bytesOf(v);
    }
    return t;
}

// Reads a text argument; false with the result set to Null when it is Null or ''.
bool readText(sqlite3_context *ctx, sqlite3_value *v, Text &out)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return false;
    }
    out = textOf(ctx, v);
    return true;
}

bool readDateArgument(sqlite3_context *ctx, sqlite3_value *v, QDateTime &out)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (isNumeric(v) || sqlite3_value_type(v) == SQLITE_BLOB) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", -1);
        return false;
    }
    const std::string_view b = bytesOf(v);
    if (const auto stored = dateFromStorage(b.data(), int(b.size()))) {
        out = *stored;
        return true;
    }
    const auto format = DateFormat::parse(session(ctx).dateFormat);
    const char *error = "ORA-01821: date format not recognized";
    const auto date = format ? format->read(qtextOf(v), QDate::currentDate(), &error) : std::nullopt;
    if (!date) {
        sqlite3_result_error(ctx, error, -1);
        return false;
    }
    out = *date;
    return true;
}

void resultText(sqlite3_context *ctx, std::string_view text)
{
    if (text.empty())
        sqlite3_result_null(ctx); // '' is Null
    else
        sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    resultText(ctx, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void resultValue(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNull(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, v);
}

void resultNumber(sqlite3_context *ctx, const Number &n)
{
    if (n.isInteger)
        sqlite3_result_int64(ctx, n.i);
    else if (!std::isfinite(n.d))
        sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
    else
        sqlite3_result_double(ctx, n.d);
}

void resultDate(sqlite3_context *ctx, const QDateTime &value)
{
    resultText(ctx, dateToStorage(value));
}

void resultError(sqlite3_context *ctx, const char *message)
{
    sqlite3_result_error(ctx, message, -1);
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::int64_t charCount(std::string_view s)
{
    std::int64_t n = 0;
    for (const char c : s)
        n += isContinuation(c) ? 0 : 1;
    return n;
}

// Byte offset where character `index` (from 0) begins; s.size() when the text is shorter.
std::size_t charOffset(std::string_view s, std::int64_t index)
{
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        if (!isContinuation(s[i]) && index-- == 0)
            return i;
    }
    return s.size();
}

// The text of `count` characters from character `from`.
std::string_view charSlice(std::string_view s, std::int64_t from, std::int64_t count)
{
    const std::size_t begin = charOffset(s, from);
    const std::string_view rest = s.substr(begin);
    return rest.substr(0, charOffset(rest, count));
}

bool tooLong(sqlite3_context *ctx, std::int64_t bytes)
{
    if (bytes <= maxVarcharBytes)
        return false;
    sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too long", -1);
    return true;
}

std::string_view cutToBytes(std::string_view s, std::int64_t bytes)
{
    if (std::int64_t(s.size()) <= bytes)
        return s;
    std::size_t end = std::size_t(std::max<std::int64_t>(bytes, 0));
    while (end > 0 && isContinuation(s[end]))
        --end;
    return s.substr(0, end);
}

} // namespace server::sqlfunctions
