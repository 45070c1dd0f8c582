// SPDX-License-Identifier: MIT
// The report's outline as PDF bookmarks, read back with an independent reader (qpdf --json):
// titles, nesting and the page each opens at, for every way the module writes a PDF.
#include "reportfixture.h"

#include "core/error.h"
#include "export/pdffile.h"
#include "report/pdfdevice.h"
#include "report/pdfoutline.h"
#include "report/printerdevice.h"
#include "report/subreport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using fixture::Fixture;
using fixture::row;
using fixture::Rows;

namespace {

Rows manyRows()
{
    Rows rows;
    for (int team = 1; team <= 4; ++team)
        for (int agent = 0; agent < 10; ++agent)
            for (int line = 0; line < 4; ++line)
                rows << row(team, u"%1 Agente São João %1"_s.arg(team * 10 + agent), 4, 100 + line, 1);
    return rows;
}

void nameOutline(Fixture &f)
{
    f.team->setOutlineField(u"EQUIPE"_s);
    f.agent->setOutlineField(u"AGENTE"_s);
    auto *sub = static_cast<report::Subreport *>(f.report.findComponent(u"subResumo"_s));
    sub->report().band(report::BandType::Title)->setOutlineTitle(u"Resumo"_s);
    sub->report().band(report::BandType::Summary)->setOutlineTitle(u"Total Geral"_s);
}

// "title@page" of every bookmark in reading order, nested ones indented by two spaces.
void flatten(const QJsonArray &items, int depth, QStringList &out)
{
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        out << QString(depth * 2, u' ') + o[u"title"_s].toString() + u'@' +
                   QString::number(o[u"destpageposfrom1"_s].toInt());
        flatten(o[u"kids"_s].toArray(), depth + 1, out);
    }
}

// What qpdf reads from the file, or the reason it could not.
QStringList bookmarksOf(const QString &file)
{
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, file});
    if (!qpdf.waitForFinished(60000) || qpdf.exitCode() != 0)
        return {u"qpdf failed: "_s + QString::fromLocal8Bit(qpdf.readAllStandardError())};
    QStringList out;
    flatten(QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object()[u"outlines"_s].toArray(), 0, out);
    return out;
}

// The same from the page list, for pages first..last (1-based) of the report.
QStringList expectedOf(const report::PageList &pages, int first = 1, int last = -1)
{
    const report::Outline &outline = pages.outline();
    if (last < 0)
        last = pages.pageCount();
    QStringList out;
    for (int i = 0; i < outline.size(); ++i) {
        const int page = outline.node(i).page + 1;
        if (page < first || page > last)
            continue;
        int depth = 0;
        for (int p = outline.node(i).parent; p >= 0; p = outline.node(p).parent) {
            const int parentPage = outline.node(p).page + 1;
            if (parentPage >= first && parentPage <= last)
                ++depth;
        }
        out << QString(depth * 2, u' ') + outline.title(i) + u'@' + QString::number(page - first + 1);
    }
    return out;
}

bool qpdfChecks(const QString &file)
{
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--check"_s, file});
    return qpdf.waitForFinished(60000) && qpdf.exitCode() == 0;
}

} // namespace

class tst_PdfOutline : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfDeviceWritesBookmarks();
    void exportWritesBookmarks();
    void printToFileWritesBookmarksOfItsRange();
    void chosenFileIsReplacedWhole();
    void noOutlineLeavesFileAsPainted();
    void damagedFileIsRefusedAndKept();
};

void tst_PdfOutline::initTestCase()
{
    if (QStandardPaths::findExecutable(u"qpdf"_s).isEmpty())
        QSKIP("qpdf is not installed: run scripts/install-deps.sh");
}

void tst_PdfOutline::pdfDeviceWritesBookmarks()
{
    Fixture f(manyRows());
    nameOutline(f);
    f.report.setPagesInMemory(1);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"relatorio.pdf"_s);
    f.report.setDeviceType(u"PDFFile"_s);
    f.report.setTextFileName(file);
    f.report.setShowPrintDialog(false);
    QVERIFY(f.report.print());
    const auto pages = f.report.generate();
    const QStringList expected = expectedOf(*pages);
    QCOMPARE(expected.size(), 4 + 40 + 2);
    QVERIFY(expected.contains(u"  10 Agente São João 10@1"_s));
    QVERIFY(expected.last().startsWith(u"Total Geral@"_s));
    QCOMPARE(bookmarksOf(file), expected);
    QVERIFY(qpdfChecks(file));
}

void tst_PdfOutline::exportWritesBookmarks()
{
    Fixture f(manyRows());
    nameOutline(f);
    const auto pages = f.report.generate();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"exportado.pdf"_s);
    exporting::writePdf(*pages, file);
    QCOMPARE(bookmarksOf(file), expectedOf(*pages));
    QVERIFY(qpdfChecks(file));
}

void tst_PdfOutline::printToFileWritesBookmarksOfItsRange()
{
    Fixture f(manyRows());
    nameOutline(f);
    const auto pages = f.report.generate();
    QVERIFY(pages->pageCount() >= 6);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"impresso.pdf"_s);
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(3, 5);
            return true;
        });
    report::PrinterDevice device;
    const bool printed = device.print(pages);
    report::PrinterDevice::setDialogHook({});
    QVERIFY(printed);
    const QStringList expected = expectedOf(*pages, 3, 5);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(bookmarksOf(file), expected);
    QVERIFY(qpdfChecks(file));
}

// A file a person chose in the print dialog: written beside it and renamed over it once it
// has its bookmarks; the old file's permissions stay, nothing else is left in the folder.
void tst_PdfOutline::chosenFileIsReplacedWhole()
{
    Fixture f(manyRows());
    nameOutline(f);
    const auto pages = f.report.generate();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"escolhido.pdf"_s);
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("o relatório de ontem");
    }
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                 QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(file, permissions));
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            report::PrinterDevice::replaceFileWhenComplete();
            return true;
        });
    report::PrinterDevice device;
    const bool printed = device.print(pages);
    report::PrinterDevice::setDialogHook({});
    QVERIFY(printed);
    QVERIFY(device.replacesFileWhenComplete());
    QCOMPARE(bookmarksOf(file), expectedOf(*pages));
    QVERIFY(qpdfChecks(file));
    QCOMPARE(QFile::permissions(file), permissions);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"escolhido.pdf"_s});
    QCOMPARE(device.printer().outputFileName(), file);

    // A folder that is not there: a clear error, and nothing written anywhere.
    const QString missing = dir.filePath(u"nao-existe/relatorio.pdf"_s);
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(missing);
            report::PrinterDevice::replaceFileWhenComplete();
            return true;
        });
    QString message;
    try {
        report::PrinterDevice other;
        other.print(pages);
    } catch (const core::Error &error) {
        message = error.message();
    }
    report::PrinterDevice::setDialogHook({});
    QVERIFY2(message.contains(u"relatorio.pdf"_s), qPrintable(message));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"escolhido.pdf"_s});
}

void tst_PdfOutline::noOutlineLeavesFileAsPainted()
{
    Fixture f(manyRows());
    const auto pages = f.report.generate();
    QVERIFY(pages->outline().isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(u"sem.pdf"_s);
    report::PdfDevice::write(*pages, file);
    QCOMPARE(bookmarksOf(file), QStringList());
    QByteArray painted;
    {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        painted = in.readAll();
    }
    // The painter's cross-reference section and the one of the document information
    // (PdfInfo): the outline appended nothing.
    QCOMPARE(painted.count("startxref"), 2);
    QVERIFY(!painted.contains("/Outlines"));
}

void tst_PdfOutline::damagedFileIsRefusedAndKept()
{
    Fixture f(manyRows());
    nameOutline(f);
    const auto pages = f.report.generate();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"cortado.pdf"_s);
    const QByteArray cut = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(cut);
    }
    QString message;
    try {
        report::PdfOutline::append(file, *pages);
    } catch (const core::Error &error) {
        message = error.message();
    }
    QVERIFY2(message.contains(u"bookmarks"_s), qPrintable(message));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), cut);
}

QTEST_MAIN(tst_PdfOutline)
#include "tst_pdfoutline.moc"
