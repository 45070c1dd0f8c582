// SPDX-License-Identifier: MIT
// Deferred initialisation in order, finalisation last first, each once.
#include "ui/unitloader.h"

#include <QTest>

#include <stdexcept>

class tst_UnitLoader : public QObject
{
    Q_OBJECT

private slots:
    void orderAndOnce();
    void failedInitialisationIsStillFinalised();
};

void tst_UnitLoader::orderAndOnce()
{
    QStringList log;
    ui::UnitLoader units;
    for (const QString &name : QStringList{"a", "b", "c"})
        units.add(
            name, [&log, name] { log << "init " + name; }, [&log, name] { log << "final " + name; });
    units.initialize();
    units.initialize();
    QCOMPARE(units.initializedUnits(), QStringList({"a", "b", "c"}));
    units.finalize();
    units.finalize();
    QCOMPARE(log, QStringList({"init a", "init b", "init c", "final c", "final b", "final a"}));
    QVERIFY(units.initializedUnits().isEmpty());
}

void tst_UnitLoader::failedInitialisationIsStillFinalised()
{
    QStringList log;
    ui::UnitLoader units;
    units.add(
        "a", [] {}, [&log] { log << "final a"; });
    units.add(
        "b", [] { throw std::runtime_error("b"); }, [&log] { log << "final b"; });
    units.add(
        "c", [] {}, [&log] { log << "final c"; });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, units.initialize());
    units.finalize();
    QCOMPARE(log, QStringList({"final b", "final a"}));
}

QTEST_MAIN(tst_UnitLoader)
#include "tst_unitloader.moc"
