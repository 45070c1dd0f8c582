// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace server {

// A number as decimal digits, the way Oracle's NUMBER holds it. SQLite hands us int64 and
// double; rounding, truncation and text conversions are decided on the decimal digits so that
// ROUND(2.675, 2) is 2.68 and TO_CHAR(0.1 + 0.2) is ",3", as they are on Oracle.
class OraNumber
{
public:
    OraNumber() = default; // zero

    static OraNumber fromInt64(std::int64_t value);
    // A double carries 15 significant decimal digits faithfully; the digits beyond are the
    // noise of binary arithmetic (0.1 + 0.2 = 0.30000000000000004) that Oracle never shows.
    static OraNumber fromDouble(double value);
    // Oracle's TO_NUMBER without a format: blanks around, a sign, digits with the session's
    // decimal character, an optional exponent ("1,5", "-.5", " 12 ", "1E3").
    static std::optional<OraNumber> parse(QStringView text, QChar decimalChar);
    // Sign, digits and the position of the decimal point (digits before it), as read by a
    // format model: 0.5 is ("5", 0), 12.3 is ("123", 2).
    static OraNumber fromDigits(bool negative, std::string digits, int integerDigits);

    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative; }
    bool isIntegral() const { return int(m_digits.size()) <= m_exponent; }

    // Half away from zero at `decimals` places after the point (negative: before it).
    OraNumber rounded(int decimals) const;
    // Toward zero at `decimals` places.
    OraNumber truncated(int decimals) const;
    // Times 10^places.
    OraNumber shifted(int places) const;
    // Digits after the decimal point (0 for integers).
    int decimalPlaces() const { return std::max(int(m_digits.size()) - m_exponent, 0); }

    // Arithmetic as NUMBER does it: sums, differences and products exact, quotients and
    // anything longer rounded half away from zero to Oracle's precision. dividedBy wants a
    // divisor that is not zero.
    static constexpr int Precision = 40;
    OraNumber negated() const;
    OraNumber plus(const OraNumber &other) const;
    OraNumber minus(const OraNumber &other) const { return plus(other.negated()); }
    OraNumber times(const OraNumber &other) const;
    OraNumber dividedBy(const OraNumber &divisor) const;
    // Half away from zero at `digits` significant digits.
    OraNumber roundedToPrecision(int digits = Precision) const;
    // -1, 0 or 1.
    static int compare(const OraNumber &a, const OraNumber &b);
    // The power of ten of the leading digit plus one (123.4 is 3, 0.05 is -1); 0 for zero.
    int magnitude() const { return m_exponent; }

    std::optional<std::int64_t> toInt64() const;
    double toDouble() const;

    // Digits of the integer part without leading zeros ("" for 0.5) and exactly `decimals`
    // digits of the fraction, which must already be rounded to that many.
    std::string integerDigits() const;
    std::string fractionDigits(int decimals) const;

    // TO_CHAR without a format: no leading zero before the decimal character (".5"), no
    // trailing zeros, scientific notation only when the plain text would be too long.
    QString toText(QChar decimalChar) const;

private:
    void normalize();

    bool m_negative = false;
    std::string m_digits; // significant digits, no leading or trailing zeros; empty for zero
    int m_exponent = 0;   // value = 0.<digits> * 10^exponent
};

} // namespace server
