// SPDX-License-Identifier: MIT
#include "floatformat.h"

#include "core/error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace core {

namespace {

// The platform decides everything on the value written to 15 significant digits, never on the
// binary value, so that 2.675 (2.67499999... in binary) rounds up as people expect.
constexpr int kPrecision = 15;

// A magnitude as decimal text: 0.<digits> x 10^exponent, without leading or trailing zeros;
// no digits means zero.
struct Decimal
{
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

void stripTrailingZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// |value| correctly rounded to kPrecision significant digits, or, when `shortest`, with the
// fewest digits that read back as the same double. value must be finite.
Decimal toDecimal(double value, bool shortest = false)
{
    Decimal d;
    if (value == 0)
        return d;
    char buf[64];
    const auto res =
        shortest ? std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific)
                 : std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                 kPrecision - 1);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits += text[i];
    }
    d.exponent = std::stoi(text.substr(e + 1)) + 1;
    stripTrailingZeros(d);
    return d;
}

// Keeps `keep` leading digits, rounding the rest half away from zero (the sign is not part of
// a Decimal, so rounding the magnitude up is rounding away from zero).
void roundToDigits(Decimal &d, long long keep)
{
    if (d.isZero() || keep >= static_cast<long long>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = static_cast<int>(keep) - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
            d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    stripTrailingZeros(d);
}

void roundToDecimals(Decimal &d, int decimals)
{
    roundToDigits(d, static_cast<long long>(d.exponent) + decimals);
}

// The integer part's digits, "" when it is zero.
std::string integerDigits(const Decimal &d)
{
    if (d.exponent <= 0)
        return {};
    std::string s = d.digits.substr(0, static_cast<std::size_t>(d.exponent));
    s.resize(static_cast<std::size_t>(d.exponent), '0');
    return s;
}

std::string fractionDigits(const Decimal &d, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        const long long at = static_cast<long long>(d.exponent) + i;
        s += (at >= 0 && at < static_cast<long long>(d.digits.size()))
                 ? d.digits[static_cast<std::size_t>(at)]
                 : '0';
    }
    return s;
}

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- Format sections ------------------------------------------------------------------------

struct Item
{
    enum Kind { Placeholder, DecimalPoint, Literal, Exponent } kind;
    QString text;      // Literal: the text; Exponent: the letter as written
    bool zero = false; // Placeholder: '0' rather than '#'
    bool plus = false; // Exponent: "E+" (sign always) rather than "E-" (sign when negative)
    int minDigits = 0; // Exponent: '0's after the sign
};

struct Section
{
    QList<Item> items;
    bool grouping = false;
    bool scientific = false;
    bool hasDecimalPoint = false;
    int integerPlaces = 0;  // placeholders before the decimal point
    int fractionPlaces = 0; // placeholders after it
    int firstZero = -1;     // index of the first '0' among all placeholders
    int lastZero = -1;      // index of the last '0'

    bool isEmpty() const { return items.isEmpty(); }
    // Integer digits always written: from the first '0' to the decimal point.
    int minIntegerDigits() const
    {
        return (firstZero >= 0 && firstZero < integerPlaces) ? integerPlaces - firstZero : 0;
    }
    // Decimals always written: up to the last '0'; '#' decimals drop when they are zero.
    int minFractionDigits() const { return lastZero >= integerPlaces ? lastZero - integerPlaces + 1 : 0; }
};

// Splits at ';' outside quotes; the platform reads at most three sections.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections.mid(0, 3);
}

void appendLiteral(Section &s, const QString &text)
{
    if (!s.items.isEmpty() && s.items.last().kind == Item::Literal)
        s.items.last().text += text;
    else
        s.items.append({Item::Literal, text});
}

Section parseSection(const QString &text)
{
    Section s;
    int placeholders = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            appendLiteral(s, text.mid(i + 1, stop - i - 1));
            i = stop;
            // An empty pair still makes the section non-empty, as the platform counts it.
            if (s.items.isEmpty())
                s.items.append({Item::Literal, QString()});
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !s.scientific) {
            const bool zero = c == QLatin1Char('0');
            if (zero) {
                if (s.firstZero < 0)
                    s.firstZero = placeholders;
                s.lastZero = placeholders;
            }
            ++placeholders;
            (s.hasDecimalPoint ? s.fractionPlaces : s.integerPlaces)++;
            s.items.append({Item::Placeholder, QString(), zero});
        } else if (c == QLatin1Char('.') && !s.scientific) {
            if (!s.hasDecimalPoint) {
                s.hasDecimalPoint = true;
                s.items.append({Item::DecimalPoint, QString()});
            }
        } else if (c == QLatin1Char(',') && !s.scientific) {
            s.grouping = true;
            if (s.items.isEmpty())
                s.items.append({Item::Literal, QString()});
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !s.scientific && i + 1 < text.size() &&
                   (text.at(i + 1) == QLatin1Char('+') || text.at(i + 1) == QLatin1Char('-'))) {
            Item e{Item::Exponent, QString(c)};
            e.plus = text.at(i + 1) == QLatin1Char('+');
            i += 2;
            while (i < text.size() && text.at(i) == QLatin1Char('0') && e.minDigits < 4) {
                ++e.minDigits;
                ++i;
            }
            --i;
            s.scientific = true;
            s.items.append(e);
        } else {
            appendLiteral(s, QString(c));
        }
    }
    return s;
}

// Writes the integer digits over the integer placeholders: digits beyond the placeholders go
// at the first one, placeholders beyond the digits write nothing.
class Writer
{
public:
    Writer(const Section &s, const FormatSettings &fs, std::string intDigits, std::string fracDigits)
        : m_s(s), m_fs(fs), m_int(std::move(intDigits)), m_frac(std::move(fracDigits))
    {
        // Digits, a separator for every three, the point and a little text around.
        m_out.reserve(qsizetype(m_int.size() + m_int.size() / 3 + m_frac.size()) + 8);
    }

    QString write(const QString &exponentText)
    {
        int intPlace = 0;
        int fracPlace = 0;
        for (const Item &item : m_s.items) {
            switch (item.kind) {
            case Item::Placeholder:
                if (!m_inFraction) {
                    writeIntegerPlace(intPlace++);
                } else {
                    if (fracPlace < static_cast<int>(m_frac.size()))
                        m_out += QLatin1Char(m_frac[static_cast<std::size_t>(fracPlace)]);
                    ++fracPlace;
                }
                break;
            case Item::DecimalPoint:
                // Without integer placeholders the integer part still shows, before the point.
                if (m_s.integerPlaces == 0)
                    writeDigits(0, static_cast<int>(m_int.size()));
                m_inFraction = true;
                if (!m_frac.empty())
                    m_out += m_fs.decimalSeparator;
                break;
            case Item::Literal:
                m_out += item.text;
                break;
            case Item::Exponent:
                m_out += exponentText;
                break;
            }
        }
        return m_out;
    }

private:
    void writeIntegerPlace(int place)
    {
        const int n = static_cast<int>(m_int.size());
        const int first = n - m_s.integerPlaces + place; // digit index for this placeholder
        if (place == 0)
            writeDigits(0, first + 1);
        else if (first >= 0)
            writeDigits(first, first + 1);
    }

    void writeDigits(int from, int to)
    {
        const int n = static_cast<int>(m_int.size());
        for (int i = std::max(from, 0); i < to && i < n; ++i) {
            m_out += QLatin1Char(m_int[static_cast<std::size_t>(i)]);
            const int remaining = n - 1 - i;
            if (m_s.grouping && remaining > 0 && remaining % 3 == 0)
                m_out += m_fs.thousandSeparator;
        }
    }

    const Section &m_s;
    const FormatSettings &m_fs;
    std::string m_int;
    std::string m_frac;
    QString m_out;
    bool m_inFraction = false;
};

void trimFraction(std::string &frac, int minDigits)
{
    while (static_cast<int>(frac.size()) > minDigits && frac.back() == '0')
        frac.pop_back();
}

QString writeFixed(const Section &s, const Decimal &d, const FormatSettings &fs)
{
    std::string intDigits = integerDigits(d);
    const int minInt = s.minIntegerDigits();
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<std::size_t>(minInt) - intDigits.size(), '0');
    std::string frac = fractionDigits(d, s.fractionPlaces);
    trimFraction(frac, s.minFractionDigits());
    return Writer(s, fs, intDigits, frac).write(QString());
}

// Scientific notation: the digit placeholders hold the significant digits, as many before the
// decimal point as there are integer placeholders.
QString writeScientific(const Section &s, const Decimal &d, const Item &exponentItem,
                        const FormatSettings &fs)
{
    const int places = s.integerPlaces + s.fractionPlaces;
    std::string intDigits;
    std::string frac;
    int exponent = 0;
    if (d.isZero()) {
        intDigits = s.integerPlaces > 0
                        ? std::string(static_cast<std::size_t>(std::max(1, s.minIntegerDigits())), '0')
                        : std::string();
        frac = std::string(static_cast<std::size_t>(s.fractionPlaces), '0');
    } else {
        std::string all = d.digits;
        all.resize(static_cast<std::size_t>(std::max(places, 1)), '0');
        intDigits = all.substr(0, static_cast<std::size_t>(s.integerPlaces));
        frac = all.substr(std::min(all.size(), static_cast<std::size_t>(s.integerPlaces)));
        frac.resize(static_cast<std::size_t>(s.fractionPlaces), '0');
        exponent = d.exponent - s.integerPlaces;
    }
    trimFraction(frac, s.minFractionDigits());

    QString expText = exponentItem.text;
    if (exponent < 0)
        expText += QLatin1Char('-');
    else if (exponentItem.plus)
        expText += QLatin1Char('+');
    expText += QString::number(std::abs(exponent))
                   .rightJustified(std::max(exponentItem.minDigits, 1), QLatin1Char('0'));
    return Writer(s, fs, intDigits, frac).write(expText);
}

const Item *exponentOf(const Section &s)
{
    for (const Item &item : s.items) {
        if (item.kind == Item::Exponent)
            return &item;
    }
    return nullptr;
}

// Rounds |value| as the section shows it: to its decimals, or to its digits in scientific
// notation.
Decimal roundedFor(const Section &s, const Decimal &d)
{
    Decimal r = d;
    if (s.scientific)
        roundToDigits(r, std::max(s.integerPlaces + s.fractionPlaces, 1));
    else
        roundToDecimals(r, s.fractionPlaces);
    return r;
}

bool parseDigits(QStringView text, qsizetype &i)
{
    const qsizetype start = i;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
        ++i;
    return i > start;
}

} // namespace

// The sections of a format, parsed: positive, negative and zero, as far as given.
struct FloatFormat::Sections
{
    QList<Section> parsed;
};

FloatFormat::FloatFormat(const QString &format) : m_format(format)
{
    auto sections = std::make_shared<Sections>();
    for (const QString &text : splitSections(format))
        sections->parsed.append(parseSection(text));
    m_sections = std::move(sections);
}

QString FloatFormat::apply(double value, const FormatSettings &fs) const
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (!m_sections)
        return floatToStr(value, fs);
    const QList<Section> &sections = m_sections->parsed;
    const Decimal exact = toDecimal(value);
    const bool negative = value < 0 && !exact.isZero();

    // An absent or empty negative or zero section falls back to the positive one.
    auto pick = [&](int index) -> std::pair<const Section *, int> {
        if (index < sections.size() && !sections.at(index).isEmpty())
            return {&sections.at(index), index};
        return {&sections.at(0), 0};
    };
    auto [section, index] = pick(exact.isZero() ? 2 : (negative ? 1 : 0));
    if (section->isEmpty())
        return floatToStr(value, fs);
    // More than 18 integer digits cannot be shown in fixed notation: general form instead.
    if (!section->scientific && exact.exponent > 18)
        return floatToStr(value, fs);

    Decimal rounded = roundedFor(*section, exact);
    bool minus = negative && index == 0;
    if (rounded.isZero() && !exact.isZero()) {
        // A value that rounds to zero is zero: zero section, and never "-0,00".
        std::tie(section, index) = pick(2);
        rounded = Decimal();
        minus = false;
    }
    const Item *exponent = exponentOf(*section);
    const QString text =
        exponent ? writeScientific(*section, rounded, *exponent, fs) : writeFixed(*section, rounded, fs);
    return minus ? QLatin1Char('-') + text : text;
}

QString formatFloat(const QString &format, double value, const FormatSettings &fs)
{
    return FloatFormat(format).apply(value, fs);
}

QString floatToStr(double value, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    const Decimal d = toDecimal(value);
    if (d.isZero())
        return QStringLiteral("0");
    QString text;
    if (value < 0)
        text += QLatin1Char('-');
    const QString digits = QString::fromLatin1(d.digits.data(), static_cast<qsizetype>(d.digits.size()));
    if (d.exponent > kPrecision || d.exponent < -4) {
        // Scientific, as short as possible: "1E20", "1,5E-7".
        text += digits.at(0);
        if (digits.size() > 1)
            text += fs.decimalSeparator + digits.mid(1);
        text += QLatin1Char('E') + QString::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        text += QLatin1Char('0') + fs.decimalSeparator + QString(-d.exponent, QLatin1Char('0')) + digits;
    } else {
        text += digits.left(d.exponent).leftJustified(d.exponent, QLatin1Char('0'));
        if (digits.size() > d.exponent)
            text += fs.decimalSeparator + digits.mid(d.exponent);
    }
    return text;
}

bool tryStrToFloat(const QString &text, double &out, const FormatSettings &fs)
{
    const QString t = text.trimmed();
    std::string plain;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        if (t.at(i) == QLatin1Char('-'))
            plain += '-';
        ++i;
    }
    qsizetype start = i;
    const bool intPart = parseDigits(t, i);
    plain += t.mid(start, i - start).toStdString();
    bool fracPart = false;
    if (i < t.size() && t.at(i) == fs.decimalSeparator) {
        ++i;
        start = i;
        fracPart = parseDigits(t, i);
        plain += '.' + t.mid(start, i - start).toStdString();
    }
    if (!intPart && !fracPart)
        return false;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        plain += 'e';
        ++i;
        if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            plain += static_cast<char>(t.at(i++).unicode());
        start = i;
        if (!parseDigits(t, i))
            return false;
        plain += t.mid(start, i - start).toStdString();
    }
    if (i != t.size())
        return false;
    double value = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Out of range (beyond 1.7E308 or below the smallest double) is refused, not clamped.
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

double strToFloat(const QString &text, const FormatSettings &fs)
{
    double value = 0;
    if (!tryStrToFloat(text, value, fs))
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool tryStrToInt(const QString &text, int &out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        negative = t.at(i++) == QLatin1Char('-');
    if (i == t.size())
        return false;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    out = static_cast<int>(value);
    return true;
}

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Nothing to drop, even of the binary noise: the value stays exactly as it was.
    const Decimal all = toDecimal(value, true);
    if (static_cast<long long>(all.exponent) + decimals >= static_cast<long long>(all.digits.size()))
        return value;
    Decimal d = toDecimal(value);
    roundToDecimals(d, decimals);
    if (d.isZero())
        return 0.0; // never -0
    const std::string text = "0." + d.digits + 'e' + std::to_string(d.exponent);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return value < 0 ? -result : result;
}

} // namespace core
