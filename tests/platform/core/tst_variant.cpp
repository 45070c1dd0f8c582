// SPDX-License-Identifier: MIT
#include "core/error.h"
#include "core/variant.h"

#include <QFile>
#include <QTest>

#include <limits>

class tst_Variant : public QObject
{
    Q_OBJECT

private slots:
    void varIsNull_data();
    void varIsNull();
    void varToStr_data();
    void varToStr();
    void varToFloat_data();
    void varToFloat();
    void varToFloatRaises_data();
    void varToFloatRaises();
    void varToInt_data();
    void varToInt();
    void varToIntRaises_data();
    void varToIntRaises();
    void dateTimeValue_data();
    void dateTimeValue();
    void dateTimeValueRoundsToTheMillisecond();
    void dateTimeValueOutOfRange();
    void dateTimeValueAcrossDaylightSavingGap();

private:
    const core::FormatSettings m_br;
};

namespace {

const QDateTime kNoon(QDate(2026, 12, 15), QTime(12, 0));

QVariant typedNull(QMetaType type)
{
    return QVariant(type, nullptr);
}

} // namespace

void tst_Variant::varIsNull_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("null");

    QTest::newRow("invalid") << QVariant() << true;
    QTest::newRow("typed null number") << typedNull(QMetaType::fromType<double>()) << true;
    QTest::newRow("typed null text") << typedNull(QMetaType::fromType<QString>()) << true;
    QTest::newRow("empty text is a value") << QVariant(QString()) << false;
    QTest::newRow("zero is a value") << QVariant(0) << false;
}

void tst_Variant::varIsNull()
{
    QFETCH(QVariant, value);
    QFETCH(bool, null);
    QCOMPARE(core::varIsNull(value), null);
}

void tst_Variant::varToStr_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("typed null") << typedNull(QMetaType::fromType<QDateTime>()) << QString();
    QTest::newRow("int") << QVariant(42) << QStringLiteral("42");
    QTest::newRow("long long") << QVariant(qlonglong(-5000000000)) << QStringLiteral("-5000000000");
    QTest::newRow("double") << QVariant(1.5) << QStringLiteral("1,5");
    QTest::newRow("double with binary noise") << QVariant(0.1 + 0.2) << QStringLiteral("0,3");
    QTest::newRow("large double") << QVariant(1e20) << QStringLiteral("1E20");
    QTest::newRow("text unchanged") << QVariant(QStringLiteral("a,b 1.5")) << QStringLiteral("a,b 1.5");
    QTest::newRow("bytes as UTF-8") << QVariant(QByteArray("Relatório")) << QStringLiteral("Relatório");
    QTest::newRow("boolean") << QVariant(true) << QStringLiteral("True");
    QTest::newRow("date") << QVariant(QDate(2026, 12, 15)) << QStringLiteral("15/12/2026");
    QTest::newRow("date-time at midnight")
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(0, 0))) << QStringLiteral("15/12/2026");
    QTest::newRow("date-time with time") << QVariant(kNoon) << QStringLiteral("15/12/2026 12:00:00");
    QTest::newRow("time") << QVariant(QTime(10, 30)) << QStringLiteral("10:30:00");
}

void tst_Variant::varToStr()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(core::varToStr(value, m_br), expected);
}

void tst_Variant::varToFloat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("null") << QVariant() << 0.0;
    QTest::newRow("typed null") << typedNull(QMetaType::fromType<double>()) << 0.0;
    QTest::newRow("int") << QVariant(7) << 7.0;
    QTest::newRow("long long") << QVariant(qlonglong(5000000000)) << 5e9;
    QTest::newRow("double") << QVariant(-2.75) << -2.75;
    QTest::newRow("text with decimal comma") << QVariant(QStringLiteral("1,5")) << 1.5;
    QTest::newRow("text with blanks and sign") << QVariant(QStringLiteral(" -2,25 ")) << -2.25;
    QTest::newRow("true") << QVariant(true) << 1.0;
    QTest::newRow("false") << QVariant(false) << 0.0;
    QTest::newRow("day zero") << QVariant(QDate(1899, 12, 30)) << 0.0;
    QTest::newRow("1900-01-01") << QVariant(QDate(1900, 1, 1)) << 2.0;
    QTest::newRow("date-time at noon") << QVariant(kNoon) << 46371.5;
    QTest::newRow("time only") << QVariant(QTime(18, 0)) << 0.75;
}

void tst_Variant::varToFloat()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(core::varToFloat(value, m_br), expected);
}

void tst_Variant::varToFloatRaises_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << QStringLiteral("'abc'");
    QTest::newRow("point where comma is expected")
        << QVariant(QStringLiteral("1.5")) << QStringLiteral("'1.5'");
    QTest::newRow("empty text") << QVariant(QString()) << QStringLiteral("''");
    QTest::newRow("list") << QVariant(QVariantList{1, 2}) << QStringLiteral("QVariantList");
}

void tst_Variant::varToFloatRaises()
{
    QFETCH(QVariant, value);
    QFETCH(QString, messagePart);
    try {
        core::varToFloat(value, m_br);
        QFAIL("no error raised");
    } catch (const core::Error &e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
    }
}

void tst_Variant::varToInt_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("null") << QVariant() << 0;
    QTest::newRow("int") << QVariant(42) << 42;
    QTest::newRow("long long in range") << QVariant(qlonglong(-2147483648LL)) << (-2147483647 - 1);
    QTest::newRow("text") << QVariant(QStringLiteral(" 42 ")) << 42;
    QTest::newRow("decimal text rounds") << QVariant(QStringLiteral("1,6")) << 2;
    QTest::newRow("2.6 rounds up") << QVariant(2.6) << 3;
    QTest::newRow("2.5 rounds to even") << QVariant(2.5) << 2;
    QTest::newRow("3.5 rounds to even") << QVariant(3.5) << 4;
    QTest::newRow("-2.5 rounds to even") << QVariant(-2.5) << -2;
    QTest::newRow("true") << QVariant(true) << 1;
    QTest::newRow("date") << QVariant(QDate(2026, 12, 15)) << 46371;
}

void tst_Variant::varToInt()
{
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    QCOMPARE(core::varToInt(value, m_br), expected);
}

void tst_Variant::varToIntRaises_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("double beyond 32 bits") << QVariant(3e9);
    QTest::newRow("long long beyond 32 bits") << QVariant(qlonglong(1) << 40);
    QTest::newRow("unsigned beyond 32 bits") << QVariant(std::numeric_limits<qulonglong>::max());
    QTest::newRow("integer text beyond 32 bits") << QVariant(QStringLiteral("99999999999"));
    QTest::newRow("letters") << QVariant(QStringLiteral("abc"));
}

void tst_Variant::varToIntRaises()
{
    QFETCH(QVariant, value);
    QVERIFY_THROWS_EXCEPTION(core::Error, core::varToInt(value, m_br));
}

void tst_Variant::dateTimeValue_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("value");

    QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("2026-12-15 noon") << kNoon << 46371.5;
    QTest::newRow("2000-01-01") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << 36526.0;
    QTest::newRow("1900-01-01 18:00") << QDateTime(QDate(1900, 1, 1), QTime(18, 0)) << 2.75;
    QTest::newRow("day before day zero, 06:00") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    QTest::newRow("first day of year 1") << QDateTime(QDate(1, 1, 1), QTime(0, 0)) << -693593.0;
    QTest::newRow("last day of year 9999") << QDateTime(QDate(9999, 12, 31), QTime(0, 0)) << 2958465.0;
}

void tst_Variant::dateTimeValue()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(double, value);
    QCOMPARE(core::toDateTimeValue(dateTime), value);
    QCOMPARE(core::fromDateTimeValue(value), dateTime);
}

void tst_Variant::dateTimeValueRoundsToTheMillisecond()
{
    // A third of a day is not exact in binary; it still reads as 08:00 sharp.
    QCOMPARE(core::fromDateTimeValue(46371 + 1.0 / 3), QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    // Less than half a millisecond before midnight is the next day.
    QCOMPARE(core::fromDateTimeValue(0.9999999999), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    const QDateTime precise(QDate(2026, 12, 15), QTime(23, 59, 59, 999));
    QCOMPARE(core::fromDateTimeValue(core::toDateTimeValue(precise)), precise);
}

void tst_Variant::dateTimeValueOutOfRange()
{
    QCOMPARE(core::toDateTimeValue(QDateTime()), 0.0);
    QVERIFY(!core::fromDateTimeValue(std::numeric_limits<double>::quiet_NaN()).isValid());
    QVERIFY(!core::fromDateTimeValue(3e6).isValid());
    QVERIFY(!core::fromDateTimeValue(-7e5).isValid());
}

void tst_Variant::dateTimeValueAcrossDaylightSavingGap()
{
    // On 2018-11-04 Sao Paulo's clocks went from 23:59:59 straight to 01:00.
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/America/Sao_Paulo")))
        QSKIP("no time zone data for America/Sao_Paulo");
    const QByteArray savedTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    const QDateTime skipped(QDate(2018, 11, 4), QTime(0, 0));
    const bool skippedIsValid = skipped.isValid();
    const double value = core::toDateTimeValue(skipped);
    const QDateTime back = core::fromDateTimeValue(43408.0);
    const QString text = core::varToStr(QVariant(skipped), m_br);
    if (hadTz)
        qputenv("TZ", savedTz);
    else
        qunsetenv("TZ");

    if (skippedIsValid)
        QSKIP("this Qt resolves times in a daylight-saving gap by itself");
    QCOMPARE(value, 43408.0);
    QCOMPARE(text, QStringLiteral("04/11/2018"));
    QVERIFY(back.isValid());
    QCOMPARE(back.date(), QDate(2018, 11, 4));
    QCOMPARE(back.time(), QTime(0, 0));
}

QTEST_APPLESS_MAIN(tst_Variant)
#include "tst_variant.moc"
