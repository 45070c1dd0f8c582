// SPDX-License-Identifier: MIT
#include "dateformat.h"

namespace core {

namespace {

// "c", "ddddd" and "t" expand to the formats of the settings, which could name them again.
constexpr int kMaxNesting = 3;

bool isMidnight(const QTime &time)
{
    return !time.isValid() || time.msecsSinceStartOfDay() == 0;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString nameAt(const QStringList &names, int index)
{
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

class DateWriter
{
public:
    DateWriter(const QDate &date, const QTime &time, const FormatSettings &fs)
        : m_date(date), m_time(time.isValid() ? time : QTime(0, 0)), m_fs(fs)
    {
    }

    QString write(const QString &format, int depth = 0)
    {
        QString out;
        if (depth > kMaxNesting)
            return out;
        QChar lastToken;
        qsizetype i = 0;
        while (i < format.size()) {
            const QChar c = format.at(i);
            const QChar token = c.toUpper();
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype end = format.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? format.size() : end;
                out += format.mid(i + 1, stop - i - 1);
                i = stop + 1;
                continue;
            }
            if (c == QLatin1Char('/')) {
                out += m_fs.dateSeparator;
                ++i;
                continue;
            }
            if (c == QLatin1Char(':')) {
                out += m_fs.timeSeparator;
                ++i;
                continue;
            }
            if (token == QLatin1Char('A')) {
                const qsizetype length = ampmLength(format, i);
                if (length > 0) {
                    out += ampm(format.mid(i, length));
                    i += length;
                    lastToken = token;
                    continue;
                }
            }
            if (!QStringLiteral("CDMYHNSZT").contains(token)) {
                out += c;
                ++i;
                continue;
            }
            // A run of the same letter, in any case, is one token.
            qsizetype count = 1;
            while (i + count < format.size() && format.at(i + count).toUpper() == token)
                ++count;
            const QChar effective =
                (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) ? QLatin1Char('N') : token;
            out += field(effective.toLatin1(), count, format, i + count, depth);
            lastToken = effective;
            i += count;
        }
        return out;
    }

private:
    QString field(char token, qsizetype count, const QString &format, qsizetype next, int depth)
    {
        switch (token) {
        case 'C': {
            QString text = write(m_fs.shortDateFormat, depth + 1);
            if (!isMidnight(m_time))
                text += QLatin1Char(' ') + write(m_fs.longTimeFormat, depth + 1);
            return text;
        }
        case 'D':
            if (count == 1)
                return QString::number(m_date.day());
            if (count == 2)
                return twoDigits(m_date.day());
            if (count == 3)
                return nameAt(m_fs.shortDayNames, m_date.dayOfWeek() % 7);
            if (count == 4)
                return nameAt(m_fs.longDayNames, m_date.dayOfWeek() % 7);
            // "ddddd" and longer: the whole date (there is no separate long date format).
            return write(m_fs.shortDateFormat, depth + 1);
        case 'M':
            if (count == 1)
                return QString::number(m_date.month());
            if (count == 2)
                return twoDigits(m_date.month());
            return nameAt(count == 3 ? m_fs.shortMonthNames : m_fs.longMonthNames, m_date.month() - 1);
        case 'Y':
            if (count <= 2)
                return twoDigits(m_date.year() % 100);
            return QString::number(m_date.year()).rightJustified(4, QLatin1Char('0'));
        case 'H': {
            int hour = m_time.hour();
            if (twelveHourClock(format, next)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            return count == 1 ? QString::number(hour) : twoDigits(hour);
        }
        case 'N':
            return count == 1 ? QString::number(m_time.minute()) : twoDigits(m_time.minute());
        case 'S':
            return count == 1 ? QString::number(m_time.second()) : twoDigits(m_time.second());
        case 'Z':
            return count == 1 ? QString::number(m_time.msec())
                              : QString::number(m_time.msec()).rightJustified(3, QLatin1Char('0'));
        case 'T':
            return write(count == 1 ? m_fs.shortTimeFormat : m_fs.longTimeFormat, depth + 1);
        }
        return {};
    }

    // Length of the "am/pm", "a/p" or "ampm" token at `at`, 0 when there is none.
    static qsizetype ampmLength(const QString &format, qsizetype at)
    {
        const QStringView rest = QStringView(format).mid(at);
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive))
            return 5;
        if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive))
            return 3;
        if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive))
            return 4;
        return 0;
    }

    // The hour is on a 12-hour clock when an am/pm token follows it (outside quotes).
    static bool twelveHourClock(const QString &format, qsizetype from)
    {
        QChar quote;
        for (qsizetype i = from; i < format.size(); ++i) {
            const QChar c = format.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (ampmLength(format, i) > 0) {
                return true;
            }
        }
        return false;
    }

    // "am/pm" and "a/p" keep the letter case written in the format.
    QString ampm(const QString &token) const
    {
        const bool pm = m_time.hour() >= 12;
        if (token.size() == 4)
            return pm ? QStringLiteral("PM") : QStringLiteral("AM");
        if (token.size() == 3)
            return QString(token.at(pm ? 2 : 0));
        return pm ? token.mid(3, 2) : token.left(2);
    }

    QDate m_date;
    QTime m_time;
    const FormatSettings &m_fs;
};

// Order of day, month and year in the short date format, from its first date letter.
enum class DateOrder { DMY, MDY, YMD };

DateOrder dateOrder(const QString &format)
{
    for (const QChar c : format) {
        const QChar u = c.toUpper();
        if (u == QLatin1Char('D'))
            return DateOrder::DMY;
        if (u == QLatin1Char('M'))
            return DateOrder::MDY;
        if (u == QLatin1Char('Y'))
            return DateOrder::YMD;
    }
    return DateOrder::DMY;
}

// Two-digit years fall in the hundred years from 50 years before the current year.
int expandYear(int year, const QDate &today)
{
    const int base = today.year() - 50;
    year += base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

} // namespace

QString formatDateTime(const QString &format, const QDateTime &value, const FormatSettings &fs)
{
    // The date, not isValid(): a local time in a daylight-saving gap is invalid but still
    // says which day and hour it is.
    if (!value.date().isValid())
        return {};
    return DateWriter(value.date(), value.time(), fs).write(format);
}

QString dateToStr(const QDate &value, const FormatSettings &fs)
{
    if (!value.isValid())
        return {};
    return DateWriter(value, QTime(0, 0), fs).write(fs.shortDateFormat);
}

QString dateTimeToStr(const QDateTime &value, const FormatSettings &fs)
{
    return formatDateTime(QStringLiteral("c"), value, fs);
}

QDate strToDate(const QString &text, const FormatSettings &fs)
{
    const QString t = text.trimmed();
    QList<int> numbers;
    QList<qsizetype> widths;
    qsizetype i = 0;
    while (true) {
        const qsizetype start = i;
        int n = 0;
        while (i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9') && i - start < 4)
            n = n * 10 + (t.at(i++).unicode() - '0');
        if (i == start)
            return {};
        numbers << n;
        widths << i - start;
        if (i == t.size())
            break;
        if (t.at(i) != fs.dateSeparator || numbers.size() == 3)
            return {};
        ++i;
    }
    if (numbers.size() < 2)
        return {};

    // Positions of day, month and year among the numbers typed.
    int d = 0, m = 1, y = 2;
    const DateOrder order = dateOrder(fs.shortDateFormat);
    if (numbers.size() == 2) {
        // Day and month only: the current year, as the platform reads it.
        y = -1;
        if (order != DateOrder::DMY)
            d = 1, m = 0;
    } else if (order == DateOrder::MDY) {
        m = 0, d = 1;
    } else if (order == DateOrder::YMD) {
        y = 0, m = 1, d = 2;
    }
    if (widths[d] > 2 || widths[m] > 2)
        return {};
    const QDate today = QDate::currentDate();
    int year = today.year();
    if (y >= 0) {
        year = numbers[y];
        if (widths[y] <= 2)
            year = expandYear(year, today);
    }
    return QDate::isValid(year, numbers[m], numbers[d]) ? QDate(year, numbers[m], numbers[d]) : QDate();
}

} // namespace core
