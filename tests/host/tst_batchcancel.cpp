// SPDX-License-Identifier: MIT
// A batch run that a signal stops: SIGINT and SIGTERM end erp-host with 130 and 143, the
// report's statement stopped on the server, an earlier PDF of the same name untouched and no
// ".part" left beside it. On a terminal, the run shows its progress on one line of standard
// error, and --quiet silences it.
#include "erpfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class tst_BatchCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signalStopsTheRun_data();
    void signalStopsTheRun();
    void progressLineOnATerminal_data();
    void progressLineOnATerminal();

private:
    // A year of the demo's data, or its last month.
    QStringList arguments(const QString &pdf, bool year = true) const;

    QTemporaryDir m_dir;
    QString m_database;
    QByteArray m_oldPdf; // a PDF an earlier run wrote: the host replaces only its own
};

namespace {

void runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    QVERIFY2(process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
                 process.exitCode() == 0,
             qPrintable(QString::fromUtf8(process.readAllStandardError())));
}

} // namespace

void tst_BatchCancel::initTestCase()
{
    // Large enough that its report of a year takes seconds: the signal comes while it runs.
    m_database = m_dir.filePath(QStringLiteral("demo.db"));
    runTool(QStringLiteral(ERPDB_FILE),
            {QStringLiteral("init"), m_database, QStringLiteral("--demo"), QStringLiteral("--scale"),
             QStringLiteral(VEN111_BATCH_CANCEL_SCALE), QStringLiteral("--seed"), QStringLiteral("29"),
             QStringLiteral("--today"), QStringLiteral("2026-12-15")});
    const QString earlier = m_dir.filePath(QStringLiteral("anterior.pdf"));
    runTool(QStringLiteral(ERP_HOST_FILE), arguments(earlier, false));
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_oldPdf = file.readAll();
    QVERIFY(m_oldPdf.startsWith("%PDF-"));
}

QStringList tst_BatchCancel::arguments(const QString &pdf, bool year) const
{
    return {QStringLiteral("--db"),      m_database,
            QStringLiteral("--user"),    QStringLiteral("DEMO"),
            QStringLiteral("--batch"),   QStringLiteral("ven111"),
            QStringLiteral("--empresa"), QStringLiteral("1"),
            QStringLiteral("--de"),      year ? QStringLiteral("15/12/2025") : QStringLiteral("15/11/2026"),
            QStringLiteral("--ate"),     QStringLiteral("15/12/2026"),
            QStringLiteral("--pdf"),     pdf};
}

void tst_BatchCancel::signalStopsTheRun_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    QTest::newRow("SIGINT") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
}

void tst_BatchCancel::signalStopsTheRun()
{
    QFETCH(int, signal);
    QFETCH(int, status);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("VEN111.pdf"));
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(m_oldPdf);
    old.close();

    QProcess host;
    host.start(QStringLiteral(ERP_HOST_FILE), arguments(pdf));
    QVERIFY(host.waitForStarted());
    // The run has begun its report once its partial file is beside the target.
    QElapsedTimer clock;
    clock.start();
    const QDir folder(out.path());
    while (folder.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty() &&
           host.state() == QProcess::Running && clock.elapsed() < 60000)
        QTest::qWait(20);
    QVERIFY2(host.state() == QProcess::Running,
             qPrintable(QStringLiteral("the run ended before the signal (%1: %2)")
                            .arg(host.exitCode())
                            .arg(QString::fromUtf8(host.readAllStandardError()))));
    QTest::qWait(300); // into the statement
    ::kill(pid_t(host.processId()), signal);
    QVERIFY(host.waitForFinished(30000));
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), status);
    QVERIFY2(err.contains(QStringLiteral("a execução foi interrompida; nenhum PDF foi gravado")),
             qPrintable(err));
    QFile kept(pdf);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == m_oldPdf);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("VEN111.pdf")});
}

void tst_BatchCancel::progressLineOnATerminal_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("progress") << false;
    QTest::newRow("--quiet") << true;
}

// util-linux's script gives the run a terminal for its standard error.
void tst_BatchCancel::progressLineOnATerminal()
{
    QFETCH(bool, quiet);
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("script (bsdutils) is not installed");
    QTemporaryDir out;
    QStringList args = arguments(out.filePath(QStringLiteral("VEN111.pdf")), false);
    if (quiet)
        args << QStringLiteral("--quiet");
    QString command = QStringLiteral("'") + QStringLiteral(ERP_HOST_FILE) + QStringLiteral("'");
    for (const QString &a : args)
        command += QStringLiteral(" '") + a + QStringLiteral("'");
    QProcess terminal;
    terminal.start(script, {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
    QVERIFY(terminal.waitForFinished(300000));
    const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
    QVERIFY2(shown.contains(QStringLiteral("PDF gravado:")), qPrintable(shown.right(2000)));
    const bool progress = shown.contains(QStringLiteral("\rConsultando o servidor…")) ||
                          shown.contains(QStringLiteral("\rMontando a página ")) ||
                          shown.contains(QStringLiteral("\rImprimindo: "));
    QCOMPARE(progress, !quiet);
}

QTEST_GUILESS_MAIN(tst_BatchCancel)
#include "tst_batchcancel.moc"
