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
#include <QBuffer>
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

// The report painted to PDF in memory, without bookmarks.
QByteArray painted(const report::PageList &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return report::PdfDevice::paint(pages, buffer) ? buffer.data() : QByteArray();
}

bool save(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

QByteArray load(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A PDF of two empty pages written by hand: lines ending in CR LF, a comment, a catalogue
// whose values hold what a reader must step over (a nested dictionary, a string with ">>"
// and parentheses, a hexadecimal string, an array of references) and an outline of its own.
QByteArray handMadePdf()
{
    QByteArray out = "%PDF-1.4\r\n%\xe2\xe3\xcf\xd3\r\n";
    std::vector<qint64> offsets;
    const auto object = [&](const QByteArray &body) {
        offsets.push_back(out.size());
        out += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\r\n" + body + "\r\nendobj\r\n";
    };
    object(
        "<< /Type /Catalog % the document's root\r\n/Pages 2 0 R /Outlines 5 0 R /PageMode /UseNone"
        " /ViewerPreferences << /DisplayDocTitle true /Direction /L2R >> /Lang (pt\\)>> \\(BR\\)) /ID <0A1B>"
        " /OpenAction [3 0 R /Fit] >>");
    object("<< /Type /Pages /Kids [3 0 R\r\n4 0 R] /Count 2 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    object("<< /Type /Outlines /Count 0 >>");
    const qint64 table = out.size();
    out += "xref\r\n0 6\r\n0000000000 65535 f\r\n";
    for (const qint64 offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
    out +=
        "trailer\r\n<< /Size 6 /Root 1 0 R >>\r\nstartxref\r\n" + QByteArray::number(table) + "\r\n%%EOF\r\n";
    return out;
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
    void writersFileIsReadByItsTables();
    void appendingAgainReplacesTheBookmarks();
    void handMadeFileKeepsItsCatalogue();
    void otherFilesAreReadWhole();
    void damagedFileIsRefusedAndKept_data();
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

// What the PDF writer makes (with its document information after it) is read by offset
// through its cross-reference tables, in a file and in memory alike.
void tst_PdfOutline::writersFileIsReadByItsTables()
{
    Fixture f(manyRows());
    nameOutline(f);
    f.report.setPagesInMemory(1);
    const auto pages = f.report.generate();
    QByteArray document = painted(*pages);
    QVERIFY(!document.isEmpty());
    QCOMPARE(document.count("startxref"), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"tabelas.pdf"_s);
    QVERIFY(save(file, document));
    QCOMPARE(report::PdfOutline::append(file, *pages), report::PdfOutline::Reading::Tables);
    QCOMPARE(bookmarksOf(file), expectedOf(*pages));
    QVERIFY(qpdfChecks(file));
    // In memory: the same bytes.
    QCOMPARE(report::PdfOutline::append(document, *pages), report::PdfOutline::Reading::Tables);
    QCOMPARE(document, load(file));
}

// A file that has bookmarks already: the newest catalogue (the one of the first update) is
// the one read and replaced, and readers see the new outline alone.
void tst_PdfOutline::appendingAgainReplacesTheBookmarks()
{
    Fixture f(manyRows());
    nameOutline(f);
    const auto pages = f.report.generate();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"duas-vezes.pdf"_s);
    QVERIFY(save(file, painted(*pages)));
    QCOMPARE(report::PdfOutline::append(file, *pages, 2, 4), report::PdfOutline::Reading::Tables);
    QCOMPARE(bookmarksOf(file).size(), expectedOf(*pages, 3, 5).size());
    QCOMPARE(report::PdfOutline::append(file, *pages), report::PdfOutline::Reading::Tables);
    QCOMPARE(load(file).count("startxref"), 4);
    QCOMPARE(bookmarksOf(file), expectedOf(*pages));
    QVERIFY(qpdfChecks(file));
}

// A file from elsewhere, read by its tables too: every entry of its catalogue but the outline
// goes into the new one as written, and its old outline gives way.
void tst_PdfOutline::handMadeFileKeepsItsCatalogue()
{
    Fixture f(manyRows());
    nameOutline(f);
    const auto pages = f.report.generate();
    QByteArray document = handMadePdf();
    const qsizetype before = document.size();
    QCOMPARE(report::PdfOutline::append(document, *pages, 0, 1), report::PdfOutline::Reading::Tables);
    const QByteArray update = document.mid(before);
    for (const char *kept : {"/Type /Catalog", "/Pages 2 0 R", "/ViewerPreferences << /DisplayDocTitle true",
                             "/Lang (pt\\)>> \\(BR\\))", "/ID <0A1B>", "/OpenAction [3 0 R /Fit]"})
        QVERIFY2(update.contains(kept), kept);
    QVERIFY(!update.contains("/Outlines 5 0 R"));
    QVERIFY(!update.contains("/UseNone"));
    QTemporaryDir dir;
    const QString file = dir.filePath(u"feito-a-mao.pdf"_s);
    QVERIFY(save(file, document));
    QCOMPARE(bookmarksOf(file), expectedOf(*pages, 1, 2));
    QVERIFY(qpdfChecks(file));
}

// Cross-reference streams and object streams (as qpdf writes them) are not what the tables
// serve: such a file is read whole, and gets the same bookmarks.
void tst_PdfOutline::otherFilesAreReadWhole()
{
    Fixture f(manyRows());
    nameOutline(f);
    const auto pages = f.report.generate();
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"simples.pdf"_s);
    const QString streams = dir.filePath(u"fluxos.pdf"_s);
    QVERIFY(save(plain, painted(*pages)));
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--object-streams=generate"_s, plain, streams});
    QVERIFY(qpdf.waitForFinished(60000) && qpdf.exitCode() == 0);
    QVERIFY(load(streams).contains("/XRef"));
    QCOMPARE(report::PdfOutline::append(streams, *pages), report::PdfOutline::Reading::Whole);
    QCOMPARE(bookmarksOf(streams), expectedOf(*pages));
    QVERIFY(qpdfChecks(streams));
}

void tst_PdfOutline::damagedFileIsRefusedAndKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cut before its cross-reference table")
        << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
    const QByteArray good = handMadePdf();
    // The last "startxref" sends readers into the middle of an object.
    QByteArray lost = good;
    const qsizetype start = lost.lastIndexOf("startxref") + 11;
    lost.replace(start, lost.indexOf('\r', start) - start, "20");
    QTest::newRow("its table is not where the file says") << lost;
    // The catalogue's entry gives the offset of the page tree.
    QByteArray moved = good;
    const qsizetype entry = moved.indexOf("0 6\r\n") + 5 + 20;
    moved.replace(entry, 10, QByteArray::number(good.indexOf("2 0 obj")).rightJustified(10, '0'));
    QTest::newRow("its catalogue is not where its table says") << moved;
}

void tst_PdfOutline::damagedFileIsRefusedAndKept()
{
    QFETCH(QByteArray, bytes);
    Fixture f(manyRows());
    nameOutline(f);
    const auto pages = f.report.generate();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"cortado.pdf"_s);
    QVERIFY(save(file, bytes));
    QString message;
    try {
        report::PdfOutline::append(file, *pages, 0, 1);
    } catch (const core::Error &error) {
        message = error.message();
    }
    QVERIFY2(message.contains(u"bookmarks"_s), qPrintable(message));
    QCOMPARE(load(file), bytes);
}

QTEST_MAIN(tst_PdfOutline)
#include "tst_pdfoutline.moc"
