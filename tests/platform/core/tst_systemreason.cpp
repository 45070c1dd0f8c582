// SPDX-License-Identifier: MIT
// The reasons of file failures as a message about a file shows them: the module's words for
// what the system reports, whatever language the system speaks.
#include "core/systemreason.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_SystemReason : public QObject
{
    Q_OBJECT

private slots:
    void failedOpens_data();
    void failedOpens();
    void unknownTextPassesUnchanged();
};

void tst_SystemReason::failedOpens_data()
{
    QTest::addColumn<QString>("path"); // below a fresh folder holding the file "arquivo"
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "nao-existe/relatorio.xlsx"
                                    << "arquivo ou pasta inexistente";
    QTest::newRow("a file where a folder is due") << "arquivo/relatorio.xlsx"
                                                  << "uma parte do caminho não é uma pasta";
    QTest::newRow("a folder where the file is due") << "."
                                                    << "é uma pasta";
    QTest::newRow("a name over 255 bytes") << QString(300, QLatin1Char('r')) + ".xlsx"
                                           << "nome de arquivo longo demais";
}

// Real failures of the system, whichever user runs the test.
void tst_SystemReason::failedOpens()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("arquivo")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile file(dir.filePath(path));
    QVERIFY(!file.open(QIODevice::WriteOnly));
    QCOMPARE(core::systemReason(file.errorString()), reason);
}

void tst_SystemReason::unknownTextPassesUnchanged()
{
    QCOMPARE(core::systemReason(QStringLiteral("Stale file handle (NFS)")),
             QStringLiteral("Stale file handle (NFS)"));
    QCOMPARE(core::systemReason(QStringLiteral("permissão negada")), QStringLiteral("permissão negada"));
}

QTEST_GUILESS_MAIN(tst_SystemReason)
#include "tst_systemreason.moc"
