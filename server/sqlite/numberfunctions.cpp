// SPDX-License-Identifier: MIT
// Numbers: comparisons, arithmetic functions and the SUM aggregate.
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

namespace server::sqlfunctions {
namespace {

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

const Aggregate sumAggregate{sumStep, sumResult, sumResult, sumInverse};

} // namespace

std::span<const FunctionDef> numberFunctions()
{
    static const FunctionDef table[] = {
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
    return table;
}

} // namespace server::sqlfunctions
