// SPDX-License-Identifier: MIT
#include "core/error.h"
#include "core/floatformat.h"

#include <QTest>

#include <cmath>
#include <limits>

class tst_FloatFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatFloat_data();
    void formatFloat();
    void formatFloatWritesSeparatorsOfSettings();
    void parsedFormatServesEveryValueOfAColumn();
    void processSettingsApplyToLaterCalls();
    void floatToStr_data();
    void floatToStr();
    void tryStrToFloat_data();
    void tryStrToFloat();
    void strToFloatRaisesWithTheText();
    void tryStrToInt_data();
    void tryStrToInt();
    void roundHalfAwayFromZero_data();
    void roundHalfAwayFromZero();

private:
    const core::FormatSettings m_br; // ',' decimal, '.' thousands
};

namespace {

void row(const char *name, const char *format, double value, const char *expected)
{
    QTest::newRow(name) << QString::fromUtf8(format) << value << QString::fromUtf8(expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

void tst_FloatFormat::formatFloat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // The platform's documented examples, with Brazilian separators.
    row("0 positive", "0", 1234, "1234");
    row("0 negative", "0", -1234, "-1234");
    row("0 half rounds up", "0", 0.5, "1");
    row("0 zero", "0", 0, "0");
    row("0.00 positive", "0.00", 1234, "1234,00");
    row("0.00 negative", "0.00", -1234, "-1234,00");
    row("0.00 fraction", "0.00", 0.5, "0,50");
    row("0.00 zero", "0.00", 0, "0,00");
    row("#.## positive", "#.##", 1234, "1234");
    row("#.## fraction has no leading zero", "#.##", 0.5, ",5");
    row("#.## zero is empty", "#.##", 0, "");
    row("#,##0.00 positive", "#,##0.00", 1234, "1.234,00");
    row("#,##0.00 negative", "#,##0.00", -1234, "-1.234,00");
    row("#,##0.00 fraction", "#,##0.00", 0.5, "0,50");
    row("parenthesised negative section", "#,##0.00;(#,##0.00)", -1234, "(1.234,00)");
    row("parenthesised format positive", "#,##0.00;(#,##0.00)", 1234, "1.234,00");
    row("zero section", "#,##0.00;;Zero", 0, "Zero");
    row("empty negative section uses positive with minus", "#,##0.00;;Zero", -1234, "-1.234,00");
    row("scientific E+", "0.000E+00", 1234, "1,234E+03");
    row("scientific E+ negative", "0.000E+00", -1234, "-1,234E+03");
    row("scientific E+ negative exponent", "0.000E+00", 0.5, "5,000E-01");
    row("scientific E+ zero", "0.000E+00", 0, "0,000E+00");
    row("scientific E- trims #", "#.###E-0", 1234, "1,234E3");
    row("scientific E- small", "#.###E-0", 0.5, "5E-1");
    row("scientific E- zero", "#.###E-0", 0, "0E0");
    row("empty format is general", "", 1234.5, "1234,5");
    row("empty format negative", "", -0.5, "-0,5");

    // The report's formats.
    row("report money", "#,0.00;-#,0.00", 1234567.891, "1.234.567,89");
    row("report money negative", "#,0.00;-#,0.00", -1234567.891, "-1.234.567,89");
    row("report money below thousand", "#,0.00;-#,0.00", 999.5, "999,50");
    row("report money zero", "#,0.00;-#,0.00", 0, "0,00");
    row("report quantity", "#,0.000;-#,0.000", 1234.5, "1.234,500");
    row("report rate", "#,##0.00", 2.5, "2,50");
    row("report rate million", "#,##0.00", 1e6, "1.000.000,00");
    row("rounding carries into a new group", "#,##0.00", 999.995, "1.000,00");
    row("rounding carries through nines", "0.00", 9.999, "10,00");

    // Halves go away from zero on the decimal value, not on the binary one.
    row("half 0.125", "0.00", 0.125, "0,13");
    row("half 2.675 (2.67499.. in binary)", "0.00", 2.675, "2,68");
    row("half -2.675", "0.00", -2.675, "-2,68");
    row("half 1.005 (1.00499.. in binary)", "0.00", 1.005, "1,01");
    row("half 0.285", "#,0.00;-#,0.00", 0.285, "0,29");
    row("half -0.005 in negative section", "#,0.00;-#,0.00", -0.005, "-0,01");
    row("half 2.5 to integer", "0", 2.5, "3");
    row("half -2.5 to integer", "0", -2.5, "-3");
    row("half 0.05", "0.0", 0.05, "0,1");
    row("below half", "0.00", 2.674999, "2,67");

    // A value that rounds to zero shows no minus sign.
    row("negative zero", "0.00", -0.0, "0,00");
    row("negative zero in report format", "#,0.00;-#,0.00", -0.0, "0,00");
    row("negative rounding to zero, negative section", "#,0.00;-#,0.00", -0.004, "0,00");
    row("negative rounding to zero, no negative section", "0.00", -0.004, "0,00");
    row("negative rounding to zero, parentheses", "0.00;(0.00)", -0.001, "0,00");
    row("negative rounding to zero takes zero section", "0.00;-0.00;zero", -0.004, "zero");
    row("positive rounding to zero takes zero section", "0.00;-0.00;zero", 0.004, "zero");
    row("negative rounding to zero with integer format", "0;-0", -0.4, "0");

    // Big values.
    row("1e15 grouped", "#,0.00", 1e15, "1.000.000.000.000.000,00");
    row("fifteen significant digits", "#,0.00", 123456789012345.67, "123.456.789.012.346,00");
    row("1e17 grouped", "#,0", 1e17, "100.000.000.000.000.000");
    row("eighteen integer digits", "0", 9.99e17, "999000000000000000");
    row("beyond eighteen integer digits is general", "0", 1e18, "1E18");
    row("beyond eighteen integer digits negative", "#,0.00;-#,0.00", -1e20, "-1E20");
    row("money with cents", "#,0.00", 1234567890.12, "1.234.567.890,12");

    // '#' and '0' placeholders.
    row("optional decimals dropped", "0.##", 1, "1");
    row("optional decimals one", "0.##", 1.5, "1,5");
    row("optional decimals two", "0.##", 1.25, "1,25");
    row("optional decimals rounded", "0.##", 1.255, "1,26");
    row("required then optional decimal", "0.0#", 1, "1,0");
    row("required then optional decimal used", "0.0#", 1.25, "1,25");
    row("# alone on zero", "#", 0, "");
    row("# alone on a number", "#", 42, "42");
    row("leading zeros", "000", 5, "005");
    row("more digits than placeholders", "000", 1234, "1234");
    row("# before 0", "#0", 5, "5");
    row("grouping with #,0", "#,0", 1000, "1.000");
    row("grouping small value", "#,0", 100, "100");
    row("grouping negative", "#,0", -1234567, "-1.234.567");
    row("comma after the digits still groups", "0,", 1234, "1.234");
    row("extra points ignored", "0.0.0", 1.25, "1,25");
    row("no integer placeholders", ".00", 1.5, "1,50");

    // Literals.
    row("quoted prefix", "'R$ '#,0.00", 1234.5, "R$ 1.234,50");
    row("quoted prefix, minus in front", "'R$ '#,0.00", -1234.5, "-R$ 1.234,50");
    row("double-quoted suffix", "0.0\" kg\"", 2.25, "2,3 kg");
    row("point inside quotes is literal", "0' un.'", 5, "5 un.");
    row("semicolon inside quotes", "0';'", 5, "5;");
    row("unquoted literal", "0.00 %", 12.5, "12,50 %");
    row("literal between digits", "00-00", 1234, "12-34");
    row("literal between padded digits", "00-00", 5, "00-05");
    row("literal-only section", "Positivo;Negativo", -3, "Negativo");

    // Scientific notation.
    row("E+ large", "0.00E+00", 123456, "1,23E+05");
    row("E+ small", "0.00E+00", 0.000123, "1,23E-04");
    row("lower-case e-", "0.00e-00", 123456, "1,23e05");
    row("two integer places", "00.0E+0", 1234, "12,3E+2");
    row("rounding carries into exponent", "0E+0", 9.5, "1E+1");
    row("exponent digits padded", "0E+000", 5, "5E+000");

    // Values without a decimal text.
    row("NaN", "0.00", kNaN, "NAN");
    row("infinity", "0.00", kInf, "INF");
    row("minus infinity", "0.00", -kInf, "-INF");
}

void tst_FloatFormat::formatFloat()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(core::formatFloat(format, value, m_br), expected);
}

void tst_FloatFormat::formatFloatWritesSeparatorsOfSettings()
{
    core::FormatSettings us;
    us.decimalSeparator = QLatin1Char('.');
    us.thousandSeparator = QLatin1Char(',');
    QCOMPARE(core::formatFloat(QStringLiteral("#,##0.00"), 1234567.891, us), QStringLiteral("1,234,567.89"));
    // The format always uses ',' and '.'; only the written separators change.
    core::FormatSettings blank = m_br;
    blank.thousandSeparator = QLatin1Char(' ');
    QCOMPARE(core::formatFloat(QStringLiteral("#,0.00"), -1234567.5, blank), QStringLiteral("-1 234 567,50"));
}

void tst_FloatFormat::parsedFormatServesEveryValueOfAColumn()
{
    // One format parsed once, its sections taken in turn in any order, and the settings of
    // each call.
    const core::FloatFormat format(QStringLiteral("#,0.00;(#,0.00);\"zero\""));
    QCOMPARE(format.format(), QStringLiteral("#,0.00;(#,0.00);\"zero\""));
    QCOMPARE(format.apply(1234.5, m_br), QStringLiteral("1.234,50"));
    QCOMPARE(format.apply(0.001, m_br), QStringLiteral("zero"));
    QCOMPARE(format.apply(-1234.5, m_br), QStringLiteral("(1.234,50)"));
    QCOMPARE(format.apply(1234.5, m_br), QStringLiteral("1.234,50"));
    core::FormatSettings us;
    us.decimalSeparator = QLatin1Char('.');
    us.thousandSeparator = QLatin1Char(',');
    QCOMPARE(format.apply(-1234.5, us), QStringLiteral("(1,234.50)"));
    QCOMPARE(format.apply(kNaN, m_br), QStringLiteral("NAN"));
    // Without a format, the general form.
    QCOMPARE(core::FloatFormat().apply(1.5, m_br), QStringLiteral("1,5"));
    QCOMPARE(core::FloatFormat(QString()).apply(1.5, m_br), QStringLiteral("1,5"));
}

void tst_FloatFormat::processSettingsApplyToLaterCalls()
{
    QCOMPARE(core::formatSettings().decimalSeparator, QLatin1Char(','));
    QCOMPARE(core::formatSettings().thousandSeparator, QLatin1Char('.'));
    QCOMPARE(core::formatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));

    const core::FormatSettings saved = core::formatSettings();
    core::formatSettings().decimalSeparator = QLatin1Char('.');
    core::formatSettings().thousandSeparator = QLatin1Char(',');
    const QString formatted = core::formatFloat(QStringLiteral("#,##0.00"), 1234.5);
    const QString general = core::floatToStr(1.5);
    double parsed = 0;
    const bool ok = core::tryStrToFloat(QStringLiteral("1.5"), parsed);
    core::formatSettings() = saved;

    QCOMPARE(formatted, QStringLiteral("1,234.50"));
    QCOMPARE(general, QStringLiteral("1.5"));
    QVERIFY(ok);
    QCOMPARE(parsed, 1.5);
}

void tst_FloatFormat::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("integer") << 100.0 << QStringLiteral("100");
    QTest::newRow("fraction") << 1.5 << QStringLiteral("1,5");
    QTest::newRow("negative fraction") << -1.5 << QStringLiteral("-1,5");
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << QStringLiteral("0,3");
    QTest::newRow("one third") << 1.0 / 3 << QStringLiteral("0,333333333333333");
    QTest::newRow("two thirds rounded") << 2.0 / 3 << QStringLiteral("0,666666666666667");
    QTest::newRow("fifteen integer digits") << 123456789012345.0 << QStringLiteral("123456789012345");
    QTest::newRow("sixteen integer digits") << 1e15 << QStringLiteral("1E15");
    QTest::newRow("sixteen digits rounded") << 1234567890123456.0 << QStringLiteral("1,23456789012346E15");
    QTest::newRow("large") << 1e20 << QStringLiteral("1E20");
    QTest::newRow("smallest fixed") << 0.00001 << QStringLiteral("0,00001");
    QTest::newRow("below smallest fixed") << 0.000001 << QStringLiteral("1E-6");
    QTest::newRow("small with digits") << -1.5e-7 << QStringLiteral("-1,5E-7");
    QTest::newRow("NaN") << kNaN << QStringLiteral("NAN");
    QTest::newRow("minus infinity") << -kInf << QStringLiteral("-INF");
}

void tst_FloatFormat::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(core::floatToStr(value, m_br), expected);
}

void tst_FloatFormat::tryStrToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");

    QTest::newRow("decimal comma") << QStringLiteral("1,5") << true << 1.5;
    QTest::newRow("blanks and minus") << QStringLiteral("  -2,25 ") << true << -2.25;
    QTest::newRow("plus sign") << QStringLiteral("+3") << true << 3.0;
    QTest::newRow("no integer digits") << QStringLiteral(",5") << true << 0.5;
    QTest::newRow("no decimal digits") << QStringLiteral("5,") << true << 5.0;
    QTest::newRow("exponent") << QStringLiteral("1,5E3") << true << 1500.0;
    QTest::newRow("negative exponent") << QStringLiteral("1e-2") << true << 0.01;
    QTest::newRow("money") << QStringLiteral("1234567,89") << true << 1234567.89;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("blanks only") << QStringLiteral("   ") << false << 0.0;
    QTest::newRow("point is not the separator") << QStringLiteral("1.5") << false << 0.0;
    QTest::newRow("thousands separator") << QStringLiteral("1.234,5") << false << 0.0;
    QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
    QTest::newRow("trailing letter") << QStringLiteral("1,5x") << false << 0.0;
    QTest::newRow("two signs") << QStringLiteral("--1") << false << 0.0;
    QTest::newRow("sign only") << QStringLiteral("-") << false << 0.0;
    QTest::newRow("separator only") << QStringLiteral(",") << false << 0.0;
    QTest::newRow("exponent without digits") << QStringLiteral("1e") << false << 0.0;
    QTest::newRow("exponent sign without digits") << QStringLiteral("1e+") << false << 0.0;
    QTest::newRow("blank inside") << QStringLiteral("1 5") << false << 0.0;
    QTest::newRow("beyond double range") << QStringLiteral("1e400") << false << 0.0;
}

void tst_FloatFormat::tryStrToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    const double untouched = -123.25;
    double out = untouched;
    QCOMPARE(core::tryStrToFloat(text, out, m_br), ok);
    QCOMPARE(out, ok ? expected : untouched);
}

void tst_FloatFormat::strToFloatRaisesWithTheText()
{
    QCOMPARE(core::strToFloat(QStringLiteral("-0,5"), m_br), -0.5);
    try {
        core::strToFloat(QStringLiteral("12a"), m_br);
        QFAIL("no error raised");
    } catch (const core::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("'12a' is not a valid floating point value"));
    }
}

void tst_FloatFormat::tryStrToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain") << QStringLiteral("42") << true << 42;
    QTest::newRow("blanks and minus") << QStringLiteral(" -7 ") << true << -7;
    QTest::newRow("plus") << QStringLiteral("+5") << true << 5;
    QTest::newRow("largest") << QStringLiteral("2147483647") << true << 2147483647;
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << true << (-2147483647 - 1);
    QTest::newRow("one beyond largest") << QStringLiteral("2147483648") << false << 0;
    QTest::newRow("one beyond smallest") << QStringLiteral("-2147483649") << false << 0;
    QTest::newRow("twenty digits") << QStringLiteral("99999999999999999999") << false << 0;
    QTest::newRow("decimal") << QStringLiteral("1,5") << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("sign only") << QStringLiteral("-") << false << 0;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << false << 0;
}

void tst_FloatFormat::tryStrToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    int out = -99;
    QCOMPARE(core::tryStrToInt(text, out), ok);
    QCOMPARE(out, ok ? expected : -99);
}

void tst_FloatFormat::roundHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    QTest::newRow("0.125") << 0.125 << 2 << 0.13;
    QTest::newRow("2.675 (2.67499.. in binary)") << 2.675 << 2 << 2.68;
    QTest::newRow("-2.675") << -2.675 << 2 << -2.68;
    QTest::newRow("1.005") << 1.005 << 2 << 1.01;
    QTest::newRow("rate 30 of 1200") << 30.0 / 1200 * 100 << 2 << 2.5;
    QTest::newRow("rate with noise") << 0.1 * 3 * 100 / 3 << 2 << 10.0;
    QTest::newRow("below half") << 1.2349 << 2 << 1.23;
    QTest::newRow("2.5 to integer") << 2.5 << 0 << 3.0;
    QTest::newRow("-2.5 to integer") << -2.5 << 0 << -3.0;
    QTest::newRow("0.5 to integer") << 0.5 << 0 << 1.0;
    QTest::newRow("carry") << 9.995 << 2 << 10.0;
    QTest::newRow("hundreds") << 1250.0 << -2 << 1300.0;
    QTest::newRow("more decimals than digits") << 1.5 << 6 << 1.5;
    QTest::newRow("noise beyond 15 digits decides nothing") << 1.0049999999999999 << 2 << 1.01;
    QTest::newRow("nothing to drop keeps the binary value") << 0.1 + 0.2 << 20 << 0.1 + 0.2;
    QTest::newRow("rounding to zero gives plus zero") << -0.004 << 2 << 0.0;
    QTest::newRow("twelve integer digits, half up") << 123456789012.345 << 2 << 123456789012.35;
}

void tst_FloatFormat::roundHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    const double rounded = core::roundHalfAwayFromZero(value, decimals);
    // Exact: the nearest double to the decimal result, not merely close to it.
    QCOMPARE(QString::number(rounded, 'g', 17), QString::number(expected, 'g', 17));
    QCOMPARE(std::signbit(rounded), std::signbit(expected));
    // What is rounded is what formatFloat shows.
    if (decimals > 0 && decimals < 10) {
        const QString format = QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
        QCOMPARE(core::formatFloat(format, rounded, m_br), core::formatFloat(format, value, m_br));
    }
}

QTEST_APPLESS_MAIN(tst_FloatFormat)
#include "tst_floatformat.moc"
