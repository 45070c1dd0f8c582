// SPDX-License-Identifier: MIT
#include "functions.h"

#include "server/datetext.h"
#include "server/errormap.h"
#include "server/oradateformat.h"
#include "server/oranumber.h"
#include "server/oranumberformat.h"
#include "server/sessionstate.h"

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

namespace server {
namespace {

// ---------------------------------------------------------------------------------------------
// Reading arguments the way Oracle converts them

const char *const invalidNumber = "ORA-01722: invalid number";

SessionState &session(sqlite3_context *ctx)
{
    return *static_cast<SessionState *>(sqlite3_user_data(ctx));
}

// Oracle has no empty string: '' is Null wherever it appears.
bool isNull(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool isNumeric(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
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

// A number as SQLite holds it.
struct Number
{
    bool isInteger = true;
    std::int64_t i = 0;
    double d = 0;

    double real() const { return isInteger ? double(i) : d; }
    OraNumber decimal() const { return isInteger ? OraNumber::fromInt64(i) : OraNumber::fromDouble(d); }
};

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

// Text as Oracle sees a value: numbers as TO_CHAR writes them with the session's decimal
// character; dates are already text.
struct Text
{
    std::string_view bytes;
    QByteArray owned; // holds `bytes` when the text had to be made
};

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

// ---------------------------------------------------------------------------------------------
// Setting results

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

// ---------------------------------------------------------------------------------------------
// UTF-8: Oracle counts characters, SQLite hands us bytes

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

// The bytes of each character, in order.
template <typename F> void forEachChar(std::string_view s, F f)
{
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i + 1;
        while (j < s.size() && isContinuation(s[j]))
            ++j;
        f(s.substr(i, j - i));
        i = j;
    }
}

bool tooLong(sqlite3_context *ctx, std::int64_t bytes)
{
    if (bytes <= sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
        return false;
    sqlite3_result_error_toobig(ctx);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Null handling and DECODE

// SQL function: NVL(A, B). A unless it is Null, else B; the value keeps its type.
void nvlFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValue(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

// SQL function: NVL2(A, B, C). B when A is not Null, else C.
void nvl2Func(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValue(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

bool sameNumber(const Number &a, const Number &b)
{
    if (a.isInteger && b.isInteger)
        return a.i == b.i;
    return a.real() == b.real();
}

// SQL function: DECODE(EXPR, SEARCH1, RESULT1, ... [, DEFAULT]). Two Nulls are equal here;
// EXPR and every search are converted to the type of the first search (a text search after
// a numeric one must be a number: ORA-01722), and the value returned to the type of the
// first result. Searches after the matching one are not looked at, as Oracle short-circuits.
void decodeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        resultError(ctx, "ORA-00938: not enough arguments for function");
        return;
    }
    sqlite3_value *expr = argv[0];
    const int pairs = (argc - 1) / 2;
    sqlite3_value *chosen = argc % 2 == 0 ? argv[argc - 1] : nullptr;
    bool numeric = false;
    for (int k = 0; k < pairs; ++k) {
        if (!isNull(argv[1 + 2 * k])) {
            numeric = isNumeric(argv[1 + 2 * k]);
            break;
        }
    }
    std::optional<Number> exprNumber;
    std::optional<Text> exprText;
    for (int k = 0; k < pairs; ++k) {
        sqlite3_value *search = argv[1 + 2 * k];
        bool match = false;
        if (isNull(expr) || isNull(search)) {
            match = isNull(expr) && isNull(search);
        } else if (numeric) {
            Number s;
            if (!exprNumber) {
                exprNumber.emplace();
                if (!readNumber(ctx, expr, *exprNumber))
                    return;
            }
            if (!readNumber(ctx, search, s))
                return;
            match = sameNumber(*exprNumber, s);
        } else {
            if (!exprText)
                exprText = textOf(ctx, expr);
            match = exprText->bytes == textOf(ctx, search).bytes;
        }
        if (match) {
            chosen = argv[2 + 2 * k];
            break;
        }
    }
    if (!chosen || isNull(chosen)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_value *first = argv[2];
    if (!isNull(first) && isNumeric(first) && !isNumeric(chosen)) {
        Number n;
        if (readNumber(ctx, chosen, n))
            resultNumber(ctx, n);
    } else if (!isNull(first) && !isNumeric(first) && isNumeric(chosen)) {
        resultText(ctx, textOf(ctx, chosen).bytes);
    } else {
        sqlite3_result_value(ctx, chosen);
    }
}

// ---------------------------------------------------------------------------------------------
// Conversions

// SQL function: TO_NUMBER(X [, FORMAT]). Text read with the session's decimal character (or
// the format model); numbers pass through; text that is not a number is ORA-01722.
void toNumberFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    if (argc == 1) {
        Number n;
        if (readNumber(ctx, argv[0], n))
            resultNumber(ctx, n);
        return;
    }
    const auto format = NumberFormat::parse(qtextOf(argv[1]));
    if (!format) {
        resultError(ctx, "ORA-01481: invalid number format model");
        return;
    }
    const SessionState &s = session(ctx);
    const auto n = format->read(qtextOf(argv[0]), s.decimalChar, s.groupChar);
    if (!n)
        resultError(ctx, invalidNumber);
    else
        resultNumber(ctx, numberFrom(*n));
}

std::optional<QDateTime> dateOf(sqlite3_value *v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const std::string_view b = bytesOf(v);
    return dateFromStorage(b.data(), int(b.size()));
}

// TO_DATE's work: `text` read with `model`; false with the error set when it does not fit.
bool readDate(sqlite3_context *ctx, const QString &text, const QString &model, QDateTime &out)
{
    const auto format = DateFormat::parse(model);
    if (!format) {
        resultError(ctx, "ORA-01821: date format not recognized");
        return false;
    }
    const char *error = nullptr;
    const auto date = format->read(text, QDate::currentDate(), &error);
    if (!date) {
        resultError(ctx, error);
        return false;
    }
    out = *date;
    return true;
}

// SQL function: TO_CHAR(X [, FORMAT]). Numbers: Oracle's shortest text (".5", "1,5" with
// the session's decimal character) or a number format model ('FM00000', '09', '999G990D00').
// Dates (text in the storage layout): a date format model, the session's date format when
// there is none. Other text comes back as it is, or through TO_NUMBER for a number model.
void toCharFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const SessionState &s = session(ctx);
    const QString model = argc > 1 ? qtextOf(argv[1]) : QString();
    const auto formatNumber = [&](const Number &n) {
        if (argc == 1) {
            resultText(ctx, n.decimal().toText(s.decimalChar));
            return;
        }
        const auto format = NumberFormat::parse(model);
        if (!format)
            resultError(ctx, "ORA-01481: invalid number format model");
        else
            resultText(ctx, format->format(n.decimal(), s.decimalChar, s.groupChar));
    };
    const auto formatDate = [&](const QDateTime &date) {
        const auto format = DateFormat::parse(argc > 1 ? model : s.dateFormat);
        if (!format)
            resultError(ctx, "ORA-01821: date format not recognized");
        else
            resultText(ctx, format->format(date));
    };

    if (isNumeric(argv[0])) {
        Number n;
        readNumber(ctx, argv[0], n);
        formatNumber(n);
        return;
    }
    if (const auto date = dateOf(argv[0])) {
        if (argc == 1 || DateFormat::parse(model)) {
            formatDate(*date);
            return;
        }
    } else if (argc == 1) {
        resultValue(ctx, argv[0]);
        return;
    }
    if (NumberFormat::parse(model)) {
        Number n;
        if (readNumber(ctx, argv[0], n))
            formatNumber(n);
        return;
    }
    if (!DateFormat::parse(model)) {
        resultError(ctx, "ORA-01821: date format not recognized");
        return;
    }
    // Text that is not a stored date, with a date model: read it as the session writes dates.
    QDateTime date;
    if (readDate(ctx, qtextOf(argv[0]), s.dateFormat, date))
        formatDate(date);
}

// SQL function: TO_DATE(TEXT [, FORMAT]). Read with the format model, the session's date
// format when there is none; a value already in the storage layout passes through. Errors
// are Oracle's for the case: ORA-01843 (month), ORA-01847/ORA-01839 (day), ORA-01858 and
// ORA-01861 (text that does not fit the model), ORA-01830 (text left over).
void toDateFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (dateOf(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const Text text = textOf(ctx, argv[0]);
    QDateTime date;
    if (readDate(ctx, QString::fromUtf8(text.bytes.data(), qsizetype(text.bytes.size())),
                 argc > 1 ? qtextOf(argv[1]) : session(ctx).dateFormat, date))
        resultDate(ctx, date);
}

// SQL function: ORA_DATE_IN(X). What a DATE column stores for a value given to it: the
// storage layout as it is, any other text read with the session's date format.
void oraDateInFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    toDateFunc(ctx, 1, argv);
}

// ---------------------------------------------------------------------------------------------
// TRUNC and ROUND, for numbers and for dates

template <bool Round> void truncRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (const auto date = dateOf(argv[0])) {
        const QString unit = argc > 1 ? qtextOf(argv[1]) : QStringLiteral("DD");
        const auto result = Round ? roundDate(*date, unit) : truncateDate(*date, unit);
        if (!result)
            resultError(ctx, "ORA-01821: date format not recognized");
        else
            resultDate(ctx, *result);
        return;
    }
    Number x;
    std::int64_t decimals = 0;
    if (!readNumber(ctx, argv[0], x) || (argc > 1 && !readWhole(ctx, argv[1], decimals)))
        return;
    if (x.isInteger && decimals >= 0) {
        sqlite3_result_int64(ctx, x.i);
        return;
    }
    const int places = int(std::clamp<std::int64_t>(decimals, -400, 400));
    const OraNumber n = Round ? x.decimal().rounded(places) : x.decimal().truncated(places);
    if (x.isInteger && n.toInt64())
        sqlite3_result_int64(ctx, *n.toInt64());
    else
        resultNumber(ctx, {false, 0, n.toDouble()});
}

// SQL function: TRUNC(X [, N | UNIT]). Numbers toward zero at N decimals (TRUNC(15.7, -1)
// is 10); dates to the start of the unit ('DD' midnight by default, 'MM', 'YYYY', ...).
void truncFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    truncRound<false>(ctx, argc, argv);
}

// SQL function: ROUND(X [, N | UNIT]). Halves away from zero, decided on the decimal value
// (ROUND(2.675, 2) is 2.68 although the double is 2.67499...); dates to the nearest unit.
void roundFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    truncRound<true>(ctx, argc, argv);
}

// ---------------------------------------------------------------------------------------------
// Text

// SQL function: SUBSTR(S, POS [, LEN]). Characters, not bytes; POS 0 counts as 1, a
// negative POS counts from the end; LEN below 1 gives Null, and so does an empty result.
void substrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s;
    std::int64_t pos = 0;
    std::int64_t len = INT64_MAX;
    if (!readText(ctx, argv[0], s) || !readWhole(ctx, argv[1], pos) ||
        (argc > 2 && !readWhole(ctx, argv[2], len)))
        return;
    const std::int64_t count = charCount(s.bytes);
    std::int64_t start = pos > 0 ? pos - 1 : pos == 0 ? 0 : count + pos;
    if (start < 0 || start >= count || len < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, charSlice(s.bytes, start, len));
}

// SQL function: INSTR(S, SUB [, POS [, OCCURRENCE]]). Character position of the
// OCCURRENCE-th SUB from POS (backwards from the end when POS is negative), 0 when absent.
void instrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s, sub;
    std::int64_t pos = 1;
    std::int64_t occurrence = 1;
    if (!readText(ctx, argv[0], s) || !readText(ctx, argv[1], sub) ||
        (argc > 2 && !readWhole(ctx, argv[2], pos)) || (argc > 3 && !readWhole(ctx, argv[3], occurrence)))
        return;
    if (occurrence < 1) {
        const QByteArray message =
            "ORA-01428: argument '" + QByteArray::number(qint64(occurrence)) + "' is out of range";
        resultError(ctx, message.constData());
        return;
    }
    const std::int64_t count = charCount(s.bytes);
    std::size_t found = std::string_view::npos;
    if (pos > 0) {
        std::size_t from = pos - 1 < count ? charOffset(s.bytes, pos - 1) : s.bytes.size();
        for (std::int64_t k = 0; k < occurrence; ++k) {
            found = s.bytes.find(sub.bytes, from);
            if (found == std::string_view::npos)
                break;
            from = found + 1; // occurrences may overlap, as on Oracle
        }
    } else if (pos < 0 && count + pos >= 0) {
        std::size_t from = charOffset(s.bytes, count + pos);
        for (std::int64_t k = 0; k < occurrence; ++k) {
            found = s.bytes.rfind(sub.bytes, from);
            if (found == std::string_view::npos || found == 0) {
                if (k + 1 < occurrence)
                    found = std::string_view::npos;
                break;
            }
            from = found - 1;
        }
    }
    sqlite3_result_int64(ctx, found == std::string_view::npos ? 0 : charCount(s.bytes.substr(0, found)) + 1);
}

// SQL function: LENGTH(S). Characters; Null for Null (and so for '').
void lengthFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Text s;
    if (readText(ctx, argv[0], s))
        sqlite3_result_int64(ctx, charCount(s.bytes));
}

template <bool Left> void pad(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s;
    Text fill;
    std::int64_t width = 0;
    if (!readText(ctx, argv[0], s) || !readWhole(ctx, argv[1], width) ||
        (argc > 2 && !readText(ctx, argv[2], fill)))
        return;
    if (argc == 2)
        fill.bytes = " ";
    if (width < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t count = charCount(s.bytes);
    if (count >= width) {
        resultText(ctx, charSlice(s.bytes, 0, width)); // too long: cut to the width
        return;
    }
    const std::int64_t fillChars = charCount(fill.bytes);
    const std::int64_t missing = width - count;
    if (fillChars == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (tooLong(ctx, std::int64_t(s.bytes.size()) + std::min<std::int64_t>(missing, INT64_MAX / 8) * 4))
        return;
    std::string padding;
    for (std::int64_t k = 0; k < missing / fillChars; ++k)
        padding += fill.bytes;
    padding += charSlice(fill.bytes, 0, missing % fillChars);
    const std::string out = Left ? padding + std::string(s.bytes) : std::string(s.bytes) + padding;
    resultText(ctx, out);
}

// SQL function: LPAD(S, N [, PAD]). S filled on the left with PAD (a blank by default) to N
// characters, or cut to N; Null when N is below 1.
void lpadFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    pad<true>(ctx, argc, argv);
}

// SQL function: RPAD(S, N [, PAD]). As LPAD, filling on the right.
void rpadFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    pad<false>(ctx, argc, argv);
}

// SQL function: REPLACE(S, FROM [, TO]). Every FROM replaced by TO; a Null TO removes them,
// a Null FROM leaves S as it is.
void replaceFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s;
    if (!readText(ctx, argv[0], s))
        return;
    if (isNull(argv[1])) {
        resultText(ctx, s.bytes);
        return;
    }
    const Text from = textOf(ctx, argv[1]);
    const Text to = argc > 2 && !isNull(argv[2]) ? textOf(ctx, argv[2]) : Text{};
    std::string out;
    std::size_t at = 0;
    for (std::size_t found; (found = s.bytes.find(from.bytes, at)) != std::string_view::npos;
         at = found + from.bytes.size()) {
        out += s.bytes.substr(at, found - at);
        out += to.bytes;
        if (tooLong(ctx, std::int64_t(out.size())))
            return;
    }
    out += s.bytes.substr(at);
    resultText(ctx, out);
}

// Strips the characters of `set` from the chosen ends of s.
std::string_view strip(std::string_view s, std::string_view set, bool left, bool right)
{
    const auto inSet = [set](std::string_view ch) { return set.find(ch) != std::string_view::npos; };
    if (left) {
        std::size_t begin = 0;
        forEachChar(s, [&](std::string_view ch) {
            if (begin == std::size_t(ch.data() - s.data()) && inSet(ch))
                begin += ch.size();
        });
        s.remove_prefix(begin);
    }
    if (right) {
        std::size_t end = s.size();
        while (end > 0) {
            std::size_t start = end - 1;
            while (start > 0 && isContinuation(s[start]))
                --start;
            if (!inSet(s.substr(start, end - start)))
                break;
            end = start;
        }
        s = s.substr(0, end);
    }
    return s;
}

// SQL function: TRIM(S [, C]). Blanks (or the one character C) off both ends; Null when
// nothing is left.
void trimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s, c;
    if (!readText(ctx, argv[0], s) || (argc > 1 && !readText(ctx, argv[1], c)))
        return;
    if (argc > 1 && charCount(c.bytes) != 1) {
        resultError(ctx, "ORA-30001: trim set should have only one character");
        return;
    }
    resultText(ctx, strip(s.bytes, argc > 1 ? c.bytes : " ", true, true));
}

// SQL function: LTRIM(S [, SET]). The characters of SET (a blank by default) off the left.
void ltrimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s, set;
    if (readText(ctx, argv[0], s) && (argc == 1 || readText(ctx, argv[1], set)))
        resultText(ctx, strip(s.bytes, argc > 1 ? set.bytes : " ", true, false));
}

// SQL function: RTRIM(S [, SET]). The characters of SET (a blank by default) off the right.
void rtrimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s, set;
    if (readText(ctx, argv[0], s) && (argc == 1 || readText(ctx, argv[1], set)))
        resultText(ctx, strip(s.bytes, argc > 1 ? set.bytes : " ", false, true));
}

template <bool Upper> void changeCase(sqlite3_context *ctx, sqlite3_value **argv)
{
    Text s;
    if (!readText(ctx, argv[0], s))
        return;
    const bool ascii = std::all_of(s.bytes.begin(), s.bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        std::string out(s.bytes);
        for (char &c : out)
            c = Upper ? char(std::toupper(static_cast<unsigned char>(c)))
                      : char(std::tolower(static_cast<unsigned char>(c)));
        resultText(ctx, out);
        return;
    }
    const QString text = QString::fromUtf8(s.bytes.data(), qsizetype(s.bytes.size()));
    resultText(ctx, Upper ? text.toUpper() : text.toLower());
}

// SQL function: UPPER(S). Every letter, accented ones included: UPPER('ação') is 'AÇÃO'.
void upperFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    changeCase<true>(ctx, argv);
}

// SQL function: LOWER(S). Every letter, accented ones included.
void lowerFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    changeCase<false>(ctx, argv);
}

// Oracle's LIKE on characters: '_' one character, '%' any run, case and accents significant.
bool likeMatch(const QList<uint> &pattern, const QList<char> &wild, const QList<uint> &text)
{
    // `wild` marks, per pattern character, 1 for '_', 2 for '%', 0 for a literal.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (wild[p] == 1 || (wild[p] == 0 && pattern[p] == text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && wild[p] == 2) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && wild[p] == 2)
        ++p;
    return p == pattern.size();
}

// SQL function: LIKE(PATTERN, TEXT [, ESCAPE]). SQLite's "TEXT LIKE PATTERN" calls it with
// the pattern first. Case-sensitive, on characters; the escape character makes the next '%',
// '_' or itself literal.
void likeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto ucs4 = [ctx](sqlite3_value *v) {
        const Text t = textOf(ctx, v);
        return QString::fromUtf8(t.bytes.data(), qsizetype(t.bytes.size())).toUcs4();
    };
    const QList<uint> raw = ucs4(argv[0]);
    std::optional<uint> escape;
    if (argc > 2) {
        const QList<uint> e = ucs4(argv[2]);
        if (e.size() != 1) {
            resultError(ctx, "ORA-01425: escape character must be character string of length 1");
            return;
        }
        escape = e.front();
    }
    QList<uint> pattern;
    QList<char> wild;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const uint c = raw[i];
        if (escape && c == *escape) {
            if (i + 1 == raw.size() || (raw[i + 1] != '%' && raw[i + 1] != '_' && raw[i + 1] != *escape)) {
                resultError(ctx, "ORA-01424: missing or illegal character following the escape character");
                return;
            }
            pattern.append(raw[++i]);
            wild.append(0);
        } else {
            pattern.append(c);
            wild.append(c == '_' ? 1 : c == '%' ? 2 : 0);
        }
    }
    sqlite3_result_int(ctx, likeMatch(pattern, wild, ucs4(argv[1])) ? 1 : 0);
}

// SQL function: ORA_CONCAT(A, B, ...). Oracle's ||: Null operands count as '', numbers are
// written as TO_CHAR writes them, stored dates stay as they are; Null when all is empty.
void concatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    for (int i = 0; i < argc; ++i) {
        if (!isNull(argv[i]))
            out += textOf(ctx, argv[i]).bytes;
    }
    if (!tooLong(ctx, std::int64_t(out.size())))
        resultText(ctx, out);
}

// ---------------------------------------------------------------------------------------------
// Session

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

// ---------------------------------------------------------------------------------------------
// Numbers

int compareNumbers(const Number &a, const Number &b)
{
    if (a.isInteger && b.isInteger)
        return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    return a.real() < b.real() ? -1 : a.real() > b.real() ? 1 : 0;
}

// GREATEST and LEAST: the first argument decides whether all compare as numbers or as text.
template <int Sign> void extreme(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 1) {
        resultError(ctx, "ORA-00938: not enough arguments for function");
        return;
    }
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    if (isNumeric(argv[0])) {
        Number best;
        for (int i = 0; i < argc; ++i) {
            Number n;
            if (!readNumber(ctx, argv[i], n))
                return;
            if (i == 0 || compareNumbers(n, best) * Sign > 0)
                best = n;
        }
        resultNumber(ctx, best);
        return;
    }
    Text best = textOf(ctx, argv[0]);
    for (int i = 1; i < argc; ++i) {
        Text t = textOf(ctx, argv[i]);
        if (t.bytes.compare(best.bytes) * Sign > 0)
            best = std::move(t);
    }
    resultText(ctx, best.bytes);
}

// SQL function: GREATEST(A, B, ...). Null if any argument is Null.
void greatestFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    extreme<1>(ctx, argc, argv);
}

// SQL function: LEAST(A, B, ...). Null if any argument is Null.
void leastFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    extreme<-1>(ctx, argc, argv);
}

// SQL function: ABS(X).
void absFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Number x;
    if (!readNumber(ctx, argv[0], x))
        return;
    if (x.isInteger && x.i != INT64_MIN)
        resultNumber(ctx, {true, x.i < 0 ? -x.i : x.i, 0});
    else
        resultNumber(ctx, {false, 0, std::fabs(x.real())});
}

// SQL function: SIGN(X). -1, 0 or 1.
void signFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Number x;
    if (readNumber(ctx, argv[0], x))
        sqlite3_result_int(ctx, x.real() < 0 ? -1 : x.real() > 0 ? 1 : 0);
}

// SQL function: MOD(A, B). A - B * TRUNC(A / B), so the sign follows A; MOD(A, 0) is A.
// Decided on the decimal values, so MOD(0.3, 0.1) is 0 as on Oracle.
void modFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Number a, b;
    if (!readNumber(ctx, argv[0], a) || !readNumber(ctx, argv[1], b))
        return;
    if (b.real() == 0) {
        resultNumber(ctx, a);
        return;
    }
    if (a.isInteger && b.isInteger) {
        sqlite3_result_int64(ctx, b.i == -1 ? 0 : a.i % b.i);
        return;
    }
    const OraNumber da = a.decimal(), db = b.decimal();
    const int scale = std::max(da.decimalPlaces(), db.decimalPlaces());
    const auto ia = da.shifted(scale).toInt64(), ib = db.shifted(scale).toInt64();
    if (ia && ib && *ib != 0)
        resultNumber(ctx, {false, 0, OraNumber::fromInt64(*ia % *ib).shifted(-scale).toDouble()});
    else
        resultNumber(ctx, {false, 0, std::fmod(a.real(), b.real())});
}

template <bool Ceil> void ceilFloor(sqlite3_context *ctx, sqlite3_value **argv)
{
    Number x;
    if (!readNumber(ctx, argv[0], x))
        return;
    if (x.isInteger) {
        sqlite3_result_int64(ctx, x.i);
        return;
    }
    // On the decimal value: CEIL(0.1 * 30) is 3, not the 4 that 3.0000000000000004 would give.
    const OraNumber n = x.decimal();
    double whole = n.truncated(0).toDouble();
    if (!n.isIntegral() && (Ceil ? !n.isNegative() : n.isNegative()))
        whole += Ceil ? 1 : -1;
    resultNumber(ctx, {false, 0, whole});
}

// SQL function: CEIL(X). The smallest whole number not below X.
void ceilFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    ceilFloor<true>(ctx, argv);
}

// SQL function: FLOOR(X). The largest whole number not above X.
void floorFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    ceilFloor<false>(ctx, argv);
}

QByteArray outOfRange(sqlite3_context *ctx, const Number &argument)
{
    return "ORA-01428: argument '" + argument.decimal().toText(session(ctx).decimalChar).toUtf8() +
           "' is out of range";
}

// SQL function: POWER(A, B). Whole powers of whole numbers stay whole while they fit; a
// negative base needs a whole exponent (ORA-01428).
void powerFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Number a, b;
    if (!readNumber(ctx, argv[0], a) || !readNumber(ctx, argv[1], b))
        return;
    if (a.isInteger && b.isInteger && b.i >= 0 && a.i != INT64_MIN) {
        std::int64_t result = 1;
        bool fits = true;
        if (a.i >= -1 && a.i <= 1) {
            result = b.i == 0 ? 1 : a.i == -1 ? (b.i % 2 ? -1 : 1) : a.i;
        } else {
            // |a| >= 2, so this overflows within 63 rounds.
            for (std::int64_t k = 0; k < b.i && fits; ++k) {
                fits = std::abs(result) <= INT64_MAX / std::abs(a.i);
                result *= fits ? a.i : 1;
            }
        }
        if (fits) {
            sqlite3_result_int64(ctx, result);
            return;
        }
    }
    const double r = std::pow(a.real(), b.real());
    if (std::isnan(r)) {
        resultError(ctx, outOfRange(ctx, a).constData());
        return;
    }
    resultNumber(ctx, {false, 0, r});
}

// SQL function: SQRT(X). ORA-01428 for a negative X.
void sqrtFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Number x;
    if (!readNumber(ctx, argv[0], x))
        return;
    if (x.real() < 0)
        resultError(ctx, outOfRange(ctx, x).constData());
    else
        resultNumber(ctx, {false, 0, std::sqrt(x.real())});
}

// ---------------------------------------------------------------------------------------------
// SUM

// Lives in SQLite's aggregate context, which starts zero-filled.
struct SumState
{
    double sum;          // Neumaier: the running sum ...
    double compensation; // ... and the low-order part it lost
    std::int64_t integerSum;
    std::int64_t count;     // non-Null values in the frame
    std::int64_t realCount; // of which not integers
    bool overflow;          // the integer sum left 64 bits at some point
};

void neumaier(SumState &s, double value)
{
    const double t = s.sum + value;
    if (!std::isfinite(t)) {
        s.sum = t;
        s.compensation = 0;
        return;
    }
    if (std::fabs(s.sum) >= std::fabs(value))
        s.compensation += (s.sum - t) + value;
    else
        s.compensation += (value - t) + s.sum;
    s.sum = t;
}

template <int Direction> void sumAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s)
        return;
    // As SQLite's own sum: numeric text counts as its number, other text as 0.0.
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    s->count += Direction;
    if (type == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_value_int64(argv[0]);
        const std::int64_t sum = s->integerSum;
        const bool overflows = Direction > 0
                                   ? (v > 0 && sum > INT64_MAX - v) || (v < 0 && sum < INT64_MIN - v)
                                   : (v < 0 && sum > INT64_MAX + v) || (v > 0 && sum < INT64_MIN + v);
        if (overflows)
            s->overflow = true;
        else
            s->integerSum = Direction > 0 ? sum + v : sum - v;
        neumaier(*s, Direction * double(v));
    } else {
        s->realCount += Direction;
        neumaier(*s, Direction * sqlite3_value_double(argv[0]));
    }
}

void sumResult(sqlite3_context *ctx)
{
    const auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0)
        sqlite3_result_null(ctx);
    else if (s->realCount == 0 && !s->overflow)
        sqlite3_result_int64(ctx, s->integerSum);
    else
        sqlite3_result_double(ctx, s->sum + s->compensation);
}

// SQL function: SUM(X), aggregate and window. Compensated (Neumaier) so that money figures
// do not drift: one million times 0.1 is 100000 to ten decimals. An INTEGER while every
// value is one and the total fits, a REAL otherwise, Null when there was no value.
void sumStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sumAdd<1>(ctx, argc, argv);
}

void sumInverse(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sumAdd<-1>(ctx, argc, argv);
}

// ---------------------------------------------------------------------------------------------
// The table

using ScalarFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Aggregate
{
    ScalarFunction step;
    void (*final)(sqlite3_context *);
    void (*value)(sqlite3_context *);
    ScalarFunction inverse;
};

struct Function
{
    const char *name;
    int nArgs; // -1: any number
    int flags;
    ScalarFunction function;
    const Aggregate *aggregate = nullptr;
};

// The result depends on the arguments alone.
constexpr int pureFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
// The result also reads the session (NLS characters, date format, user), which changes only
// between statements; SQLite may still fold a constant call once per statement, and nothing
// in the schema indexes on these.
constexpr int sessionFlags = pureFlags;
// A different answer on every call.
constexpr int volatileFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;

const Aggregate sumAggregate{sumStep, sumResult, sumResult, sumInverse};

const Function functions[] = {
    {"NVL", 2, pureFlags, nvlFunc},
    {"NVL2", 3, pureFlags, nvl2Func},
    {"DECODE", -1, sessionFlags, decodeFunc},
    {"TO_NUMBER", 1, sessionFlags, toNumberFunc},
    {"TO_NUMBER", 2, sessionFlags, toNumberFunc},
    {"TO_CHAR", 1, sessionFlags, toCharFunc},
    {"TO_CHAR", 2, sessionFlags, toCharFunc},
    {"TO_DATE", 1, sessionFlags, toDateFunc},
    {"TO_DATE", 2, sessionFlags, toDateFunc},
    {"ORA_DATE_IN", 1, sessionFlags, oraDateInFunc},
    {"TRUNC", 1, sessionFlags, truncFunc},
    {"TRUNC", 2, sessionFlags, truncFunc},
    {"ROUND", 1, sessionFlags, roundFunc},
    {"ROUND", 2, sessionFlags, roundFunc},
    {"SUBSTR", 2, sessionFlags, substrFunc},
    {"SUBSTR", 3, sessionFlags, substrFunc},
    {"INSTR", 2, sessionFlags, instrFunc},
    {"INSTR", 3, sessionFlags, instrFunc},
    {"INSTR", 4, sessionFlags, instrFunc},
    {"LENGTH", 1, sessionFlags, lengthFunc},
    {"LPAD", 2, sessionFlags, lpadFunc},
    {"LPAD", 3, sessionFlags, lpadFunc},
    {"RPAD", 2, sessionFlags, rpadFunc},
    {"RPAD", 3, sessionFlags, rpadFunc},
    {"REPLACE", 2, sessionFlags, replaceFunc},
    {"REPLACE", 3, sessionFlags, replaceFunc},
    {"TRIM", 1, sessionFlags, trimFunc},
    {"TRIM", 2, sessionFlags, trimFunc},
    {"LTRIM", 1, sessionFlags, ltrimFunc},
    {"LTRIM", 2, sessionFlags, ltrimFunc},
    {"RTRIM", 1, sessionFlags, rtrimFunc},
    {"RTRIM", 2, sessionFlags, rtrimFunc},
    {"UPPER", 1, sessionFlags, upperFunc},
    {"LOWER", 1, sessionFlags, lowerFunc},
    {"LIKE", 2, sessionFlags, likeFunc},
    {"LIKE", 3, sessionFlags, likeFunc},
    {"ORA_CONCAT", -1, sessionFlags, concatFunc},
    {"ORA_SYSDATE", 0, volatileFlags, sysdateFunc},
    {"ORA_USER", 0, sessionFlags, userFunc},
    {"GREATEST", -1, sessionFlags, greatestFunc},
    {"LEAST", -1, sessionFlags, leastFunc},
    {"ABS", 1, sessionFlags, absFunc},
    {"SIGN", 1, sessionFlags, signFunc},
    {"MOD", 2, sessionFlags, modFunc},
    {"CEIL", 1, sessionFlags, ceilFunc},
    {"FLOOR", 1, sessionFlags, floorFunc},
    {"POWER", 2, sessionFlags, powerFunc},
    {"SQRT", 1, sessionFlags, sqrtFunc},
    {"SUM", 1, pureFlags, nullptr, &sumAggregate},
};

} // namespace

void registerOracleFunctions(sqlite3 *db, SessionState *state)
{
    for (const Function &f : functions) {
        const Aggregate *a = f.aggregate;
        const int rc = a ? sqlite3_create_window_function(db, f.name, f.nArgs, f.flags, state, a->step,
                                                          a->final, a->value, a->inverse, nullptr)
                         : sqlite3_create_function_v2(db, f.name, f.nArgs, f.flags, state, f.function,
                                                      nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteError(db, rc);
    }
}

} // namespace server
