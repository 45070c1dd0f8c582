// SPDX-License-Identifier: MIT
// NUMBER arithmetic on decimal digits: what the server's slow, exact way gives.
#include "front/oranumber.h"

#include <QTest>

using server::OraNumber;

// Checks decimal arithmetic and comparison on OraNumber with operands and results written as text,
// so no binary floating point comes between. Each case is parsed by number(), passed through one
// operation and, for arithmetic, written back with toText(). The cases aim at carries, signs, zero
// and rounding at 40 digits.
class tst_OraNumber : public QObject
{
    Q_OBJECT

private slots:
    void arithmetic_data();
    void arithmetic();
    void compare_data();
    void compare();
};

namespace {

// Stops the whole program on text that does not parse, so a mistyped operand cannot pass as some
// other value.
OraNumber number(const QString &text)
{
    const auto n = OraNumber::parse(text, QLatin1Char('.'));
    if (!n)
        qFatal("not a number: %s", qPrintable(text));
    return *n;
}

} // namespace

void tst_OraNumber::arithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<char>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected"); // as TO_CHAR writes it, with '.'

    // Results have no zero before the point, as in .3 and -.15.
    QTest::newRow("decimal sum") << "0.1" << '+' << "0.2"
                                 << ".3";
    QTest::newRow("sum to zero") << "0.3" << '+' << "-0.3"
                                 << "0";
    QTest::newRow("carry through nines") << "99.99" << '+' << "0.01"
                                         << "100";
    // The exact sum needs 27 digits, more than a double can hold.
    QTest::newRow("very different scales") << "1E20" << '+' << "0.000001"
                                           << "100000000000000000000.000001";
    QTest::newRow("difference changes sign") << "0.1" << '-' << "0.25"
                                             << "-.15";
    QTest::newRow("borrow") << "1000" << '-' << "0.001"
                            << "999.999";
    QTest::newRow("product") << "1.1" << '*' << "1.1"
                             << "1.21";
    QTest::newRow("product of signs") << "-2.5" << '*' << "-4"
                                      << "10";
    QTest::newRow("product with zero") << "0" << '*' << "123.45"
                                       << "0";
    // In binary floating point 0.3 / 0.1 falls just short of 3.
    QTest::newRow("quotient exact") << "0.3" << '/' << "0.1"
                                    << "3";
    QTest::newRow("quotient of integers") << "7" << '/' << "2"
                                          << "3.5";
    // Times 10^40, so that all 40 digits show.
    QTest::newRow("a third to 40 digits") << "1E40" << '/' << "3"
                                          << "3333333333333333333333333333333333333333";
    // The digits go on as 6 without end, so the 41st rounds the 40th up to 7.
    QTest::newRow("two thirds rounds up at the 40th digit") << "2E40" << '/' << "3"
                                                            << "6666666666666666666666666666666666666667";
    QTest::newRow("negative quotient") << "-1" << '/' << "8"
                                       << "-.125";
    // The first operand already fills 40 digits. The added half would be the 41st, and it rounds
    // the final 0 up to 1.
    QTest::newRow("sum rounded to 40 digits") << "1234567890123456789012345678901234567890" << '+' << "0.5"
                                              << "1234567890123456789012345678901234567891";
}

void tst_OraNumber::arithmetic()
{
    QFETCH(QString, a);
    QFETCH(char, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    const OraNumber x = number(a), y = number(b);
    // Any operator other than +, - and * is taken as division.
    const OraNumber r = op == '+'   ? x.plus(y)
                        : op == '-' ? x.minus(y)
                        : op == '*' ? x.times(y)
                                    : x.dividedBy(y);
    QCOMPARE(r.toText(QLatin1Char('.')), expected);
}

void tst_OraNumber::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    // A trailing zero must not make two equal values differ.
    QTest::newRow("equal") << "0.30"
                           << "0.3" << 0;
    QTest::newRow("prefix is smaller") << "0.5"
                                       << "0.51" << -1;
    // The first digits alone, 1 against 9, would give the wrong answer, so the magnitude has to be
    // compared first.
    QTest::newRow("larger exponent") << "10"
                                     << "9.99" << 1;
    QTest::newRow("negatives reversed") << "-10"
                                        << "-9.99" << -1;
    QTest::newRow("zero against negative") << "0"
                                           << "-0.001" << 1;
}

void tst_OraNumber::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    // The result is compared exactly, so it must be -1, 0 or 1 and not just have the right sign.
    QCOMPARE(OraNumber::compare(number(a), number(b)), expected);
    // Swapping the operands must flip the sign, which tests each pair both ways; equal values stay
    // 0.
    QCOMPARE(OraNumber::compare(number(b), number(a)), -expected);
}

QTEST_GUILESS_MAIN(tst_OraNumber)
#include "tst_oranumber.moc"
