// SPDX-License-Identifier: MIT
#include "decimalnumbers.h"

#include <cmath>
#include <string>

namespace server::sqlfunctions {
namespace {

constexpr double twoTo53 = 9007199254740992.0;

Int128 tenTo(int exponent)
{
    Int128 p = 1;
    for (int k = 0; k < exponent; ++k)
        p *= 10;
    return p;
}

Int128 magnitude(Int128 v)
{
    return v < 0 ? -v : v;
}

// The units as a Number: an INTEGER when `integer` and they fit, else the nearest REAL.
Number numberOf(Int128 units, int scale, bool integer)
{
    if (integer && scale == 0 && units >= INT64_MIN && units <= INT64_MAX)
        return {true, std::int64_t(units), 0};
    return {false, 0, nearestDouble(units, scale)};
}

ArithmeticStatus throughOraNumber(ArithmeticOp op, const Number &a, const Number &b, Number &out)
{
    const OraNumber x = a.decimal(), y = b.decimal();
    OraNumber r;
    switch (op) {
    case ArithmeticOp::Add:
        r = x.plus(y);
        break;
    case ArithmeticOp::Subtract:
        r = x.minus(y);
        break;
    case ArithmeticOp::Multiply:
        r = x.times(y);
        break;
    case ArithmeticOp::Divide:
        if (y.isZero())
            return ArithmeticStatus::DivisionByZero;
        r = x.dividedBy(y);
        break;
    }
    if (r.magnitude() > 126)
        return ArithmeticStatus::Overflow;
    if (a.isInteger && b.isInteger && op != ArithmeticOp::Divide)
        out = numberFrom(r);
    else
        out = {false, 0, r.toDouble()};
    return ArithmeticStatus::Ok;
}

} // namespace

double exactPowerOfTen(int exponent)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return powers[exponent];
}

std::optional<ScaledNumber> scaledNumber(const Number &n, int maxScale)
{
    if (n.isInteger)
        return ScaledNumber{n.i, 0};
    if (n.d == 0)
        return ScaledNumber{0, 0};
    // The smallest scale at which the value is a whole number of at most 15 digits, give or
    // take the last bit of the double. The REAL nearest to a decimal x of 15 digits or fewer is
    // within 2^-53 of it, and scaling adds at most as much; the 15-digit grid around x is at
    // least 10^-15 |x| wide, so whatever passes this test rounds to x at 15 digits, the value
    // OraNumber::fromDouble reads.
    for (int scale = 0; scale <= maxScale && scale <= 22; ++scale) {
        std::int64_t units = 0;
        if (unitsAtScale(n.d, scale, units))
            return ScaledNumber{units, scale};
        if (!(std::fabs(n.d) * exactPowerOfTen(scale) < 1e15))
            break;
    }
    return std::nullopt;
}

double nearestDouble(Int128 units, int scale)
{
    // Both operands exact, so the quotient is rounded once, to the nearest.
    if (scale == 0)
        return double(units);
    if (scale <= 22 && double(magnitude(units)) < twoTo53)
        return double(units) / exactPowerOfTen(scale);
    return decimalOf(units, scale).toDouble();
}

OraNumber decimalOf(Int128 units, int scale)
{
    if (units == 0)
        return OraNumber();
    const bool negative = units < 0;
    UInt128 m = negative ? 0 - static_cast<UInt128>(units) : units;
    std::string digits;
    while (m != 0) {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    }
    const int integerDigits = int(digits.size()) - scale;
    return OraNumber::fromDigits(negative, std::move(digits), integerDigits);
}

ArithmeticStatus decimalArithmetic(ArithmeticOp op, const Number &a, const Number &b, Number &out)
{
    const bool integers = a.isInteger && b.isInteger;
    if (integers) {
        std::int64_t r = 0;
        bool overflow = false;
        switch (op) {
        case ArithmeticOp::Add:
            overflow = __builtin_add_overflow(a.i, b.i, &r);
            break;
        case ArithmeticOp::Subtract:
            overflow = __builtin_sub_overflow(a.i, b.i, &r);
            break;
        case ArithmeticOp::Multiply:
            overflow = __builtin_mul_overflow(a.i, b.i, &r);
            break;
        case ArithmeticOp::Divide:
            overflow = true; // below
            break;
        }
        if (!overflow) {
            out = {true, r, 0};
            return ArithmeticStatus::Ok;
        }
    }
    const auto x = scaledNumber(a), y = scaledNumber(b);
    if (!x || !y)
        return throughOraNumber(op, a, b, out);
    switch (op) {
    case ArithmeticOp::Add:
    case ArithmeticOp::Subtract: {
        // Units below 2^63 each, scales up to 18: aligned, they stay within 128 bits.
        const int scale = std::max(x->scale, y->scale);
        const Int128 u = Int128(x->units) * tenTo(scale - x->scale);
        const Int128 v = Int128(y->units) * tenTo(scale - y->scale);
        out = numberOf(op == ArithmeticOp::Add ? u + v : u - v, scale, integers);
        return ArithmeticStatus::Ok;
    }
    case ArithmeticOp::Multiply:
        out = numberOf(Int128(x->units) * y->units, x->scale + y->scale, integers);
        return ArithmeticStatus::Ok;
    case ArithmeticOp::Divide: {
        if (y->units == 0)
            return ArithmeticStatus::DivisionByZero;
        // units x 10^(sy - sx) / units', rounded once when both sides are exact doubles.
        Int128 numerator = x->units, denominator = y->units;
        if (y->scale >= x->scale)
            numerator *= tenTo(y->scale - x->scale);
        else
            denominator *= tenTo(x->scale - y->scale);
        if (double(magnitude(numerator)) < twoTo53 && double(magnitude(denominator)) < twoTo53) {
            out = {false, 0, double(numerator) / double(denominator)};
            return ArithmeticStatus::Ok;
        }
        return throughOraNumber(op, a, b, out);
    }
    }
    return ArithmeticStatus::Ok;
}

} // namespace server::sqlfunctions
