// SPDX-License-Identifier: MIT
#include "core/sum.h"

#include <QTest>

#include <cmath>
#include <limits>

class tst_Sum : public QObject
{
    Q_OBJECT

private slots:
    void doesNotDrift_data();
    void doesNotDrift();
    void tenMillionTenths();
    void resetStartsAgain();
    void infinityStaysInfinity();
};

namespace {

// Exact comparison: 17 significant digits tell every double apart.
QString exact(double value)
{
    return QString::number(value, 'g', 17);
}

} // namespace

void tst_Sum::doesNotDrift_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("expected");

    QTest::newRow("1e16 + 1 - 1e16") << QList<double>{1e16, 1, -1e16} << 1.0;
    QTest::newRow("1 + 1e100 + 1 - 1e100") << QList<double>{1, 1e100, 1, -1e100} << 2.0;
    QTest::newRow("0.1 + 0.2 + 0.3") << QList<double>{0.1, 0.2, 0.3} << 0.6;
    QTest::newRow("big amount and cents back and forth")
        << QList<double>{1e15, 0.01, 0.01, 0.01, -1e15} << 0.03;
}

void tst_Sum::doesNotDrift()
{
    QFETCH(QList<double>, values);
    QFETCH(double, expected);
    core::Sum sum;
    double plain = 0;
    for (const double v : values) {
        sum.add(v);
        plain += v;
    }
    // Each case is one where the plain sum goes wrong, or it would prove nothing.
    QVERIFY2(exact(plain) != exact(expected), qPrintable(exact(plain)));
    QCOMPARE(exact(sum.value()), exact(expected));
}

void tst_Sum::tenMillionTenths()
{
    core::Sum sum;
    double plain = 0;
    for (int i = 0; i < 10'000'000; ++i) {
        sum.add(0.1);
        plain += 0.1;
    }
    QVERIFY2(std::fabs(plain - 1e6) > 1e-6, qPrintable(exact(plain)));
    QCOMPARE(exact(sum.value()), exact(1e6));
}

void tst_Sum::resetStartsAgain()
{
    core::Sum sum;
    QCOMPARE(sum.value(), 0.0);
    sum.add(1e16);
    sum.add(1);
    sum.reset();
    sum.add(0.5);
    QCOMPARE(exact(sum.value()), exact(0.5));
}

void tst_Sum::infinityStaysInfinity()
{
    core::Sum sum;
    sum.add(1);
    sum.add(std::numeric_limits<double>::infinity());
    sum.add(1);
    QCOMPARE(sum.value(), std::numeric_limits<double>::infinity());
}

QTEST_APPLESS_MAIN(tst_Sum)
#include "tst_sum.moc"
