// SPDX-License-Identifier: MIT
#pragma once

// What the SQL functions of the Oracle front share: reading arguments the way Oracle converts
// them, setting results, counting UTF-8 characters, and the shape of a family's function table.
// Each family of functions lives in a file of its own and hands its table to
// registerOracleFunctions.

#include "front/oranumber.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace server {
struct SessionState;
}

namespace server::sqlfunctions {

inline constexpr const char *invalidNumber = "ORA-01722: invalid number";

// A number as SQLite holds it.
struct Number
{
    bool isInteger = true;
    std::int64_t i = 0;
    double d = 0;

    double real() const { return isInteger ? double(i) : d; }
    OraNumber decimal() const { return isInteger ? OraNumber::fromInt64(i) : OraNumber::fromDouble(d); }
};

// Text as Oracle sees a value: numbers as TO_CHAR writes them with the session's decimal
// character; dates are already text.
struct Text
{
    std::string_view bytes;
    QByteArray owned; // holds `bytes` when the text had to be made
};

using ScalarFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Aggregate
{
    ScalarFunction step;
    void (*final)(sqlite3_context *);
    void (*value)(sqlite3_context *);
    ScalarFunction inverse;
};

// One row of a family's table: the SQL name, the number of arguments (-1: any), SQLite's
// flags, and the function (or the aggregate's callbacks).
struct FunctionDef
{
    const char *name;
    int nArgs;
    int flags;
    ScalarFunction function;
    const Aggregate *aggregate = nullptr;
};

// The result depends on the arguments alone.
inline constexpr int pureFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
// The result also reads the session (NLS characters, date format, user), which changes only
// between statements; SQLite may still fold a constant call once per statement, and nothing
// in the schema indexes on these.
inline constexpr int sessionFlags = pureFlags;
// A different answer on every call.
inline constexpr int volatileFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;

// The families, one file each.
std::span<const FunctionDef> nullFunctions();
std::span<const FunctionDef> conversionFunctions();
std::span<const FunctionDef> textFunctions();
std::span<const FunctionDef> sessionFunctions();
std::span<const FunctionDef> numberFunctions();
std::span<const FunctionDef> arithmeticFunctions();
std::span<const FunctionDef> dateFunctions();
std::span<const FunctionDef> subqueryFunctions();

// Reading arguments the way Oracle converts them

SessionState &session(sqlite3_context *ctx);
// Oracle has no empty string: '' is Null wherever it appears.
inline bool isNull(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

inline bool isNumeric(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}
std::string_view bytesOf(sqlite3_value *v);
QString qtextOf(sqlite3_value *v);
// TO_NUMBER's result: an INTEGER when the value is whole and fits, a REAL otherwise.
Number numberFrom(const OraNumber &n);
std::optional<Number> numberFromText(sqlite3_context *ctx, sqlite3_value *v);
// Reads a numeric argument; text goes through TO_NUMBER as Oracle's implicit conversion does.
// Returns false with the result already set (Null for Null, ORA-01722 for text that is not
// a number), so that the caller just returns.
bool readNumber(sqlite3_context *ctx, sqlite3_value *v, Number &out);
// A whole-number argument (positions, lengths, decimals): Oracle truncates the fraction.
bool readWhole(sqlite3_context *ctx, sqlite3_value *v, std::int64_t &out);
Text textOf(sqlite3_context *ctx, sqlite3_value *v);
// Reads a text argument; false with the result set to Null when it is Null or ''.
bool readText(sqlite3_context *ctx, sqlite3_value *v, Text &out);

// Reads a date argument: a stored date, or text read with the session's date format as
// Oracle's implicit conversion reads it. False with the result set (Null, or the error).
bool readDateArgument(sqlite3_context *ctx, sqlite3_value *v, QDateTime &out);

// Setting results

void resultText(sqlite3_context *ctx, std::string_view text); // '' becomes Null
void resultText(sqlite3_context *ctx, const QString &text);
void resultValue(sqlite3_context *ctx, sqlite3_value *v);
void resultNumber(sqlite3_context *ctx, const Number &n); // ORA-01426 when not finite
void resultDate(sqlite3_context *ctx, const QDateTime &value);
void resultError(sqlite3_context *ctx, const char *message);

// UTF-8: Oracle counts characters, SQLite hands us bytes

bool isContinuation(char c);
std::int64_t charCount(std::string_view s);
// Byte offset where character `index` (from 0) begins; s.size() when the text is shorter.
std::size_t charOffset(std::string_view s, std::int64_t index);
// The text of `count` characters from character `from`.
std::string_view charSlice(std::string_view s, std::int64_t from, std::int64_t count);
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

// VARCHAR2 in SQL holds at most 4,000 bytes.
inline constexpr std::int64_t maxVarcharBytes = 4000;

// Whether a text result of `bytes` is over VARCHAR2's limit; sets ORA-01489 when it is, as
// Oracle refuses a concatenation (or a replacement) that would be longer.
bool tooLong(sqlite3_context *ctx, std::int64_t bytes);

// The longest start of `s` that fits in `bytes`, cut between characters.
std::string_view cutToBytes(std::string_view s, std::int64_t bytes);

} // namespace server::sqlfunctions
