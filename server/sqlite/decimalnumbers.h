// SPDX-License-Identifier: MIT
#pragma once

// NUMBER arithmetic on the numbers SQLite stores. A REAL in a NUMBER column was written from a
// decimal of at most 15 significant digits and stands for that decimal (see
// OraNumber::fromDouble); sums, differences, products and quotients are worked out on those
// decimals, as NUMBER does, and stored back as the REAL nearest to the exact result, so that
// 0.1 + 0.2 = 0.3 and a reversal nets to exactly 0. Money and quantities take the fast way, a
// whole number with a count of decimals; anything else goes through OraNumber.

#include "functionsupport.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace server::sqlfunctions {

// 128-bit integers hold a sum of money to 30 decimals; GCC and Clang have them built in.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

enum class ArithmeticOp { Add, Subtract, Multiply, Divide };

enum class ArithmeticStatus {
    Ok,
    DivisionByZero, // ORA-01476
    Overflow,       // ORA-01426: the result is 1E126 or more
};

inline constexpr const char *divisionByZero = "ORA-01476: divisor is equal to zero";
inline constexpr const char *numericOverflow = "ORA-01426: numeric overflow";

// a op b. Two INTEGERs give an INTEGER while the sum, difference or product fits; a quotient
// is always a REAL.
ArithmeticStatus decimalArithmetic(ArithmeticOp op, const Number &a, const Number &b, Number &out);

// A number as a whole number of units of 10^-scale, when it has at most 15 significant digits
// and at most `maxScale` decimals (every INTEGER does).
struct ScaledNumber
{
    std::int64_t units = 0;
    int scale = 0;
};
std::optional<ScaledNumber> scaledNumber(const Number &n, int maxScale = 18);

// `value` in whole units of 10^-scale (scale 0 to 22), when those are fewer than 10^15 and
// the value is a whole number of them give or take the last bit of the double.
inline bool unitsAtScale(double value, int scale, std::int64_t &units);

// The REAL nearest to units x 10^-scale.
double nearestDouble(Int128 units, int scale);

// The exact decimal of units x 10^-scale.
OraNumber decimalOf(Int128 units, int scale);

// Powers of ten that a double holds exactly: 10^0 to 10^22.
double exactPowerOfTen(int exponent);

inline bool unitsAtScale(double value, int scale, std::int64_t &units)
{
    const double v = value * exactPowerOfTen(scale);
    const double size = std::fabs(v);
    if (!(size < 1e15))
        return false;
    const double whole = std::nearbyint(v);
    units = std::int64_t(whole);
    return std::fabs(v - whole) <= size * 0x1p-52;
}

} // namespace server::sqlfunctions
