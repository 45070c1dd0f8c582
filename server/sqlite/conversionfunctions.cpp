// SPDX-License-Identifier: MIT
// Conversions between numbers, dates and text, and TRUNC and ROUND of both.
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

#include <QRegularExpression>

namespace server::sqlfunctions {
namespace {

// The decimal and group characters of TO_CHAR's and TO_NUMBER's third argument
// ("NLS_NUMERIC_CHARACTERS = ',.'"), the session's when it names none; false with ORA-12702
// set when the argument is not one Oracle reads.
bool numericCharacters(sqlite3_context *ctx, int argc, sqlite3_value **argv, QChar &decimal, QChar &group)
{
    const SessionState &s = session(ctx);
    decimal = s.decimalChar;
    group = s.groupChar;
    if (argc < 3)
        return true;
    static const QRegularExpression setting(
        QStringLiteral(R"(^\s*NLS_NUMERIC_CHARACTERS\s*=\s*'(.)(.)'\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = setting.match(qtextOf(argv[2]));
    if (!m.hasMatch() || m.captured(1) == m.captured(2)) {
        resultError(ctx, "ORA-12702: invalid NLS parameter string used in SQL function");
        return false;
    }
    decimal = m.captured(1).front();
    group = m.captured(2).front();
    return true;
}

// SQL function: TO_NUMBER(X [, FORMAT [, NLS]]). Text read with the session's decimal
// character (or the format model, with the characters NLS names); numbers pass through; text
// that is not a number is ORA-01722.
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
    QChar decimal, group;
    if (!numericCharacters(ctx, argc, argv, decimal, group))
        return;
    const auto n = format->read(qtextOf(argv[0]), decimal, group);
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
        QChar decimal, group;
        if (!format)
            resultError(ctx, "ORA-01481: invalid number format model");
        else if (numericCharacters(ctx, argc, argv, decimal, group))
            resultText(ctx, format->format(n.decimal(), decimal, group));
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

// SQL function: ORA_CAST_NUMBER(X [, P [, S]]). CAST(X AS NUMBER(P, S)): text through
// TO_NUMBER (ORA-01722), rounded to S decimals, ORA-01438 when more than P - S digits are left
// before the point.
void castNumberFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Number x;
    std::int64_t precision = 38, scale = 0;
    if (!readNumber(ctx, argv[0], x) || (argc > 1 && !readWhole(ctx, argv[1], precision)) ||
        (argc > 2 && !readWhole(ctx, argv[2], scale)))
        return;
    if (argc == 1) {
        resultNumber(ctx, x);
        return;
    }
    const OraNumber n = x.decimal().rounded(int(std::clamp<std::int64_t>(scale, -84, 127)));
    if (n.magnitude() > precision - scale) {
        resultError(ctx, "ORA-01438: value larger than specified precision allowed for this column");
        return;
    }
    resultNumber(ctx, numberFrom(n));
}

// SQL function: ORA_CAST_TEXT(X, N, BLANK_PADDED). CAST(X AS VARCHAR2(N)), or CHAR(N) when
// BLANK_PADDED is 1 (filled with blanks to N bytes): numbers as TO_CHAR writes them, dates in
// the session's format; ORA-25137 when the text is longer than N bytes.
void castTextFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QByteArray text;
    if (const auto date = dateOf(argv[0])) {
        const auto format = DateFormat::parse(session(ctx).dateFormat);
        text = format ? format->format(*date).toUtf8() : QByteArray();
    } else {
        const Text t = textOf(ctx, argv[0]);
        text = QByteArray(t.bytes.data(), qsizetype(t.bytes.size()));
    }
    const std::int64_t size = sqlite3_value_int64(argv[1]);
    if (text.size() > size) {
        resultError(ctx, "ORA-25137: Data value out of range");
        return;
    }
    if (sqlite3_value_int(argv[2]) == 1)
        text += QByteArray(qsizetype(size - text.size()), ' ');
    resultText(ctx, std::string_view(text.constData(), std::size_t(text.size())));
}

} // namespace

std::span<const FunctionDef> conversionFunctions()
{
    static const FunctionDef table[] = {
        {"TO_NUMBER", 1, sessionFlags, toNumberFunc},
        {"TO_NUMBER", 2, sessionFlags, toNumberFunc},
        {"TO_NUMBER", 3, sessionFlags, toNumberFunc},
        {"TO_CHAR", 1, sessionFlags, toCharFunc},
        {"TO_CHAR", 2, sessionFlags, toCharFunc},
        {"TO_CHAR", 3, sessionFlags, toCharFunc},
        {"TO_DATE", 1, sessionFlags, toDateFunc},
        {"TO_DATE", 2, sessionFlags, toDateFunc},
        {"ORA_DATE_IN", 1, sessionFlags, oraDateInFunc},
        {"TRUNC", 1, sessionFlags, truncFunc},
        {"TRUNC", 2, sessionFlags, truncFunc},
        {"ROUND", 1, sessionFlags, roundFunc},
        {"ROUND", 2, sessionFlags, roundFunc},
        {"ORA_CAST_NUMBER", 1, sessionFlags, castNumberFunc},
        {"ORA_CAST_NUMBER", 2, sessionFlags, castNumberFunc},
        {"ORA_CAST_NUMBER", 3, sessionFlags, castNumberFunc},
        {"ORA_CAST_TEXT", 3, sessionFlags, castTextFunc},
    };
    return table;
}

} // namespace server::sqlfunctions
