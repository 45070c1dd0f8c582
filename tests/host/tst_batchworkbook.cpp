// SPDX-License-Identifier: MIT
// erp-host's batch run with --xlsx, beside or instead of --pdf: one run of the report's
// statements, each file written whole or not at all, exit 0 only when every file asked for
// is in place. The workbook is read back with openpyxl.
#include "erpfixture.h"
#include "pdftext.h"
#include "ven111fixture.h"
#include "workbookreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_BatchWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pdfAndWorkbook();
    void workbookOnly();
    void failureKeepsBothFiles();
    void refusedTargets_data();
    void refusedTargets();
    void workbookFileMode_data();
    void workbookFileMode();

private:
    struct Result
    {
        int status = -1;
        QString out;
        QString err;
    };
    // The fixture's report for GERENTE with `files` (--pdf, --xlsx) and the dates given.
    Result batch(const QStringList &files, const QString &de = "01/11/2026",
                 const QString &ate = "30/11/2026", int umask = -1);
    // The grand total of received value the workbook stores, or -1.
    double totalRecebido(const QString &xlsx);

    ErpFixture m_erp;
    WorkbookReader m_reader;
};

void tst_BatchWorkbook::initTestCase()
{
    m_erp.admin(ven111Fixture);
    m_erp.server().addLogin(QStringLiteral("GERENTE"));
}

tst_BatchWorkbook::Result tst_BatchWorkbook::batch(const QStringList &files, const QString &de,
                                                   const QString &ate, int umask)
{
    QProcess process;
    if (umask >= 0)
        process.setChildProcessModifier([umask] { ::umask(mode_t(umask)); });
    process.start(ERP_HOST_FILE, QStringList{"--db", m_erp.file(), "--user", "gerente", "--batch", "ven111",
                                             "--empresa", "1", "--de", de, "--ate", ate} +
                                     files);
    Result r;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

double tst_BatchWorkbook::totalRecebido(const QString &xlsx)
{
    QString error;
    const QJsonObject book = m_reader.read(xlsx, &error);
    if (!error.isEmpty())
        return -1;
    const QJsonObject h17 = WorkbookReader::cells(book, 0)["H17"].toObject();
    return h17["t"].toString() == QLatin1String("f") ? h17["c"].toDouble() : -1;
}

void tst_BatchWorkbook::pdfAndWorkbook()
{
    REQUIRE_READER();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    const QString xlsx = dir.filePath("ven111.xlsx");
    const Result r = batch({"--pdf", pdf, "--xlsx", xlsx});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY(r.out.contains("PDF gravado: " + pdf));
    QVERIFY(r.out.contains("Planilha gravada: " + xlsx));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"ven111.pdf", "ven111.xlsx"}));
    QCOMPARE(totalRecebido(xlsx), 1200.0);
    if (hasPdfToText())
        QVERIFY(pdfText(pdf).contains("1.200,00"));
}

void tst_BatchWorkbook::workbookOnly()
{
    REQUIRE_READER();
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("ven111.xlsx");
    const Result r = batch({"--xlsx", xlsx});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY(!r.out.contains("PDF gravado"));
    QVERIFY(r.out.contains("Planilha gravada: " + xlsx));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ven111.xlsx"});
    QCOMPARE(totalRecebido(xlsx), 1200.0);
}

// A month without data writes neither file: the ones there stay as they were.
void tst_BatchWorkbook::failureKeepsBothFiles()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    const QString xlsx = dir.filePath("ven111.xlsx");
    QVERIFY(batch({"--pdf", pdf, "--xlsx", xlsx}).status == 0);
    QFile pdfFile(pdf);
    QFile xlsxFile(xlsx);
    QVERIFY(pdfFile.open(QIODevice::ReadOnly) && xlsxFile.open(QIODevice::ReadOnly));
    const QByteArray pdfBefore = pdfFile.readAll();
    const QByteArray xlsxBefore = xlsxFile.readAll();
    pdfFile.close();
    xlsxFile.close();

    const Result r = batch({"--pdf", pdf, "--xlsx", xlsx}, "01/01/2025", "31/01/2025");
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains("Informação: Não Existe Dados para Exibição"), qPrintable(r.out));
    QVERIFY2(r.err.contains("nem o PDF nem a planilha foram gravados"), qPrintable(r.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"ven111.pdf", "ven111.xlsx"}));
    QVERIFY(pdfFile.open(QIODevice::ReadOnly) && xlsxFile.open(QIODevice::ReadOnly));
    QVERIFY(pdfFile.readAll() == pdfBefore);
    QVERIFY(xlsxFile.readAll() == xlsxBefore);
}

void tst_BatchWorkbook::refusedTargets_data()
{
    QTest::addColumn<QString>("existing"); // what the workbook's name holds already
    QTest::addColumn<bool>("samePath");    // --pdf and --xlsx name the same file
    QTest::addColumn<QString>("message");
    QTest::newRow("a file that is no workbook")
        << QString("codigo;valor\n1;1200,00\n") << false << "já existe e não é uma planilha .xlsx";
    QTest::newRow("the PDF's own name") << QString() << true << "não podem ser o mesmo arquivo";
}

void tst_BatchWorkbook::refusedTargets()
{
    QFETCH(QString, existing);
    QFETCH(bool, samePath);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("ven111.xlsx");
    if (!existing.isEmpty()) {
        QFile file(xlsx);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existing.toUtf8());
    }
    const QString pdf = samePath ? xlsx : dir.filePath("ven111.pdf");
    const Result r = batch({"--pdf", pdf, "--xlsx", xlsx});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!r.out.contains("gravad"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             existing.isEmpty() ? QStringList() : QStringList{"ven111.xlsx"});
    if (!existing.isEmpty()) {
        QFile file(xlsx);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), existing);
    }
}

// As the PDF's: a new workbook what the umask leaves of 0666, one that was there its own.
void tst_BatchWorkbook::workbookFileMode_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existing"); // 0: none
    QTest::addColumn<int>("expected");
    QTest::newRow("new under umask 022") << 022 << 0 << 0644;
    QTest::newRow("new under umask 027") << 027 << 0 << 0640;
    QTest::newRow("a private workbook stays private") << 022 << 0600 << 0600;
}

void tst_BatchWorkbook::workbookFileMode()
{
    QFETCH(int, umask);
    QFETCH(int, existing);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("ven111.xlsx");
    if (existing != 0) {
        QVERIFY(batch({"--xlsx", xlsx}).status == 0);
        QCOMPARE(::chmod(QFile::encodeName(xlsx).constData(), mode_t(existing)), 0);
    }
    const Result r = batch({"--xlsx", xlsx}, "01/11/2026", "30/11/2026", umask);
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(xlsx).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), expected);
}

QTEST_MAIN(tst_BatchWorkbook)
#include "tst_batchworkbook.moc"
