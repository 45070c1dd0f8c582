// SPDX-License-Identifier: MIT
#include "oranumberformat.h"

#include <algorithm>

namespace server {
namespace {

bool isDigitSlot(char slot)
{
    return slot == '9' || slot == '0';
}

} // namespace

std::optional<NumberFormat> NumberFormat::parse(QStringView model)
{
    // Number format elements are not case-sensitive ('fm99d00' works as 'FM99D00').
    const QByteArray m = model.toLatin1().toUpper();
    NumberFormat f;
    qsizetype i = 0;
    if (m.startsWith("FM")) {
        f.m_fillMode = true;
        i = 2;
    }
    const QByteArray rest = m.mid(i);
    if (rest == "TM" || rest == "TM9") {
        f.m_textMinimum = true;
        return f;
    }
    if (i < m.size() && m[i] == 'S') {
        f.m_sign = Sign::LeadingS;
        ++i;
    }
    for (; i < m.size(); ++i) {
        const char c = m[i];
        const bool last = i + 1 == m.size();
        if (isDigitSlot(c)) {
            (f.m_decimal ? f.m_fractionSlots : f.m_integerSlots) += c;
        } else if (c == 'D' || c == '.') {
            if (f.m_decimal)
                return std::nullopt;
            f.m_decimal = c;
        } else if (c == 'G' || c == ',') {
            // A group separator can neither begin the model nor follow the decimal point.
            if (f.m_decimal || f.m_integerSlots.isEmpty())
                return std::nullopt;
            f.m_integerSlots += c;
        } else if (c == 'S' && last && f.m_sign == Sign::Implicit) {
            f.m_sign = Sign::TrailingS;
        } else if (c == 'M' && i + 2 == m.size() && m[i + 1] == 'I' && f.m_sign == Sign::Implicit) {
            f.m_sign = Sign::TrailingMI;
            break;
        } else if (c == 'P' && i + 2 == m.size() && m[i + 1] == 'R' && f.m_sign == Sign::Implicit) {
            f.m_sign = Sign::Brackets; // PR: a negative value in <angle brackets>
            break;
        } else {
            return std::nullopt;
        }
    }
    const bool hasDigit = std::any_of(f.m_integerSlots.begin(), f.m_integerSlots.end(), isDigitSlot) ||
                          !f.m_fractionSlots.isEmpty();
    if (!hasDigit)
        return std::nullopt;
    return f;
}

QString NumberFormat::format(const OraNumber &value, QChar decimalChar, QChar groupChar) const
{
    if (m_textMinimum)
        return value.toText(decimalChar);
    const int decimals = int(m_fractionSlots.size());
    const OraNumber v = value.rounded(decimals);
    std::string digits = v.integerDigits();
    // A zero without decimals still shows one zero ("    0" for 0 with '9999').
    if (digits.empty() && decimals == 0)
        digits.push_back('0'); // push_back: `= "0"` trips a false -Wrestrict in GCC 12
    const int digitSlots = int(std::count_if(m_integerSlots.begin(), m_integerSlots.end(), isDigitSlot));
    const int width =
        int(m_integerSlots.size()) + (m_decimal ? 1 : 0) + decimals + (m_sign == Sign::Brackets ? 2 : 1);
    if (int(digits.size()) > digitSlots)
        return QString(width, QLatin1Char('#'));

    // Integer part: the digits fill the rightmost digit slots; a '0' in the model turns the
    // empty slots from there on into zeros, the others stay blank, and a group separator
    // shows only once a digit has.
    QString body;
    const qsizetype firstZero = m_integerSlots.indexOf('0');
    const int offset = digitSlots - int(digits.size());
    int slot = 0;
    bool started = false;
    for (qsizetype i = 0; i < m_integerSlots.size(); ++i) {
        const char s = m_integerSlots[i];
        if (isDigitSlot(s)) {
            if (slot >= offset) {
                body += QLatin1Char(digits[std::size_t(slot - offset)]);
                started = true;
            } else if (firstZero >= 0 && i >= firstZero) {
                body += QLatin1Char('0');
                started = true;
            } else {
                body += QLatin1Char(' ');
            }
            ++slot;
        } else {
            body += started ? (s == 'G' ? groupChar : QChar(QLatin1Char(','))) : QChar(QLatin1Char(' '));
        }
    }
    if (m_decimal)
        body += m_decimal == 'D' ? decimalChar : QChar(QLatin1Char('.'));
    std::string fraction = v.fractionDigits(decimals);
    if (m_fillMode) {
        // FM drops the trailing zeros that '9' positions would show, down to the last '0'.
        const std::size_t keep = std::size_t(m_fractionSlots.lastIndexOf('0') + 1);
        while (fraction.size() > keep && fraction.back() == '0')
            fraction.pop_back();
    }
    body += QLatin1String(fraction.data(), qsizetype(fraction.size()));

    const bool negative = v.isNegative();
    qsizetype firstShown = 0;
    while (firstShown < body.size() && body[firstShown] == QLatin1Char(' '))
        ++firstShown;
    if (m_fillMode) {
        body.remove(0, firstShown);
        firstShown = 0;
    }
    switch (m_sign) {
    case Sign::Implicit:
        if (negative || !m_fillMode)
            body.insert(firstShown, negative ? QLatin1Char('-') : QLatin1Char(' '));
        break;
    case Sign::LeadingS:
        body.insert(firstShown, negative ? QLatin1Char('-') : QLatin1Char('+'));
        break;
    case Sign::TrailingS:
        body += negative ? QLatin1Char('-') : QLatin1Char('+');
        break;
    case Sign::TrailingMI:
        if (negative || !m_fillMode)
            body += negative ? QLatin1Char('-') : QLatin1Char(' ');
        break;
    case Sign::Brackets:
        // A positive value gets a blank on each side instead, unless FM.
        if (negative || !m_fillMode) {
            body.insert(firstShown, negative ? QLatin1Char('<') : QLatin1Char(' '));
            body += negative ? QLatin1Char('>') : QLatin1Char(' ');
        }
        break;
    }
    return body;
}

std::optional<OraNumber> NumberFormat::read(QStringView text, QChar decimalChar, QChar groupChar) const
{
    if (m_textMinimum)
        return OraNumber::parse(text, decimalChar);
    QStringView t = text.trimmed();
    bool negative = false;
    const auto isSign = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('+'); };
    if ((m_sign == Sign::Implicit || m_sign == Sign::LeadingS) && !t.isEmpty() && isSign(t.front())) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    } else if (m_sign == Sign::TrailingS && !t.isEmpty() && isSign(t.back())) {
        negative = t.back() == QLatin1Char('-');
        t.chop(1);
    } else if (m_sign == Sign::TrailingMI && !t.isEmpty() && t.back() == QLatin1Char('-')) {
        negative = true;
        t.chop(1);
    } else if (m_sign == Sign::Brackets && t.size() > 1 && t.front() == QLatin1Char('<') &&
               t.back() == QLatin1Char('>')) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    const QChar point = m_decimal == 'D' ? decimalChar : QChar(QLatin1Char('.'));
    const bool groupG = m_integerSlots.contains('G');
    const bool groupComma = m_integerSlots.contains(',');
    std::string integer;
    std::string fraction;
    bool afterPoint = false;
    for (const QChar c : t) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            (afterPoint ? fraction : integer) += char(c.unicode());
        } else if (m_decimal && !afterPoint && c == point) {
            afterPoint = true;
        } else if (!afterPoint && ((groupG && c == groupChar) || (groupComma && c == QLatin1Char(',')))) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    const auto digitSlots = std::count_if(m_integerSlots.begin(), m_integerSlots.end(), isDigitSlot);
    if ((integer.empty() && fraction.empty()) || qsizetype(integer.size()) > digitSlots ||
        qsizetype(fraction.size()) > m_fractionSlots.size())
        return std::nullopt;
    const int integerDigits = int(integer.size());
    return OraNumber::fromDigits(negative, integer + fraction, integerDigits);
}

} // namespace server
