// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace server {

// An Oracle datetime format model as TO_CHAR(date) and TO_DATE read it: Y,YYY YYYY YYY YY Y RRRR
// RR, MM MON MONTH, DD DDD D DY DAY, HH HH12 HH24 MI SS SSSSS, AM PM A.M. P.M., J, Q, WW IW W,
// IYYY IYY IY I, CC (the week and century elements only written, never read), FM
// (fill mode, a toggle), FX, punctuation and "quoted text". Names are in English (Oracle's
// default date language) and take the letter case of the element ('Mon' gives "Jan").
class DateFormat
{
public:
    // Nothing when `model` holds an element Oracle does not know (ORA-01821).
    static std::optional<DateFormat> parse(QStringView model);

    QString format(const QDateTime &value) const;

    // TO_DATE as Oracle reads without FX: any punctuation in the text matches the model's,
    // punctuation may be left out, digits may be fewer than the element's width, and fields
    // missing at the end take their defaults (current year and month, day 1, midnight).
    // On failure, `error` receives Oracle's message ("ORA-01843: not a valid month").
    std::optional<QDateTime> read(QStringView text, QDate today, const char **error) const;

private:
    enum class Kind {
        Literal,
        Quoted,
        FillMode,
        Exact,
        Year4,
        Year3,
        Year2,
        Year1,
        RoundYear4,
        RoundYear2,
        Month,
        MonthAbbrev,
        MonthName,
        Day,
        DayOfYear,
        DayOfWeek,
        DayAbbrev,
        DayName,
        Hour12,
        Hour24,
        Minute,
        Second,
        SecondOfDay,
        Meridian,
        MeridianDots,
        Julian,
        Quarter,
        WeekOfYear,  // WW: weeks from the 1st of January
        IsoWeek,     // IW
        WeekOfMonth, // W: weeks from the 1st of the month
        IsoYear4,    // IYYY, IYY, IY, I
        IsoYear3,
        IsoYear2,
        IsoYear1,
        Century,   // CC
        YearComma, // Y,YYY: the year with a comma
    };
    enum class LetterCase { Upper, Capitalized, Lower };
    struct Element
    {
        Kind kind;
        QString text; // literal text; the element as written otherwise
        LetterCase letterCase = LetterCase::Upper;
        bool fill = false; // FM in effect
    };

    class Reader;

    static QString nameText(const Element &e, QString upper, bool padded);
    static QString formatElement(const Element &e, QDate date, QTime time);

    QList<Element> m_elements;
};

// TRUNC(date, unit) and ROUND(date, unit) with Oracle's units ('DD', 'MM', 'YYYY', 'Q', 'HH',
// 'MI', the week units, ...); nothing when the unit is not one of them.
std::optional<QDateTime> truncateDate(const QDateTime &value, QStringView unit);
std::optional<QDateTime> roundDate(const QDateTime &value, QStringView unit);

} // namespace server
