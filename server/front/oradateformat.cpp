// SPDX-License-Identifier: MIT
#include "oradateformat.h"

#include <array>

namespace server {
namespace {

constexpr std::array<const char *, 12> monthNames = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                     "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                     "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
// Oracle numbers the days from Sunday (territory AMERICA, and BRAZIL alike).
constexpr std::array<const char *, 7> dayNames = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                                  "THURSDAY", "FRIDAY", "SATURDAY"};
constexpr int nameWidth = 9; // MONTH and DAY are padded to the longest name unless FM

int oracleDayOfWeek(QDate date)
{
    return date.dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7
}

QString number(qint64 value, int width, bool fill)
{
    return fill ? QString::number(value) : QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Index of the name that `word` spells in full or by its first three letters, or -1.
template <std::size_t N> int findName(const std::array<const char *, N> &names, QStringView word)
{
    for (std::size_t i = 0; i < N; ++i) {
        const QLatin1StringView name(names[i]);
        if (word.compare(name, Qt::CaseInsensitive) == 0 ||
            word.compare(name.left(3), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

std::optional<DateFormat> DateFormat::parse(QStringView model)
{
    struct Token
    {
        const char *text;
        Kind kind;
    };
    // Longest first where one element begins another (MONTH before MON before MM).
    static const Token tokens[] = {
        {"Y,YYY", Kind::YearComma},
        {"YYYY", Kind::Year4},
        {"YYY", Kind::Year3},
        {"YY", Kind::Year2},
        {"Y", Kind::Year1},
        {"RRRR", Kind::RoundYear4},
        {"RR", Kind::RoundYear2},
        {"MONTH", Kind::MonthName},
        {"MON", Kind::MonthAbbrev},
        {"MM", Kind::Month},
        {"MI", Kind::Minute},
        {"DDD", Kind::DayOfYear},
        {"DD", Kind::Day},
        {"DAY", Kind::DayName},
        {"DY", Kind::DayAbbrev},
        {"D", Kind::DayOfWeek},
        {"HH24", Kind::Hour24},
        {"HH12", Kind::Hour12},
        {"HH", Kind::Hour12},
        {"SSSSS", Kind::SecondOfDay},
        {"SS", Kind::Second},
        {"A.M.", Kind::MeridianDots},
        {"P.M.", Kind::MeridianDots},
        {"AM", Kind::Meridian},
        {"PM", Kind::Meridian},
        {"J", Kind::Julian},
        {"Q", Kind::Quarter},
        {"FM", Kind::FillMode},
        {"FX", Kind::Exact},
        {"WW", Kind::WeekOfYear},
        {"IW", Kind::IsoWeek},
        {"W", Kind::WeekOfMonth},
        {"IYYY", Kind::IsoYear4},
        {"IYY", Kind::IsoYear3},
        {"IY", Kind::IsoYear2},
        {"I", Kind::IsoYear1},
        {"CC", Kind::Century},
    };
    DateFormat f;
    bool fill = false;
    const qsizetype n = model.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = model[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = model.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            f.m_elements.append({Kind::Quoted, model.mid(i + 1, end - i - 1).toString()});
            i = end + 1;
        } else if (c.isLetter()) {
            const Token *match = nullptr;
            for (const Token &t : tokens) {
                const QLatin1StringView text(t.text);
                if (model.mid(i, text.size()).compare(text, Qt::CaseInsensitive) == 0) {
                    match = &t;
                    break;
                }
            }
            if (!match)
                return std::nullopt;
            const qsizetype length = qsizetype(qstrlen(match->text));
            if (match->kind == Kind::FillMode) {
                fill = !fill;
            } else if (match->kind != Kind::Exact) {
                Element e{match->kind, model.mid(i, length).toString()};
                // 'MON' gives "JAN", 'Mon' gives "Jan", 'mon' gives "jan".
                if (c.isLower())
                    e.letterCase = LetterCase::Lower;
                else if (length > 1 && model[i + 1].isLower())
                    e.letterCase = LetterCase::Capitalized;
                e.fill = fill;
                f.m_elements.append(e);
            }
            i += length;
        } else if (c.isDigit()) {
            return std::nullopt;
        } else {
            if (!f.m_elements.isEmpty() && f.m_elements.back().kind == Kind::Literal)
                f.m_elements.back().text += c;
            else
                f.m_elements.append({Kind::Literal, QString(c)});
            ++i;
        }
    }
    return f;
}

// A month or day name in the element's letter case; MONTH and DAY are padded to the longest
// name unless in fill mode.
QString DateFormat::nameText(const Element &e, QString upper, bool padded)
{
    if (padded && !e.fill)
        upper = upper.leftJustified(nameWidth);
    if (e.letterCase == LetterCase::Lower)
        return upper.toLower();
    if (e.letterCase == LetterCase::Capitalized)
        return upper.left(1) + upper.mid(1).toLower();
    return upper;
}

QString DateFormat::formatElement(const Element &e, QDate date, QTime time)
{
    const QString month = QLatin1StringView(monthNames[std::size_t(date.month() - 1)]);
    const QString day = QLatin1StringView(dayNames[std::size_t(oracleDayOfWeek(date) - 1)]);
    switch (e.kind) {
    case Kind::Literal:
    case Kind::Quoted:
        return e.text;
    case Kind::Year4:
    case Kind::RoundYear4:
        return number(date.year(), 4, e.fill);
    case Kind::Year3:
        return number(date.year() % 1000, 3, e.fill);
    case Kind::Year2:
    case Kind::RoundYear2:
        return number(date.year() % 100, 2, e.fill);
    case Kind::Year1:
        return number(date.year() % 10, 1, e.fill);
    case Kind::Month:
        return number(date.month(), 2, e.fill);
    case Kind::MonthAbbrev:
        return nameText(e, month.left(3), false);
    case Kind::MonthName:
        return nameText(e, month, true);
    case Kind::Day:
        return number(date.day(), 2, e.fill);
    case Kind::DayOfYear:
        return number(date.dayOfYear(), 3, e.fill);
    case Kind::DayOfWeek:
        return number(oracleDayOfWeek(date), 1, e.fill);
    case Kind::DayAbbrev:
        return nameText(e, day.left(3), false);
    case Kind::DayName:
        return nameText(e, day, true);
    case Kind::Hour12:
        return number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2, e.fill);
    case Kind::Hour24:
        return number(time.hour(), 2, e.fill);
    case Kind::Minute:
        return number(time.minute(), 2, e.fill);
    case Kind::Second:
        return number(time.second(), 2, e.fill);
    case Kind::SecondOfDay:
        return number(time.msecsSinceStartOfDay() / 1000, 5, e.fill);
    case Kind::Meridian:
        return nameText(e, time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), false);
    case Kind::MeridianDots:
        return nameText(e, time.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), false);
    case Kind::Julian:
        return number(date.toJulianDay(), 7, e.fill);
    case Kind::Quarter:
        return QString::number((date.month() + 2) / 3);
    case Kind::WeekOfYear:
        return number((date.dayOfYear() - 1) / 7 + 1, 2, e.fill);
    case Kind::IsoWeek:
        return number(date.weekNumber(), 2, e.fill);
    case Kind::WeekOfMonth:
        return QString::number((date.day() - 1) / 7 + 1);
    case Kind::IsoYear4:
    case Kind::IsoYear3:
    case Kind::IsoYear2:
    case Kind::IsoYear1: {
        int isoYear = 0;
        date.weekNumber(&isoYear);
        const int digits = e.kind == Kind::IsoYear4   ? 4
                           : e.kind == Kind::IsoYear3 ? 3
                           : e.kind == Kind::IsoYear2 ? 2
                                                      : 1;
        int modulus = 1;
        for (int k = 0; k < digits; ++k)
            modulus *= 10;
        return number(isoYear % modulus, digits, e.fill);
    }
    case Kind::Century:
        return number((date.year() + 99) / 100, 2, e.fill);
    case Kind::YearComma: {
        const QString year = number(date.year(), 4, e.fill);
        return year.size() > 3 ? year.left(year.size() - 3) + QLatin1Char(',') + year.right(3) : year;
    }
    case Kind::FillMode:
    case Kind::Exact:
        break;
    }
    return QString();
}

QString DateFormat::format(const QDateTime &value) const
{
    QString out;
    for (const Element &e : m_elements)
        out += formatElement(e, value.date(), value.time());
    return out;
}

// One reading of a text against the model: a cursor on the text and the fields read so far.
// Each step returns false with `error` set to Oracle's message when the text does not fit.
class DateFormat::Reader
{
public:
    Reader(QStringView text, QDate today) : m_text(text), m_today(today) {}

    const char *error = nullptr;

    bool atEnd() const { return m_p >= m_text.size(); }
    void skipBlanks()
    {
        while (!atEnd() && m_text[m_p].isSpace())
            ++m_p;
    }
    bool readElement(const Element &e, bool beforeLiteral);
    std::optional<QDateTime> result();

private:
    bool fail(const char *message)
    {
        error = message;
        return false;
    }
    QStringView readLetters();
    qint64 readDigits(int width, int *count = nullptr);
    const char *notNumeric() const;
    bool readMonth();
    bool readMeridian();
    bool readNumber(Kind kind, bool beforeLiteral);
    bool storeNumber(Kind kind, qint64 v, int count);
    std::optional<QDate> date();
    QTime time() const;

    QStringView m_text;
    QDate m_today;
    qsizetype m_p = 0;
    std::optional<int> m_year, m_month, m_day, m_dayOfYear, m_hour24, m_hour12, m_minute, m_second,
        m_secondOfDay;
    std::optional<qint64> m_julian;
    bool m_pm = false;
};

QStringView DateFormat::Reader::readLetters()
{
    const qsizetype start = m_p;
    while (!atEnd() && (m_text[m_p].isLetter() || m_text[m_p] == QLatin1Char('.')))
        ++m_p;
    return m_text.mid(start, m_p - start);
}

// Up to `width` digits; -1 when there is none here.
qint64 DateFormat::Reader::readDigits(int width, int *count)
{
    qint64 v = 0;
    int read = 0;
    while (!atEnd() && read < width && m_text[m_p].unicode() >= '0' && m_text[m_p].unicode() <= '9') {
        v = v * 10 + (m_text[m_p++].unicode() - '0');
        ++read;
    }
    if (count)
        *count = read;
    return read ? v : -1;
}

const char *DateFormat::Reader::notNumeric() const
{
    return m_text[m_p].isLetter()
               ? "ORA-01858: a non-numeric character was found where a numeric was expected"
               : "ORA-01861: literal does not match format string";
}

bool DateFormat::Reader::readElement(const Element &e, bool beforeLiteral)
{
    switch (e.kind) {
    case Kind::Literal:
        // Any run of punctuation matches the model's punctuation, and it may be left out.
        while (!atEnd() && !m_text[m_p].isLetterOrNumber())
            ++m_p;
        return true;
    case Kind::Quoted:
        if (m_text.mid(m_p, e.text.size()).compare(e.text, Qt::CaseInsensitive) != 0)
            return fail("ORA-01861: literal does not match format string");
        m_p += e.text.size();
        return true;
    case Kind::FillMode:
    case Kind::Exact:
        return true;
    case Kind::Month:
    case Kind::MonthAbbrev:
    case Kind::MonthName:
        return readMonth();
    case Kind::DayAbbrev:
    case Kind::DayName:
        if (findName(dayNames, readLetters()) < 0)
            return fail("ORA-01846: not a valid day of the week");
        return true;
    case Kind::Meridian:
    case Kind::MeridianDots:
        return readMeridian();
    default:
        return readNumber(e.kind, beforeLiteral);
    }
}

// Oracle accepts a name for MM and a number for MON.
bool DateFormat::Reader::readMonth()
{
    if (m_text[m_p].isLetter()) {
        const int index = findName(monthNames, readLetters());
        if (index < 0)
            return fail("ORA-01843: not a valid month");
        m_month = index + 1;
        return true;
    }
    const qint64 v = readDigits(2);
    if (v < 0)
        return fail(notNumeric());
    if (v < 1 || v > 12)
        return fail("ORA-01843: not a valid month");
    m_month = int(v);
    return true;
}

bool DateFormat::Reader::readMeridian()
{
    const QString word = readLetters().toString().toUpper();
    if (word == QLatin1String("PM") || word == QLatin1String("P.M."))
        m_pm = true;
    else if (word != QLatin1String("AM") && word != QLatin1String("A.M."))
        return fail("ORA-01855: AM/A.M. or PM/P.M. required");
    return true;
}

// A numeric element: as many digits as the element is wide, fewer when the text has fewer.
bool DateFormat::Reader::readNumber(Kind kind, bool beforeLiteral)
{
    int width = 2;
    switch (kind) {
    case Kind::Year4:
    case Kind::RoundYear4:
        width = 4;
        break;
    case Kind::Year3:
    case Kind::DayOfYear:
        width = 3;
        break;
    case Kind::Year1:
    case Kind::DayOfWeek:
    case Kind::Quarter:
        width = 1;
        break;
    // A four-digit year is taken for YY and RR when nothing but punctuation follows.
    case Kind::Year2:
    case Kind::RoundYear2:
        width = beforeLiteral ? 4 : 2;
        break;
    case Kind::SecondOfDay:
        width = 5;
        break;
    case Kind::Julian:
        width = 7;
        break;
    default:
        break;
    }
    int count = 0;
    const qint64 v = readDigits(width, &count);
    if (v < 0)
        return fail(notNumeric());
    return storeNumber(kind, v, count);
}

// Checks a number read for an element against Oracle's range for it and keeps it.
bool DateFormat::Reader::storeNumber(Kind kind, qint64 v, int count)
{
    const int year = m_today.year();
    const int century = year - year % 100;
    switch (kind) {
    case Kind::Year4:
        m_year = int(v);
        break;
    case Kind::Year3:
        m_year = count > 3 ? int(v) : year - year % 1000 + int(v);
        break;
    case Kind::Year1:
        m_year = year - year % 10 + int(v);
        break;
    case Kind::Year2:
        m_year = count > 2 ? int(v) : century + int(v);
        break;
    case Kind::RoundYear2:
    case Kind::RoundYear4:
        if (count > 2) {
            m_year = int(v);
        } else {
            // RR: 00-49 and 50-99 fall in the century that keeps them nearest today.
            const int current = year % 100;
            int y = century + int(v);
            if (v < 50 && current >= 50)
                y += 100;
            else if (v >= 50 && current < 50)
                y -= 100;
            m_year = y;
        }
        break;
    case Kind::Day:
        if (v < 1 || v > 31)
            return fail("ORA-01847: day of month must be between 1 and last day of month");
        m_day = int(v);
        break;
    case Kind::DayOfYear:
        m_dayOfYear = int(v);
        break;
    case Kind::DayOfWeek:
        if (v < 1 || v > 7)
            return fail("ORA-01846: not a valid day of the week");
        break;
    case Kind::Hour24:
        if (v > 23)
            return fail("ORA-01850: hour must be between 0 and 23");
        m_hour24 = int(v);
        break;
    case Kind::Hour12:
        if (v < 1 || v > 12)
            return fail("ORA-01849: hour must be between 1 and 12");
        m_hour12 = int(v);
        break;
    case Kind::Minute:
        if (v > 59)
            return fail("ORA-01851: minutes must be between 0 and 59");
        m_minute = int(v);
        break;
    case Kind::Second:
        if (v > 59)
            return fail("ORA-01852: seconds must be between 0 and 59");
        m_second = int(v);
        break;
    case Kind::SecondOfDay:
        if (v > 86399)
            return fail("ORA-01853: seconds in day must be between 0 and 86399");
        m_secondOfDay = int(v);
        break;
    case Kind::Julian:
        if (v < 1 || v > 5373484)
            return fail("ORA-01854: julian date must be between 1 and 5373484");
        m_julian = v;
        break;
    default:
        break;
    }
    return true;
}

// The date of the fields read; missing fields take today's year and month and day 1.
std::optional<QDate> DateFormat::Reader::date()
{
    if (m_julian)
        return QDate::fromJulianDay(*m_julian);
    const int y = m_year.value_or(m_today.year());
    if (y == 0 || y > 9999) {
        fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        return std::nullopt;
    }
    if (m_dayOfYear) {
        if (*m_dayOfYear < 1 || *m_dayOfYear > QDate(y, 1, 1).daysInYear()) {
            fail("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
            return std::nullopt;
        }
        return QDate(y, 1, 1).addDays(*m_dayOfYear - 1);
    }
    const QDate first(y, m_month.value_or(m_today.month()), 1);
    const int d = m_day.value_or(1);
    if (d > first.daysInMonth()) {
        fail("ORA-01839: date not valid for month specified");
        return std::nullopt;
    }
    return first.addDays(d - 1);
}

// The time of the fields read; midnight when none was.
QTime DateFormat::Reader::time() const
{
    if (m_secondOfDay)
        return QTime(0, 0).addSecs(*m_secondOfDay);
    const int hour = m_hour24 ? *m_hour24 : m_hour12 ? *m_hour12 % 12 + (m_pm ? 12 : 0) : 0;
    return QTime(hour, m_minute.value_or(0), m_second.value_or(0));
}

std::optional<QDateTime> DateFormat::Reader::result()
{
    skipBlanks();
    if (!atEnd()) {
        fail("ORA-01830: date format picture ends before converting entire input string");
        return std::nullopt;
    }
    const std::optional<QDate> d = date();
    if (!d)
        return std::nullopt;
    return QDateTime(*d, time());
}

std::optional<QDateTime> DateFormat::read(QStringView text, QDate today, const char **error) const
{
    Reader reader(text, today);
    reader.skipBlanks();
    for (qsizetype k = 0; k < m_elements.size() && !reader.atEnd(); ++k) {
        const bool beforeLiteral = k + 1 == m_elements.size() || m_elements[k + 1].kind == Kind::Literal;
        if (!reader.readElement(m_elements[k], beforeLiteral)) {
            *error = reader.error;
            return std::nullopt;
        }
    }
    std::optional<QDateTime> value = reader.result();
    if (!value)
        *error = reader.error;
    return value;
}

namespace {

enum class Unit {
    Century,
    Year,
    IsoYear,
    Quarter,
    Month,
    YearWeek,
    IsoWeek,
    MonthWeek,
    Day,
    Week,
    Hour,
    Minute
};

std::optional<Unit> unitOf(QStringView text)
{
    const QString u = text.trimmed().toString().toUpper();
    const auto is = [&u](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (u == QLatin1StringView(name))
                return true;
        return false;
    };
    if (is({"CC", "SCC"}))
        return Unit::Century;
    if (is({"SYYYY", "YYYY", "YEAR", "SYEAR", "YYY", "YY", "Y"}))
        return Unit::Year;
    if (is({"IYYY", "IYY", "IY", "I"}))
        return Unit::IsoYear;
    if (is({"Q"}))
        return Unit::Quarter;
    if (is({"MONTH", "MON", "MM", "RM"}))
        return Unit::Month;
    if (is({"WW"}))
        return Unit::YearWeek;
    if (is({"IW"}))
        return Unit::IsoWeek;
    if (is({"W"}))
        return Unit::MonthWeek;
    if (is({"DDD", "DD", "J"}))
        return Unit::Day;
    if (is({"DAY", "DY", "D"}))
        return Unit::Week;
    if (is({"HH", "HH12", "HH24"}))
        return Unit::Hour;
    if (is({"MI"}))
        return Unit::Minute;
    return std::nullopt;
}

QDateTime truncate(const QDateTime &value, Unit unit)
{
    const QDate d = value.date();
    const QTime t = value.time();
    const auto midnight = [](QDate date) { return QDateTime(date, QTime(0, 0)); };
    switch (unit) {
    case Unit::Century:
        return midnight(QDate((d.year() - 1) / 100 * 100 + 1, 1, 1));
    case Unit::Year:
        return midnight(QDate(d.year(), 1, 1));
    case Unit::IsoYear: {
        // The Monday of the week that holds the 4th of January of the date's ISO year.
        int isoYear = 0;
        d.weekNumber(&isoYear);
        const QDate fourth(isoYear, 1, 4);
        return midnight(fourth.addDays(1 - fourth.dayOfWeek()));
    }
    case Unit::Quarter:
        return midnight(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1));
    case Unit::Month:
        return midnight(QDate(d.year(), d.month(), 1));
    // WW and W weeks start on the weekday of the year's and the month's first day.
    case Unit::YearWeek:
        return midnight(d.addDays(-((d.dayOfYear() - 1) % 7)));
    case Unit::MonthWeek:
        return midnight(d.addDays(-((d.day() - 1) % 7)));
    case Unit::IsoWeek:
        return midnight(d.addDays(1 - d.dayOfWeek()));
    case Unit::Week:
        return midnight(d.addDays(1 - oracleDayOfWeek(d)));
    case Unit::Day:
        return midnight(d);
    case Unit::Hour:
        return QDateTime(d, QTime(t.hour(), 0));
    case Unit::Minute:
        return QDateTime(d, QTime(t.hour(), t.minute()));
    }
    return value;
}

} // namespace

std::optional<QDateTime> truncateDate(const QDateTime &value, QStringView unit)
{
    const auto u = unitOf(unit);
    if (!u)
        return std::nullopt;
    return truncate(value, *u);
}

std::optional<QDateTime> roundDate(const QDateTime &value, QStringView unit)
{
    const auto u = unitOf(unit);
    if (!u)
        return std::nullopt;
    const QDateTime down = truncate(value, *u);
    const QDate d = value.date();
    const QTime t = value.time();
    bool up = false;
    QDateTime next;
    switch (*u) {
    // Oracle's documented cut-offs: July 1st, the 16th day of the quarter's second month,
    // the 16th of the month, midday, half past, thirty seconds.
    case Unit::Year:
        up = d.month() >= 7;
        next = down.addYears(1);
        break;
    case Unit::Quarter:
        up = (d.month() - 1) % 3 > 1 || ((d.month() - 1) % 3 == 1 && d.day() >= 16);
        next = down.addMonths(3);
        break;
    case Unit::Month:
        up = d.day() >= 16;
        next = down.addMonths(1);
        break;
    case Unit::Day:
        up = t.hour() >= 12;
        next = down.addDays(1);
        break;
    case Unit::Hour:
        up = t.minute() >= 30;
        next = down.addSecs(3600);
        break;
    case Unit::Minute:
        up = t.second() >= 30;
        next = down.addSecs(60);
        break;
    default:
        // Centuries, ISO years and weeks: to the nearer boundary, halves up.
        next = truncate(*u == Unit::Century   ? down.addYears(100)
                        : *u == Unit::IsoYear ? down.addDays(371)
                                              : down.addDays(7),
                        *u);
        up = value.secsTo(next) <= down.secsTo(value);
        break;
    }
    return up ? next : down;
}

} // namespace server
