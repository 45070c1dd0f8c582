// SPDX-License-Identifier: MIT
// Numbers: comparisons, arithmetic functions and the SUM aggregate.
#include "functionsupport.h"

#include "decimalnumbers.h"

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

// SQL function: REMAINDER(N2, N1). N2 - N1 * N, N the whole number nearest N2 / N1 (the even
// one of two as near); ORA-01476 when N1 is 0.
void remainderFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Number a, b;
    if (!readNumber(ctx, argv[0], a) || !readNumber(ctx, argv[1], b))
        return;
    if (b.real() == 0) {
        resultError(ctx, "ORA-01476: divisor is equal to zero");
        return;
    }
    const double n = std::nearbyint(a.real() / b.real()); // the default rounding: ties to even
    if (a.isInteger && b.isInteger)
        sqlite3_result_int64(ctx, a.i - b.i * std::int64_t(n));
    else
        resultNumber(ctx, {false, 0, a.real() - b.real() * n});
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

// Lives in SQLite's aggregate context, which starts zero-filled and is aligned for 8 bytes
// only: the 128-bit total is kept as two halves.
struct SumState
{
    std::uint64_t unitsLow; // the exact total, in units of 10^-scale
    std::int64_t unitsHigh;
    int scale;
    bool inexact;           // the total left 128 bits: summing on in doubles, compensated
    double sum;             // Neumaier: the running sum ...
    double compensation;    // ... and the low-order part it lost
    std::int64_t count;     // non-Null values in the frame
    std::int64_t realCount; // of which not integers

    Int128 units() const { return Int128(unitsHigh) << 64 | unitsLow; }
    void setUnits(Int128 u)
    {
        unitsLow = std::uint64_t(u);
        unitsHigh = std::int64_t(u >> 64);
    }
};

// Totals up to 10^-30: a sum of money at that scale still has 8 digits before the point.
constexpr int maxSumScale = 30;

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

void becomeInexact(SumState &s, double value)
{
    s.inexact = true;
    s.sum = nearestDouble(s.units(), s.scale);
    s.compensation = 0;
    neumaier(s, value);
}

// The value as whole units of 10^-scale, when it has no more decimals than maxSumScale.
std::optional<std::pair<Int128, int>> unitsOf(const Number &n)
{
    if (const auto scaled = scaledNumber(n))
        return std::pair<Int128, int>(scaled->units, scaled->scale);
    const OraNumber d = n.decimal();
    const int scale = d.decimalPlaces();
    const std::string digits = d.shifted(scale).integerDigits();
    if (scale > maxSumScale || digits.size() > 37)
        return std::nullopt;
    Int128 units = 0;
    for (const char c : digits)
        units = units * 10 + (c - '0');
    return std::pair<Int128, int>(d.isNegative() ? -units : units, scale);
}

// Adds (Direction 1) or removes (-1) a value, exactly while the total fits in 128 bits.
template <int Direction> void sumAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s)
        return;
    Number n;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        n = {true, sqlite3_value_int64(argv[0]), 0};
        break;
    case SQLITE_FLOAT:
        n = {false, 0, sqlite3_value_double(argv[0])};
        break;
    case SQLITE_NULL:
        return;
    default: {
        // Text through TO_NUMBER, as Oracle converts it; a date is not a number.
        if (isNull(argv[0]))
            return;
        const std::string_view b = bytesOf(argv[0]);
        if (dateFromStorage(b.data(), int(b.size()))) {
            resultError(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
            return;
        }
        if (!readNumber(ctx, argv[0], n))
            return;
    }
    }
    s->count += Direction;
    if (!n.isInteger)
        s->realCount += Direction;
    if (s->inexact) {
        neumaier(*s, Direction * n.real());
        return;
    }
    // The common case: a figure with no more decimals than the total already has.
    std::int64_t whole = n.i;
    const bool atScale = n.isInteger ? s->scale == 0 : s->scale <= 22 && unitsAtScale(n.d, s->scale, whole);
    Int128 units = whole;
    int scale = s->scale;
    if (!atScale) {
        const auto u = unitsOf(n);
        if (!u) {
            becomeInexact(*s, Direction * n.real());
            return;
        }
        units = u->first;
        scale = u->second;
    }
    // Both at the larger of the two scales.
    Int128 total = s->units();
    const int target = std::max(scale, s->scale);
    bool overflow = false;
    for (; scale < target; ++scale)
        overflow |= __builtin_mul_overflow(units, Int128(10), &units);
    for (int k = s->scale; k < target; ++k)
        overflow |= __builtin_mul_overflow(total, Int128(10), &total);
    overflow |= Direction > 0 ? __builtin_add_overflow(total, units, &total)
                              : __builtin_sub_overflow(total, units, &total);
    if (overflow) {
        becomeInexact(*s, Direction * n.real());
        return;
    }
    s->setUnits(total);
    s->scale = target;
}

void sumResult(sqlite3_context *ctx)
{
    const auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
    } else if (s->inexact) {
        resultNumber(ctx, {false, 0, s->sum + s->compensation});
    } else if (s->realCount == 0) {
        // Every value in the frame is whole, so the total is a whole number of 10^scale.
        Int128 total = s->units();
        for (int k = 0; k < s->scale; ++k)
            total /= 10;
        if (total >= INT64_MIN && total <= INT64_MAX)
            sqlite3_result_int64(ctx, std::int64_t(total));
        else
            sqlite3_result_double(ctx, nearestDouble(total, 0));
    } else {
        sqlite3_result_double(ctx, nearestDouble(s->units(), s->scale));
    }
}

void avgResult(sqlite3_context *ctx)
{
    const auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
    } else if (s->inexact) {
        resultNumber(ctx, {false, 0, (s->sum + s->compensation) / double(s->count)});
    } else {
        const OraNumber mean = decimalOf(s->units(), s->scale).dividedBy(OraNumber::fromInt64(s->count));
        sqlite3_result_double(ctx, mean.toDouble());
    }
}

// SQL function: SUM(X), aggregate and window. Exact on the decimals the values stand for, as
// NUMBER sums: 0.10 + 0.20 - 0.30 is 0, and a million times 0.1 is 100000. An INTEGER while
// every value is one and the total fits, a REAL otherwise, Null when there was no value. Text
// is read as TO_NUMBER reads it (ORA-01722 when it is not a number).
void sumStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sumAdd<1>(ctx, argc, argv);
}

void sumInverse(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sumAdd<-1>(ctx, argc, argv);
}

const Aggregate sumAggregate{sumStep, sumResult, sumResult, sumInverse};

// SQL function: AVG(X), aggregate and window. The exact sum divided by the count of values,
// rounded once.
const Aggregate avgAggregate{sumStep, avgResult, avgResult, sumInverse};

} // namespace

std::span<const FunctionDef> numberFunctions()
{
    static const FunctionDef table[] = {
        {"GREATEST", -1, sessionFlags, greatestFunc},
        {"LEAST", -1, sessionFlags, leastFunc},
        {"ABS", 1, sessionFlags, absFunc},
        {"SIGN", 1, sessionFlags, signFunc},
        {"MOD", 2, sessionFlags, modFunc},
        {"REMAINDER", 2, sessionFlags, remainderFunc},
        {"CEIL", 1, sessionFlags, ceilFunc},
        {"FLOOR", 1, sessionFlags, floorFunc},
        {"POWER", 2, sessionFlags, powerFunc},
        {"SQRT", 1, sessionFlags, sqrtFunc},
        {"SUM", 1, sessionFlags, nullptr, &sumAggregate},
        {"AVG", 1, sessionFlags, nullptr, &avgAggregate},
    };
    return table;
}

} // namespace server::sqlfunctions
