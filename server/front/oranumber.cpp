// SPDX-License-Identifier: MIT
#include "oranumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace server {
namespace {

// Magnitudes as strings of decimal digits, most significant first.

std::string withoutLeadingZeros(std::string digits)
{
    // An all-zero string comes back empty, and empty is how these helpers write zero;
    // compareMagnitudes can then go by length first.
    const std::size_t lead = digits.find_first_not_of('0');
    digits.erase(0, lead == std::string::npos ? digits.size() : lead);
    return digits;
}

int compareMagnitudes(const std::string &a, const std::string &b) // no leading zeros
{
    // Without leading zeros the longer string is the larger number, so "10" beats "9"; strings of
    // equal length compare digit by digit as text.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string addMagnitudes(const std::string &a, const std::string &b)
{
    // One place more than the longer operand takes a final carry: "95" + "7" fills three places
    // and gives "102".
    std::string out(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        int d = carry;
        if (k < a.size())
            d += a[a.size() - 1 - k] - '0';
        if (k < b.size())
            d += b[b.size() - 1 - k] - '0';
        out[out.size() - 1 - k] = char('0' + d % 10);
        carry = d / 10;
    }
    return withoutLeadingZeros(std::move(out));
}

// Schoolbook subtraction from the right, with a borrow. For "102" - "7", 2 - 7 is -5, which writes
// 5 and borrows; 0 - 1 writes 9 and borrows; 1 - 1 writes 0, and the stripped result is "95". With
// a < b the last borrow would be lost.
std::string subtractMagnitudes(const std::string &a, const std::string &b) // a >= b
{
    std::string out = a;
    int borrow = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        int d = (a[a.size() - 1 - k] - '0') - borrow - (k < b.size() ? b[b.size() - 1 - k] - '0' : 0);
        borrow = d < 0 ? 1 : 0;
        out[out.size() - 1 - k] = char('0' + d + 10 * borrow);
    }
    return withoutLeadingZeros(std::move(out));
}

} // namespace

// The value is 0.digits x 10^integerDigits, that is, the decimal point stands after the first
// integerDigits digits. The digits may carry zeros at either end, since normalize() removes them.
OraNumber OraNumber::fromDigits(bool negative, std::string digits, int integerDigits)
{
    OraNumber n;
    n.m_negative = negative;
    n.m_digits = std::move(digits);
    n.m_exponent = integerDigits;
    n.normalize();
    return n;
}

// Brings a number to its single form: no zeros at either end of the digits, and zero as an empty
// string with exponent 0 and no minus sign. compare() and roundedToPrecision() rely on this.
// "00120" with exponent 3 (001.20) becomes "12" with exponent 1.
void OraNumber::normalize()
{
    std::size_t lead = 0;
    while (lead < m_digits.size() && m_digits[lead] == '0')
        ++lead;
    m_digits.erase(0, lead);
    // The point is counted from the first digit, so each leading zero removed moves it by one;
    // removing trailing zeros leaves the exponent as it is.
    m_exponent -= int(lead);
    while (!m_digits.empty() && m_digits.back() == '0')
        m_digits.pop_back();
    if (m_digits.empty()) {
        m_negative = false;
        m_exponent = 0;
    }
}

OraNumber OraNumber::fromInt64(std::int64_t value)
{
    // Through the unsigned magnitude so that INT64_MIN has one too.
    std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    const std::string digits(buffer, end);
    return fromDigits(value < 0, digits, int(digits.size()));
}

OraNumber OraNumber::fromDouble(double value)
{
    // NaN and the infinities have no digit form here and become zero.
    if (value == 0 || !std::isfinite(value))
        return OraNumber();
    // "d.ddddddddddddddde+XX": 15 significant digits, independent of the C locale.
    char buffer[40];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14)
            .ptr;
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
    // Drops the point at index 1, leaving 15 digits of which one stands before the point; hence
    // exponent + 1 below. 0.1 prints as 1.00000000000000e-01 and so gets exponent 0.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::atoi(text.c_str() + e + 1);
    return fromDigits(value < 0, std::move(digits), exponent + 1);
}

std::optional<OraNumber> OraNumber::parse(QStringView text, QChar decimalChar)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // Digits from both sides of the point go into one string, and only those before it count in
    // integerDigits. "-12.50e1" with '.' as the decimal character collects "1250" and 2, the
    // exponent makes that 3, and the result is -125.
    std::string digits;
    int integerDigits = 0;
    bool sawDigit = false;
    while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
        digits += char(text[i++].unicode());
        ++integerDigits;
        sawDigit = true;
    }
    if (i < n && text[i] == decimalChar) {
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            digits += char(text[i++].unicode());
            sawDigit = true;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, a lone point or sign
    // does not.
    if (!sawDigit)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            negativeExponent = text[i++] == QLatin1Char('-');
        int exponent = 0;
        bool sawExponent = false;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            // Past a few hundred the double is 0 or infinite anyway; stop before int overflows.
            exponent = std::min(exponent * 10 + (text[i++].unicode() - '0'), 1000);
            sawExponent = true;
        }
        if (!sawExponent)
            return std::nullopt;
        integerDigits += negativeExponent ? -exponent : exponent;
    }
    // The whole trimmed text has to be consumed; anything left over, such as a second point or a
    // space inside, rejects it.
    if (i != n)
        return std::nullopt;
    return fromDigits(negative, std::move(digits), integerDigits);
}

// Rounds half away from zero, as the sign plays no part in the choice. A negative count rounds to
// the left of the point: 1234 with -2 keeps "12" and gives 1200.
OraNumber OraNumber::rounded(int decimals) const
{
    const int keep = m_exponent + decimals;
    if (keep >= int(m_digits.size()))
        return *this;
    // The value is below a tenth of the last unit kept, so it rounds to zero. With keep == 0 it
    // must go on, since the first digit can still round up: 0.6 to 0 decimals becomes 1.
    if (keep < 0)
        return OraNumber();
    OraNumber r;
    r.m_negative = m_negative;
    r.m_exponent = m_exponent;
    r.m_digits = m_digits.substr(0, std::size_t(keep));
    if (m_digits[std::size_t(keep)] >= '5') {
        // Carries through a run of nines. 2.95 to one decimal keeps "29", which turns into "30"
        // and normalizes to 3.
        int k = keep - 1;
        while (k >= 0 && r.m_digits[std::size_t(k)] == '9')
            r.m_digits[std::size_t(k--)] = '0';
        // The carry ran off the front, so the number gains an integer digit: 9.6 to 0 decimals
        // goes from "9" to "10" with exponent 2.
        if (k < 0) {
            r.m_digits.insert(r.m_digits.begin(), '1');
            ++r.m_exponent;
        } else {
            ++r.m_digits[std::size_t(k)];
        }
    }
    r.normalize();
    return r;
}

OraNumber OraNumber::truncated(int decimals) const
{
    const int keep = m_exponent + decimals;
    if (keep >= int(m_digits.size()))
        return *this;
    // Cuts toward zero, so unlike in rounded() nothing can survive when no digit is kept.
    if (keep <= 0)
        return OraNumber();
    return fromDigits(m_negative, m_digits.substr(0, std::size_t(keep)), m_exponent);
}

OraNumber OraNumber::shifted(int places) const
{
    OraNumber r = *this;
    // Moving the point multiplies by a power of ten without touching the digits. Zero has to keep
    // exponent 0, the form normalize() gives it.
    if (!r.isZero())
        r.m_exponent += places;
    return r;
}

OraNumber OraNumber::negated() const
{
    OraNumber r = *this;
    r.m_negative = !isZero() && !m_negative;
    return r;
}

OraNumber OraNumber::roundedToPrecision(int digits) const
{
    if (int(m_digits.size()) <= digits)
        return *this;
    // Turns significant digits into decimals, so that rounded() keeps exactly `digits` of them:
    // 1234.5678 to 6 digits has exponent 4 and rounds to 2 decimals.
    return rounded(digits - m_exponent);
}

int OraNumber::compare(const OraNumber &a, const OraNumber &b)
{
    if (a.isZero() || b.isZero() || a.m_negative != b.m_negative) {
        const int sa = a.isZero() ? 0 : a.m_negative ? -1 : 1;
        const int sb = b.isZero() ? 0 : b.m_negative ? -1 : 1;
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    }
    // The first digit is never zero, so for equal signs the larger exponent means the larger
    // magnitude, and digits matter only on a tie. For negatives the outcome is reversed at the
    // end.
    int c = a.m_exponent < b.m_exponent ? -1 : a.m_exponent > b.m_exponent ? 1 : 0;
    if (c == 0) {
        // Without trailing zeros, a digit string that is a prefix of the other is smaller.
        const int d = a.m_digits.compare(b.m_digits);
        c = d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    return a.m_negative ? -c : c;
}

OraNumber OraNumber::plus(const OraNumber &other) const
{
    if (isZero())
        return other.roundedToPrecision();
    if (other.isZero())
        return roundedToPrecision();
    // Both as whole numbers of the same number of decimals.
    const int scaleA = int(m_digits.size()) - m_exponent;
    const int scaleB = int(other.m_digits.size()) - other.m_exponent;
    const int scale = std::max(scaleA, scaleB);
    const std::string a = m_digits + std::string(std::size_t(scale - scaleA), '0');
    const std::string b = other.m_digits + std::string(std::size_t(scale - scaleB), '0');
    std::string sum;
    bool negative = m_negative;
    if (m_negative == other.m_negative) {
        sum = addMagnitudes(a, b);
    } else {
        // With opposite signs the smaller magnitude is taken from the larger, as
        // subtractMagnitudes requires, and the result has the sign of the larger.
        const int c = compareMagnitudes(a, b);
        if (c == 0)
            return OraNumber();
        sum = c > 0 ? subtractMagnitudes(a, b) : subtractMagnitudes(b, a);
        negative = c > 0 ? m_negative : other.m_negative;
    }
    const int integerDigits = int(sum.size()) - scale;
    return fromDigits(negative, std::move(sum), integerDigits).roundedToPrecision();
}

OraNumber OraNumber::times(const OraNumber &other) const
{
    if (isZero() || other.isZero())
        return OraNumber();
    const std::string &a = m_digits, &b = other.m_digits;
    // Column sums are collected first and carried afterwards in one pass from the right. The
    // product of the two digit strings always fits in a.size() + b.size() digits, so the first
    // column needs no carry out.
    std::vector<int> product(a.size() + b.size(), 0);
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            product[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (std::size_t k = product.size(); k-- > 1;) {
        product[k - 1] += product[k] / 10;
        product[k] %= 10;
    }
    std::string digits(product.size(), '0');
    for (std::size_t k = 0; k < product.size(); ++k)
        digits[k] = char('0' + product[k]);
    // 0.a x 10^ea times 0.b x 10^eb is 0.ab x 10^(ea + eb), "ab" with all its digits.
    return fromDigits(m_negative != other.m_negative, std::move(digits), m_exponent + other.m_exponent)
        .roundedToPrecision();
}

OraNumber OraNumber::dividedBy(const OraNumber &divisor) const
{
    // A zero divisor also yields zero, so the result alone does not tell a caller that the
    // division was by zero.
    if (isZero() || divisor.isZero())
        return OraNumber();
    // The digits as whole numbers A and B: this is A x 10^(ea - |A|), the divisor B x 10^(eb - |B|).
    // A with k zeros appended gives a quotient of at least Precision + 1 digits; the digits
    // cut off below the last one only ever lower it, so rounding on that last digit rounds the
    // exact quotient.
    const std::string &b = divisor.m_digits;
    const int k = std::max(0, Precision + 2 + int(b.size()) - int(m_digits.size()));
    const std::string dividend = m_digits + std::string(std::size_t(k), '0');
    std::string quotient, remainder;
    for (const char digit : dividend) {
        remainder = withoutLeadingZeros(remainder + digit);
        char q = '0';
        // The remainder is below b before each new digit is appended, so this loop runs at most
        // nine times and q stays a digit.
        while (compareMagnitudes(remainder, b) >= 0) {
            remainder = subtractMagnitudes(remainder, b);
            ++q;
        }
        quotient += q;
    }
    // The quotient keeps its leading zeros, one digit for each digit of the dividend, which makes
    // its size usable for placing the point. For 1 / 4 it is "025" and zeros, k + 1 digits long,
    // with exponent10 = -k; one integer digit remains, giving 0.25.
    const int exponent10 = (m_exponent - int(m_digits.size())) - (divisor.m_exponent - int(b.size())) - k;
    const int integerDigits = int(quotient.size()) + exponent10;
    return fromDigits(m_negative != divisor.m_negative, std::move(quotient), integerDigits)
        .roundedToPrecision();
}

// Gives the digits before the point without a sign, and an empty string for magnitudes below 1.
// Zeros dropped by normalize() are put back: "12" with exponent 4 gives "1200".
std::string OraNumber::integerDigits() const
{
    if (m_exponent <= 0)
        return {};
    std::string out = m_digits.substr(0, std::size_t(m_exponent));
    out.resize(std::size_t(m_exponent), '0');
    return out;
}

// Cuts or pads to exactly `decimals` digits and does not round, so a caller that wants rounding
// does it beforehand. 0.05 ("5", exponent -1) with 3 decimals gives "050". A negative count yields
// an empty string.
std::string OraNumber::fractionDigits(int decimals) const
{
    std::string out;
    if (m_exponent < 0)
        out.assign(std::size_t(-m_exponent), '0');
    if (m_exponent < int(m_digits.size()))
        out += m_digits.substr(std::size_t(std::max(m_exponent, 0)));
    out.resize(std::size_t(std::max(decimals, 0)), '0');
    return out;
}

std::optional<std::int64_t> OraNumber::toInt64() const
{
    if (!isIntegral() || m_exponent > 19)
        return std::nullopt;
    // Needed before the conversion: zero has no integer digits, and from_chars fails on empty
    // input.
    if (isZero())
        return 0;
    const std::string digits = integerDigits();
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt; // beyond 2^64
    // The negative range reaches one further than the positive one, so INT64_MIN converts too.
    // Negating in unsigned arithmetic below avoids signed overflow for it.
    const std::uint64_t limit = std::uint64_t(INT64_MAX) + (m_negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    return m_negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

double OraNumber::toDouble() const
{
    if (isZero())
        return 0;
    // The nearest double to the decimal value, as a compiler reads a literal.
    const std::string text = "0." + m_digits + 'e' + std::to_string(m_exponent);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // A positive exponent tells overflow from underflow; a value too small for a double stays 0.
    if (value == 0 && m_exponent > 0)
        value = HUGE_VAL; // from_chars leaves the value alone when it is out of range
    return m_negative ? -value : value;
}

QString OraNumber::toText(QChar decimalChar) const
{
    if (isZero())
        return QStringLiteral("0");
    const int count = int(m_digits.size());
    std::string plain;
    // Magnitudes below 1 get no zero before the point, so 0.05 reads ".05".
    if (m_exponent <= 0)
        plain = '.' + std::string(std::size_t(-m_exponent), '0') + m_digits;
    else if (m_exponent >= count)
        plain = m_digits + std::string(std::size_t(m_exponent - count), '0');
    else
        plain = m_digits.substr(0, std::size_t(m_exponent)) + '.' + m_digits.substr(std::size_t(m_exponent));
    if (plain.size() > 40) {
        // Too long to read: one digit before the point and a decimal exponent ("1,5E+50").
        const int exponent = m_exponent - 1;
        plain = m_digits.substr(0, 1);
        if (count > 1)
            plain += '.' + m_digits.substr(1);
        plain += exponent < 0 ? "E-" : "E+";
        const std::string e = std::to_string(std::abs(exponent));
        plain += (e.size() < 2 ? "0" : "") + e;
    }
    QString text = QString::fromLatin1(plain.data(), qsizetype(plain.size()));
    // The text is built with '.' throughout, so one replacement serves both the plain and the
    // exponent form.
    text.replace(QLatin1Char('.'), decimalChar);
    return m_negative ? QLatin1Char('-') + text : text;
}

} // namespace server
