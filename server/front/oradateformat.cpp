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
        {"YYYY", Kind::Year4},        {"YYY", Kind::Year3},       {"YY", Kind::Year2},
        {"Y", Kind::Year1},           {"RRRR", Kind::RoundYear4}, {"RR", Kind::RoundYear2},
        {"MONTH", Kind::MonthName},   {"MON", Kind::MonthAbbrev}, {"MM", Kind::Month},
        {"MI", Kind::Minute},         {"DDD", Kind::DayOfYear},   {"DD", Kind::Day},
        {"DAY", Kind::DayName},       {"DY", Kind::DayAbbrev},    {"D", Kind::DayOfWeek},
        {"HH24", Kind::Hour24},       {"HH12", Kind::Hour12},     {"HH", Kind::Hour12},
        {"SSSSS", Kind::SecondOfDay}, {"SS", Kind::Second},       {"A.M.", Kind::MeridianDots},
        {"P.M.", Kind::MeridianDots}, {"AM", Kind::Meridian},     {"PM", Kind::Meridian},
        {"J", Kind::Julian},          {"Q", Kind::Quarter},       {"FM", Kind::FillMode},
        {"FX", Kind::Exact},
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

QString DateFormat::format(const QDateTime &value) const
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    for (const Element &e : m_elements) {
        auto word = [&e](QString upper, bool padded) -> QString {
            if (padded && !e.fill)
                upper = upper.leftJustified(nameWidth);
            if (e.letterCase == LetterCase::Lower)
                return upper.toLower();
            if (e.letterCase == LetterCase::Capitalized)
                return upper.left(1) + upper.mid(1).toLower();
            return upper;
        };
        const QString month = QLatin1StringView(monthNames[std::size_t(date.month() - 1)]);
        const QString day = QLatin1StringView(dayNames[std::size_t(oracleDayOfWeek(date) - 1)]);
        switch (e.kind) {
        case Kind::Literal:
        case Kind::Quoted:
            out += e.text;
            break;
        case Kind::Year4:
        case Kind::RoundYear4:
            out += number(date.year(), 4, e.fill);
            break;
        case Kind::Year3:
            out += number(date.year() % 1000, 3, e.fill);
            break;
        case Kind::Year2:
        case Kind::RoundYear2:
            out += number(date.year() % 100, 2, e.fill);
            break;
        case Kind::Year1:
            out += number(date.year() % 10, 1, e.fill);
            break;
        case Kind::Month:
            out += number(date.month(), 2, e.fill);
            break;
        case Kind::MonthAbbrev:
            out += word(month.left(3), false);
            break;
        case Kind::MonthName:
            out += word(month, true);
            break;
        case Kind::Day:
            out += number(date.day(), 2, e.fill);
            break;
        case Kind::DayOfYear:
            out += number(date.dayOfYear(), 3, e.fill);
            break;
        case Kind::DayOfWeek:
            out += number(oracleDayOfWeek(date), 1, e.fill);
            break;
        case Kind::DayAbbrev:
            out += word(day.left(3), false);
            break;
        case Kind::DayName:
            out += word(day, true);
            break;
        case Kind::Hour12:
            out += number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2, e.fill);
            break;
        case Kind::Hour24:
            out += number(time.hour(), 2, e.fill);
            break;
        case Kind::Minute:
            out += number(time.minute(), 2, e.fill);
            break;
        case Kind::Second:
            out += number(time.second(), 2, e.fill);
            break;
        case Kind::SecondOfDay:
            out += number(time.msecsSinceStartOfDay() / 1000, 5, e.fill);
            break;
        case Kind::Meridian:
            out += word(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), false);
            break;
        case Kind::MeridianDots:
            out += word(time.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), false);
            break;
        case Kind::Julian:
            out += number(date.toJulianDay(), 7, e.fill);
            break;
        case Kind::Quarter:
            out += QString::number((date.month() + 2) / 3);
            break;
        case Kind::FillMode:
        case Kind::Exact:
            break;
        }
    }
    return out;
}

std::optional<QDateTime> DateFormat::read(QStringView text, QDate today, const char **error) const
{
    std::optional<int> year, month, day, dayOfYear, hour24, hour12, minute, second, secondOfDay;
    std::optional<qint64> julian;
    bool pm = false;
    auto fail = [error](const char *message) {
        *error = message;
        return std::optional<QDateTime>();
    };

    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && text[p].isSpace())
        ++p;
    for (qsizetype k = 0; k < m_elements.size() && p < n; ++k) {
        const Element &e = m_elements[k];
        const bool beforeLiteral = k + 1 == m_elements.size() || m_elements[k + 1].kind == Kind::Literal;
        auto readLetters = [&] {
            const qsizetype start = p;
            while (p < n && (text[p].isLetter() || text[p] == QLatin1Char('.')))
                ++p;
            return text.mid(start, p - start);
        };
        // Up to `width` digits; -1 when there is none here.
        auto readDigits = [&](int width, int *count = nullptr) -> qint64 {
            qint64 v = 0;
            int read = 0;
            while (p < n && read < width && text[p].unicode() >= '0' && text[p].unicode() <= '9') {
                v = v * 10 + (text[p++].unicode() - '0');
                ++read;
            }
            if (count)
                *count = read;
            return read ? v : -1;
        };
        auto notNumeric = [&]() {
            return text[p].isLetter()
                       ? "ORA-01858: a non-numeric character was found where a numeric was expected"
                       : "ORA-01861: literal does not match format string";
        };
        switch (e.kind) {
        case Kind::Literal:
            // Any run of punctuation matches the model's punctuation, and it may be left out.
            while (p < n && !text[p].isLetterOrNumber())
                ++p;
            break;
        case Kind::Quoted:
            if (text.mid(p, e.text.size()).compare(e.text, Qt::CaseInsensitive) != 0)
                return fail("ORA-01861: literal does not match format string");
            p += e.text.size();
            break;
        case Kind::FillMode:
        case Kind::Exact:
            break;
        case Kind::Month:
        case Kind::MonthAbbrev:
        case Kind::MonthName: {
            // Oracle accepts a name for MM and a number for MON.
            if (text[p].isLetter()) {
                const int index = findName(monthNames, readLetters());
                if (index < 0)
                    return fail("ORA-01843: not a valid month");
                month = index + 1;
            } else {
                const qint64 v = readDigits(2);
                if (v < 0)
                    return fail(notNumeric());
                if (v < 1 || v > 12)
                    return fail("ORA-01843: not a valid month");
                month = int(v);
            }
            break;
        }
        case Kind::DayAbbrev:
        case Kind::DayName:
            if (findName(dayNames, readLetters()) < 0)
                return fail("ORA-01846: not a valid day of the week");
            break;
        case Kind::Meridian:
        case Kind::MeridianDots: {
            const QString word = readLetters().toString().toUpper();
            if (word == QLatin1String("PM") || word == QLatin1String("P.M."))
                pm = true;
            else if (word != QLatin1String("AM") && word != QLatin1String("A.M."))
                return fail("ORA-01855: AM/A.M. or PM/P.M. required");
            break;
        }
        default: {
            int width = 2;
            switch (e.kind) {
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
            const int century = today.year() - today.year() % 100;
            switch (e.kind) {
            case Kind::Year4:
                year = int(v);
                break;
            case Kind::Year3:
                year = count > 3 ? int(v) : today.year() - today.year() % 1000 + int(v);
                break;
            case Kind::Year1:
                year = today.year() - today.year() % 10 + int(v);
                break;
            case Kind::Year2:
                year = count > 2 ? int(v) : century + int(v);
                break;
            case Kind::RoundYear2:
            case Kind::RoundYear4:
                if (count > 2) {
                    year = int(v);
                } else {
                    // RR: 00-49 and 50-99 fall in the century that keeps them nearest today.
                    const int current = today.year() % 100;
                    int y = century + int(v);
                    if (v < 50 && current >= 50)
                        y += 100;
                    else if (v >= 50 && current < 50)
                        y -= 100;
                    year = y;
                }
                break;
            case Kind::Day:
                if (v < 1 || v > 31)
                    return fail("ORA-01847: day of month must be between 1 and last day of month");
                day = int(v);
                break;
            case Kind::DayOfYear:
                dayOfYear = int(v);
                break;
            case Kind::DayOfWeek:
                if (v < 1 || v > 7)
                    return fail("ORA-01846: not a valid day of the week");
                break;
            case Kind::Hour24:
                if (v > 23)
                    return fail("ORA-01850: hour must be between 0 and 23");
                hour24 = int(v);
                break;
            case Kind::Hour12:
                if (v < 1 || v > 12)
                    return fail("ORA-01849: hour must be between 1 and 12");
                hour12 = int(v);
                break;
            case Kind::Minute:
                if (v > 59)
                    return fail("ORA-01851: minutes must be between 0 and 59");
                minute = int(v);
                break;
            case Kind::Second:
                if (v > 59)
                    return fail("ORA-01852: seconds must be between 0 and 59");
                second = int(v);
                break;
            case Kind::SecondOfDay:
                if (v > 86399)
                    return fail("ORA-01853: seconds in day must be between 0 and 86399");
                secondOfDay = int(v);
                break;
            case Kind::Julian:
                if (v < 1 || v > 5373484)
                    return fail("ORA-01854: julian date must be between 1 and 5373484");
                julian = v;
                break;
            default:
                break;
            }
        }
        }
    }
    while (p < n && text[p].isSpace())
        ++p;
    if (p < n)
        return fail("ORA-01830: date format picture ends before converting entire input string");

    QDate date;
    if (julian) {
        date = QDate::fromJulianDay(*julian);
    } else {
        const int y = year.value_or(today.year());
        if (y == 0 || y > 9999)
            return fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        if (dayOfYear) {
            if (*dayOfYear < 1 || *dayOfYear > QDate(y, 1, 1).daysInYear())
                return fail("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
            date = QDate(y, 1, 1).addDays(*dayOfYear - 1);
        } else {
            const QDate first(y, month.value_or(today.month()), 1);
            const int d = day.value_or(1);
            if (d > first.daysInMonth())
                return fail("ORA-01839: date not valid for month specified");
            date = first.addDays(d - 1);
        }
    }
    QTime time;
    if (secondOfDay)
        time = QTime(0, 0).addSecs(*secondOfDay);
    else
        time = QTime(hour24   ? *hour24
                     : hour12 ? *hour12 % 12 + (pm ? 12 : 0)
                              : 0,
                     minute.value_or(0), second.value_or(0));
    return QDateTime(date, time);
}

namespace {

enum class Unit { Century, Year, Quarter, Month, YearWeek, IsoWeek, MonthWeek, Day, Week, Hour, Minute };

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
        // Centuries and weeks: to the nearer boundary, halves up.
        next = truncate((*u == Unit::Century ? down.addYears(100) : down.addDays(7)), *u);
        up = value.secsTo(next) <= down.secsTo(value);
        break;
    }
    return up ? next : down;
}

} // namespace server
