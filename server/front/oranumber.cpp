// SPDX-License-Identifier: MIT
#include "oranumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace server {

OraNumber OraNumber::fromDigits(bool negative, std::string digits, int integerDigits)
{
    OraNumber n;
    n.m_negative = negative;
    n.m_digits = std::move(digits);
    n.m_exponent = integerDigits;
    n.normalize();
    return n;
}

void OraNumber::normalize()
{
    std::size_t lead = 0;
    while (lead < m_digits.size() && m_digits[lead] == '0')
        ++lead;
    m_digits.erase(0, lead);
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
    if (value == 0 || !std::isfinite(value))
        return OraNumber();
    // "d.ddddddddddddddde+XX": 15 significant digits, independent of the C locale.
    char buffer[40];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14)
            .ptr;
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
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
    if (i != n)
        return std::nullopt;
    return fromDigits(negative, std::move(digits), integerDigits);
}

OraNumber OraNumber::rounded(int decimals) const
{
    const int keep = m_exponent + decimals;
    if (keep >= int(m_digits.size()))
        return *this;
    if (keep < 0)
        return OraNumber();
    OraNumber r;
    r.m_negative = m_negative;
    r.m_exponent = m_exponent;
    r.m_digits = m_digits.substr(0, std::size_t(keep));
    if (m_digits[std::size_t(keep)] >= '5') {
        int k = keep - 1;
        while (k >= 0 && r.m_digits[std::size_t(k)] == '9')
            r.m_digits[std::size_t(k--)] = '0';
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
    if (keep <= 0)
        return OraNumber();
    return fromDigits(m_negative, m_digits.substr(0, std::size_t(keep)), m_exponent);
}

OraNumber OraNumber::shifted(int places) const
{
    OraNumber r = *this;
    if (!r.isZero())
        r.m_exponent += places;
    return r;
}

std::string OraNumber::integerDigits() const
{
    if (m_exponent <= 0)
        return {};
    std::string out = m_digits.substr(0, std::size_t(m_exponent));
    out.resize(std::size_t(m_exponent), '0');
    return out;
}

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
    if (isZero())
        return 0;
    const std::string digits = integerDigits();
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt; // beyond 2^64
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
    text.replace(QLatin1Char('.'), decimalChar);
    return m_negative ? QLatin1Char('-') + text : text;
}

} // namespace server
