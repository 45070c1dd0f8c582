// SPDX-License-Identifier: MIT
#include "core/dateformat.h"

#include <QTest>

class tst_DateFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatDateTime_data();
    void formatDateTime();
    void formatDateTimeWritesSeparatorsOfSettings();
    void dateToStr_data();
    void dateToStr();
    void dateTimeToStr_data();
    void dateTimeToStr();
    void strToDate_data();
    void strToDate();
    void strToDateFollowsOrderOfShortDateFormat();

private:
    const core::FormatSettings m_br; // "dd/mm/yyyy", "hh:nn:ss"
};

namespace {

// A Tuesday, with every time field different.
const QDateTime kMorning(QDate(2026, 12, 15), QTime(9, 5, 7, 45));
const QDateTime kEvening(QDate(2026, 3, 5), QTime(21, 30, 0));
const QDateTime kMidnight(QDate(2026, 12, 15), QTime(0, 0));

void row(const char *name, const char *format, const QDateTime &value, const char *expected)
{
    QTest::newRow(name) << QString::fromUtf8(format) << value << QString::fromUtf8(expected);
}

} // namespace

void tst_DateFormat::formatDateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");

    row("short date", "dd/mm/yyyy", kMorning, "15/12/2026");
    row("no leading zeros, two-digit year", "d/m/yy", kEvening, "5/3/26");
    row("padded day and month", "dd/mm", kEvening, "05/03");
    row("three-letter year is four digits", "yyy", kEvening, "2026");
    row("year before 1000 padded", "yyyy", QDateTime(QDate(987, 6, 1), QTime(0, 0)), "0987");
    row("day names", "ddd dddd", kMorning, "ter terça-feira");
    row("month names", "mmm mmmm", kEvening, "mar março");
    row("time padded", "hh:nn:ss", kMorning, "09:05:07");
    row("time unpadded", "h:n:s", kMorning, "9:5:7");
    row("m after h is minutes", "hh:mm", kMorning, "09:05");
    row("m after d is month", "dd mm hh mm", kMorning, "15 12 09 05");
    row("m after h across a literal", "hh'h'mm", kMorning, "09h05");
    row("milliseconds", "zzz", kMorning, "045");
    row("milliseconds unpadded", "z", kMorning, "45");
    row("am/pm evening", "h:nn am/pm", kEvening, "9:30 pm");
    row("am/pm keeps letter case", "hh AM/PM", kMorning, "09 AM");
    row("twelve o'clock at midnight", "h am/pm", kMidnight, "12 am");
    row("a/p", "h a/p", kEvening, "9 p");
    row("ampm", "h ampm", kMorning, "9 AM");
    row("24-hour clock without am/pm", "hh", kEvening, "21");
    row("upper-case tokens", "DD/MM/YYYY HH:NN", kMorning, "15/12/2026 09:05");
    row("quoted literals", "'Data:' dd \"de\" mmmm", kMorning, "Data: 15 de dezembro");
    row("quoted token letters stay literal", "'dd' dd", kMorning, "dd 15");
    row("other characters copied", "dd.mm.yyyy - x", kMorning, "15.12.2026 - x");
    row("c with time", "c", kMorning, "15/12/2026 09:05:07");
    row("c at midnight", "c", kMidnight, "15/12/2026");
    row("ddddd is the short date", "ddddd", kMorning, "15/12/2026");
    row("t and tt", "t|tt", kMorning, "09:05|09:05:07");
    row("invalid value", "dd/mm/yyyy", QDateTime(), "");
}

void tst_DateFormat::formatDateTime()
{
    QFETCH(QString, format);
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(core::formatDateTime(format, value, m_br), expected);
}

void tst_DateFormat::formatDateTimeWritesSeparatorsOfSettings()
{
    core::FormatSettings fs;
    fs.dateSeparator = QLatin1Char('-');
    fs.timeSeparator = QLatin1Char('.');
    QCOMPARE(core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), kMorning, fs),
             QStringLiteral("15-12-2026 09.05"));
    fs.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    fs.longTimeFormat = QStringLiteral("hh:nn");
    QCOMPARE(core::formatDateTime(QStringLiteral("c"), kMorning, fs), QStringLiteral("2026-12-15 09.05"));
    // A short date format that names itself again cannot recurse for ever.
    fs.shortDateFormat = QStringLiteral("c");
    QVERIFY(core::formatDateTime(QStringLiteral("c"), kMorning, fs).size() < 200);
}

void tst_DateFormat::dateToStr_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QDate(2026, 12, 15) << QStringLiteral("15/12/2026");
    QTest::newRow("padded") << QDate(2026, 1, 5) << QStringLiteral("05/01/2026");
    QTest::newRow("day zero of the platform") << QDate(1899, 12, 30) << QStringLiteral("30/12/1899");
    QTest::newRow("invalid") << QDate() << QString();
}

void tst_DateFormat::dateToStr()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(core::dateToStr(date, m_br), expected);
}

void tst_DateFormat::dateTimeToStr_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("midnight shows the date only") << kMidnight << QStringLiteral("15/12/2026");
    QTest::newRow("noon") << QDateTime(QDate(2026, 12, 15), QTime(12, 0))
                          << QStringLiteral("15/12/2026 12:00:00");
    QTest::newRow("one millisecond past midnight")
        << QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0, 1)) << QStringLiteral("15/12/2026 00:00:00");
    QTest::newRow("invalid") << QDateTime() << QString();
}

void tst_DateFormat::dateTimeToStr()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(core::dateTimeToStr(value, m_br), expected);
}

void tst_DateFormat::strToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("full date") << QStringLiteral("15/12/2026") << QDate(2026, 12, 15);
    QTest::newRow("surrounding blanks") << QStringLiteral("  15/12/2026 ") << QDate(2026, 12, 15);
    QTest::newRow("single digits") << QStringLiteral("1/2/2026") << QDate(2026, 2, 1);
    QTest::newRow("leap day") << QStringLiteral("29/02/2024") << QDate(2024, 2, 29);
    QTest::newRow("four-digit year is taken as typed") << QStringLiteral("15/12/0026") << QDate(26, 12, 15);
    QTest::newRow("31 February") << QStringLiteral("31/02/2026") << QDate();
    QTest::newRow("29 February of a common year") << QStringLiteral("29/02/2026") << QDate();
    QTest::newRow("month 13") << QStringLiteral("15/13/2026") << QDate();
    QTest::newRow("day 0") << QStringLiteral("00/12/2026") << QDate();
    QTest::newRow("other separator") << QStringLiteral("15-12-2026") << QDate();
    QTest::newRow("empty") << QString() << QDate();
    QTest::newRow("letters") << QStringLiteral("abc") << QDate();
    QTest::newRow("with a time") << QStringLiteral("15/12/2026 10:00") << QDate();
    QTest::newRow("empty part") << QStringLiteral("15//2026") << QDate();
    QTest::newRow("trailing separator") << QStringLiteral("15/12/") << QDate();
    QTest::newRow("four parts") << QStringLiteral("15/12/2026/1") << QDate();
    QTest::newRow("three-digit day") << QStringLiteral("115/12/2026") << QDate();
    QTest::newRow("five-digit year") << QStringLiteral("15/12/20260") << QDate();
    QTest::newRow("day only") << QStringLiteral("15") << QDate();

    // Short years land within 50 years of today, whatever today is.
    const int year = QDate::currentDate().year();
    const auto twoDigits = [](int y) { return QString::number(y % 100).rightJustified(2, QLatin1Char('0')); };
    QTest::newRow("short year, ten ahead")
        << QStringLiteral("01/06/") + twoDigits(year + 10) << QDate(year + 10, 6, 1);
    QTest::newRow("short year, forty back")
        << QStringLiteral("01/06/") + twoDigits(year - 40) << QDate(year - 40, 6, 1);
    QTest::newRow("short year, fifty back (first of window)")
        << QStringLiteral("01/06/") + twoDigits(year - 50) << QDate(year - 50, 6, 1);
    QTest::newRow("short year, 49 ahead (last of window)")
        << QStringLiteral("01/06/") + twoDigits(year + 49) << QDate(year + 49, 6, 1);
    // The one year of the window [year - 50, year + 49] that ends in these digits.
    const auto inWindow = [year](int digits) {
        return year - 50 + ((digits - (year - 50)) % 100 + 100) % 100;
    };
    QTest::newRow("one-digit year") << QStringLiteral("01/06/7") << QDate(inWindow(7), 6, 1);
    QTest::newRow("day and month only: this year") << QStringLiteral("1/6") << QDate(year, 6, 1);
}

void tst_DateFormat::strToDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(core::strToDate(text, m_br), expected);
}

void tst_DateFormat::strToDateFollowsOrderOfShortDateFormat()
{
    core::FormatSettings us;
    us.shortDateFormat = QStringLiteral("mm/dd/yyyy");
    QCOMPARE(core::strToDate(QStringLiteral("12/15/2026"), us), QDate(2026, 12, 15));
    QCOMPARE(core::strToDate(QStringLiteral("15/12/2026"), us), QDate());

    core::FormatSettings iso;
    iso.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    iso.dateSeparator = QLatin1Char('-');
    QCOMPARE(core::strToDate(QStringLiteral("2026-12-15"), iso), QDate(2026, 12, 15));
    QCOMPARE(core::strToDate(QStringLiteral("2026/12/15"), iso), QDate());
    // Round trip through the process's own text of a date.
    QCOMPARE(core::strToDate(core::dateToStr(QDate(2031, 7, 9), iso), iso), QDate(2031, 7, 9));
}

QTEST_APPLESS_MAIN(tst_DateFormat)
#include "tst_dateformat.moc"
