// SPDX-License-Identifier: MIT
// Translations of the controls' built-in texts from an ini file.
#include "ui/localizer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_Localizer : public QObject
{
    Q_OBJECT

private slots:
    void languageIndex_data();
    void languageIndex();
    void missingFile();
    void latin1File();
    void controlTextFollowsActive();
};

namespace {

QString write(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString name = dir.filePath("traducao.ini");
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return name;
}

} // namespace

void tst_Localizer::languageIndex_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("today");
    const QByteArray three = "; comentário\n[English]\ncxSDatePopupToday=Today\n"
                             "[Português]\ncxSDatePopupToday = Hoje\ncxSDatePopupClear=Limpar\n"
                             "[Español]\ncxSDatePopupToday=Hoy\n";
    QTest::newRow("second of three") << three << 1 << "Hoje";
    QTest::newRow("first") << three << 0 << "Today";
    QTest::newRow("beyond the last") << three << 7 << "Hoy";
    QTest::newRow("second of one") << QByteArray("[Único]\ncxSDatePopupToday=Hoje mesmo\n") << 1
                                   << "Hoje mesmo";
    QTest::newRow("no languages") << QByteArray("cxSDatePopupToday=Solto\n") << 1 << "";
}

void tst_Localizer::languageIndex()
{
    QFETCH(QByteArray, content);
    QFETCH(int, index);
    QFETCH(QString, today);
    QTemporaryDir dir;
    ui::Localizer localizer;
    QVERIFY(localizer.loadFromFile(write(dir, content)));
    localizer.setLanguageIndex(index);
    QCOMPARE(localizer.text("cxSDatePopupToday"), today);
}

void tst_Localizer::missingFile()
{
    ui::Localizer localizer;
    QVERIFY(!localizer.loadFromFile("/nonexistent/traducaodevexpress.ini"));
    QVERIFY(localizer.languages().isEmpty());
    QCOMPARE(localizer.text("cxSDatePopupToday"), "");
}

void tst_Localizer::latin1File()
{
    QTemporaryDir dir;
    ui::Localizer localizer;
    QVERIFY(localizer.loadFromFile(write(dir, "[A]\nx=a\n[Portugu\xeas]\nx=Opera\xe7\xe3o\n")));
    localizer.setLanguageIndex(1);
    QCOMPARE(localizer.languages(), QStringList({"A", "Português"}));
    QCOMPARE(localizer.text("x"), "Operação");
}

void tst_Localizer::controlTextFollowsActive()
{
    QTemporaryDir dir;
    QCOMPARE(ui::Localizer::controlText("x", "built in"), "built in");
    {
        ui::Localizer localizer;
        QVERIFY(localizer.loadFromFile(write(dir, "[A]\nx=primeiro\n[B]\nx=segundo\n")));
        localizer.setLanguageIndex(1);
        QCOMPARE(ui::Localizer::controlText("x", "built in"), "built in"); // not active yet
        localizer.setActive(true);
        QVERIFY(localizer.isActive());
        QCOMPARE(ui::Localizer::controlText("x", "built in"), "segundo");
        QCOMPARE(ui::Localizer::controlText("y", "other"), "other");
    }
    QCOMPARE(ui::Localizer::controlText("x", "built in"), "built in");
}

QTEST_MAIN(tst_Localizer)
#include "tst_localizer.moc"
