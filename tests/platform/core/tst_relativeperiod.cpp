// SPDX-License-Identifier: MIT
// Periods named relative to a day: their first and last days at the edges of months,
// quarters, years and leap days, and the names accepted.
#include "core/relativeperiod.h"

#include <QTest>

class tst_RelativePeriod : public QObject
{
    Q_OBJECT

private slots:
    void range_data();
    void range();
    void names_data();
    void names();
};

void tst_RelativePeriod::range_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    QTest::newRow("last month, on the 1st")
        << "mes-anterior" << QDate(2026, 12, 1) << QDate(2026, 11, 1) << QDate(2026, 11, 30);
    QTest::newRow("last month, across the year")
        << "mes-anterior" << QDate(2027, 1, 15) << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    QTest::newRow("last month, leap February")
        << "mes-anterior" << QDate(2028, 3, 31) << QDate(2028, 2, 1) << QDate(2028, 2, 29);
    QTest::newRow("last month, February")
        << "mes-anterior" << QDate(2027, 3, 1) << QDate(2027, 2, 1) << QDate(2027, 2, 28);
    QTest::newRow("this month") << "mes-atual" << QDate(2026, 11, 17) << QDate(2026, 11, 1)
                                << QDate(2026, 11, 17);
    QTest::newRow("this month, on the 1st")
        << "mes-atual" << QDate(2026, 11, 1) << QDate(2026, 11, 1) << QDate(2026, 11, 1);
    QTest::newRow("last quarter, in the first")
        << "trimestre-anterior" << QDate(2027, 2, 10) << QDate(2026, 10, 1) << QDate(2026, 12, 31);
    QTest::newRow("last quarter, on its last day")
        << "trimestre-anterior" << QDate(2026, 6, 30) << QDate(2026, 1, 1) << QDate(2026, 3, 31);
    QTest::newRow("last quarter, on the first day of one")
        << "trimestre-anterior" << QDate(2026, 7, 1) << QDate(2026, 4, 1) << QDate(2026, 6, 30);
    QTest::newRow("this year") << "ano-atual" << QDate(2026, 11, 17) << QDate(2026, 1, 1)
                               << QDate(2026, 11, 17);
    QTest::newRow("one day is today")
        << "ultimos-1-dias" << QDate(2026, 11, 17) << QDate(2026, 11, 17) << QDate(2026, 11, 17);
    QTest::newRow("30 days across a month")
        << "ultimos-30-dias" << QDate(2026, 3, 5) << QDate(2026, 2, 4) << QDate(2026, 3, 5);
    QTest::newRow("7 days across the year")
        << "ultimos-7-dias" << QDate(2027, 1, 3) << QDate(2026, 12, 28) << QDate(2027, 1, 3);
}

void tst_RelativePeriod::range()
{
    QFETCH(QString, name);
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const std::optional<core::RelativePeriod> period = core::RelativePeriod::fromName(name);
    QVERIFY(period);
    QCOMPARE(period->name(), name);
    QCOMPARE(period->first(today), first);
    QCOMPARE(period->last(today), last);
}

void tst_RelativePeriod::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("mes-anterior") << "mes-anterior" << true;
    QTest::newRow("ano-atual") << "ano-atual" << true;
    QTest::newRow("ultimos-3660-dias") << "ultimos-3660-dias" << true;
    QTest::newRow("upper case") << "MES-ANTERIOR" << false;
    QTest::newRow("accented") << "mês-anterior" << false;
    QTest::newRow("blank around") << " mes-atual" << false;
    QTest::newRow("zero days") << "ultimos-0-dias" << false;
    QTest::newRow("too many days") << "ultimos-3661-dias" << false;
    QTest::newRow("negative days") << "ultimos--5-dias" << false;
    QTest::newRow("no number") << "ultimos-N-dias" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other") << "semana-anterior" << false;
}

void tst_RelativePeriod::names()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(core::RelativePeriod::fromName(name).has_value(), accepted);
}

QTEST_GUILESS_MAIN(tst_RelativePeriod)
#include "tst_relativeperiod.moc"
