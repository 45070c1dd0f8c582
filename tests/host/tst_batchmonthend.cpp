// SPDX-License-Identifier: MIT
// erp-host's month-end batch: a period relative to the server's today (whose clock runs far
// from this machine's here) in place of --de and --ate.
#include "erpfixture.h"
#include "pdftext.h"
#include "ven111fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_BatchMonthEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void relativePeriod_data();
    void relativePeriod();
    void periodWithDatesRefused();

private:
    struct Result
    {
        int status = -1;
        QString out;
        QString err;
    };
    Result run(const QStringList &args);
    // The batch of the fixture for GERENTE in company 1, with `args` added.
    Result batch(const QStringList &args);
    // Sets the server's today for the sessions opened from now on.
    void serverToday(const QDate &today);

    ErpFixture m_erp;
};

void tst_BatchMonthEnd::initTestCase()
{
    m_erp.admin(ven111Fixture);
    m_erp.server().addLogin(QStringLiteral("GERENTE"));
}

void tst_BatchMonthEnd::serverToday(const QDate &today)
{
    const QDateTime now = QDateTime::currentDateTime();
    m_erp.setClockOffset(now.secsTo(QDateTime(today, now.time())));
}

tst_BatchMonthEnd::Result tst_BatchMonthEnd::run(const QStringList &args)
{
    QProcess process;
    process.start(ERP_HOST_FILE, args);
    Result r;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

tst_BatchMonthEnd::Result tst_BatchMonthEnd::batch(const QStringList &args)
{
    return run(QStringList{"--db", m_erp.file(), "--user", "gerente", "--batch", "ven111", "--empresa", "1"} +
               args);
}

void tst_BatchMonthEnd::relativePeriod_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("total");
    QTest::newRow("last month, on the 1st") << QDate(2026, 12, 1) << "mes-anterior"
                                            << "01/11/2026 a 30/11/2026"
                                            << "1\\.200,00\\s+2,50\\s+30,00";
    QTest::newRow("this month, up to the 20th") << QDate(2026, 11, 20) << "mes-atual"
                                                << "01/11/2026 a 20/11/2026"
                                                << "1\\.200,00\\s+2,50\\s+30,00";
    QTest::newRow("last 10 days leave Ana out") << QDate(2026, 11, 20) << "ultimos-10-dias"
                                                << "11/11/2026 a 20/11/2026"
                                                << "500,00\\s+2,20\\s+11,00";
}

// The period is the server's: the PDF's period and figures are those of its dates.
void tst_BatchMonthEnd::relativePeriod()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QDate, today);
    QFETCH(QString, period);
    QFETCH(QString, printed);
    QFETCH(QString, total);
    serverToday(today);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    const Result r = batch({"--periodo", period, "--pdf", pdf});
    serverToday(QDate::currentDate());
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QRegularExpression("Período:\\s+" + printed)), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression("Total Geral:.*" + total)), qPrintable(text));
}

void tst_BatchMonthEnd::periodWithDatesRefused()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    const Result r = batch({"--periodo", "mes-anterior", "--de", "01/11/2026", "--pdf", pdf});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("Informe o período com --periodo ou com --de e --ate, não com os dois."),
             qPrintable(r.err));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_GUILESS_MAIN(tst_BatchMonthEnd)
#include "tst_batchmonthend.moc"
