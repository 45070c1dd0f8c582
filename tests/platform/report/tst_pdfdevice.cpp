// SPDX-License-Identifier: MIT
#include "pdftext.h"
#include "reportfixture.h"

#include "core/error.h"
#include "report/pdfdevice.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using fixture::Fixture;
using fixture::row;
using fixture::Rows;

namespace {

// The first of `expected` not found in `text` after the one before it; empty when all are.
QString firstOutOfOrder(const QString &text, const QStringList &expected)
{
    qsizetype from = 0;
    for (const QString &e : expected) {
        // The search is by substring and starts where the previous match ended, so equal entries
        // in the list each need an occurrence of their own in the text.
        const qsizetype at = text.indexOf(e, from);
        if (at < 0)
            return e;
        // Stepping over the whole match keeps the next entry from being found inside this one.
        // With "150,00" followed by "5", a step to the start of the match would accept the 5
        // within "150,00".
        from = at + e.size();
    }
    return QString();
}

// Turns the outcome of an action into text a test can compare: the message of a core::Error, or a
// marker when nothing was thrown. Exceptions of other types pass through to the caller.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const core::Error &e) {
        return e.message();
    }
    // A visible marker rather than an empty string, so that an unexpected success differs from an
    // error whose message is empty and reads clearly in the failure output.
    return QStringLiteral("<no error>");
}

// Prints without a dialog, so the tests run unattended. A print() that returns false becomes an
// exception, which stops callers from going on to read a file that was not written and lets
// errorOf() report it as text.
void printToPdf(report::Report &report, const QString &file)
{
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setTextFileName(file);
    report.setShowPrintDialog(false);
    if (!report.print())
        throw core::Error(QStringLiteral("print was cancelled"));
}

#ifdef Q_OS_UNIX
// Writes beyond `bytes` fail with EFBIG, as on a full disk, until it goes out of scope.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write return EFBIG, which the code being tested can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // The soft limit alone is lowered. The hard limit stays as it was, so a process without
        // special rights may raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        // The limit holds for the whole process and for every regular file it extends, so the
        // object should live just as long as the print that is meant to fail.
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};
#endif

} // namespace

// Qt Test runs the private slots as tests. A slot named after another with _data added is not a
// test itself: it fills the table whose rows the other fetches, one run per row.
class tst_PdfDevice : public QObject
{
    Q_OBJECT

private slots:
    void textStaysTextInReadingOrder();
    void everyPageCarriesHeaderAndNumber();
    void documentInformation_data();
    void documentInformation();
    void failedWriteKeepsTheEarlierFile_data();
    void failedWriteKeepsTheEarlierFile();
    void longestNameBesideARemnant();
    void deviceErrors_data();
    void deviceErrors();
};

void tst_PdfDevice::textStaysTextInReadingOrder()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed; it reads the PDF back");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
    Fixture f;
    printToPdf(f.report, file);
    // Kept in the build folder for a look at the rendering.
    QFile::remove(QStringLiteral(VEN111_BINARY_DIR "/report-listing.pdf"));
    // QFile::copy does not overwrite, so a copy from an earlier run has to be removed first.
    // Neither result is checked, because no assertion depends on this copy.
    QFile::copy(file, QStringLiteral(VEN111_BINARY_DIR "/report-listing.pdf"));

    const QString text = pdfText(file);
    // pdftotext ends each page with a form feed, so a count of one means the listing fits on a
    // single page.
    QCOMPARE(text.count(QLatin1Char('\f')), 1);
    // The order checks the layout as well as the values. The long note of "11 Bruno" wraps: its
    // first line comes with the amounts 50,00 and 0,50, and the remaining lines follow them.
    // Totals follow their rows: 1.234,50 + 100,25 gives 1.334,75, and Bruno's 50,00 brings the
    // team to 1.384,75.
    const QStringList expected{"Relatório de Teste",
                               "Empresa:",
                               "(1) EMPRESA TESTE",
                               "TST01",
                               "Equipe",
                               "Agente",
                               "Observação",
                               "Valor",
                               "Comissão",
                               "Equipe Norte",
                               "10 Ana",
                               "Pedido urgente",
                               "1.234,50",
                               "12,35",
                               "100,25",
                               "1,00",
                               "1.334,75",
                               "13,35",
                               "11 Bruno",
                               "Observação longa que",
                               "50,00",
                               "0,50",
                               "precisa quebrar em várias",
                               "linhas dentro da coluna",
                               "1.384,75",
                               "13,85",
                               "Equipe Sul",
                               "20 Carla",
                               "10,00",
                               "20,00",
                               "30,30",
                               "60,30",
                               "21 Davi",
                               "999.999,99",
                               "9.999,99",
                               "1.000.060,29",
                               "10.000,59",
                               "Equipe Leste",
                               "30 Eva",
                               "Devolução",
                               "-15,50",
                               "-0,15",
                               "parcial",
                               "15,50",
                               "Resumo",
                               "7",
                               "1.000,00",
                               "25,00",
                               "2,50",
                               "3",
                               "150,00",
                               "5",
                               "50,00",
                               "Total Geral:",
                               "1.200,00",
                               "30,00",
                               "2,50",
                               "Usuário:",
                               "14/03/2026",
                               "Página 1 de 1"};
    const QString missing = firstOutOfOrder(text, expected);
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("'%1' not found in order in:\n%2").arg(missing, text)));
}

void tst_PdfDevice::everyPageCarriesHeaderAndNumber()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed; it reads the PDF back");
    Rows rows;
    // Three teams of 20 rows make 60 rows, meant to overflow one page; the page count is checked
    // below before the pages are.
    for (int team = 1; team <= 3; ++team) {
        for (int i = 0; i < 20; ++i)
            rows.append(row(team, QStringLiteral("%1 Agente").arg(team), 20, 1000 + i, 10));
    }
    Fixture f(rows);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("longa.pdf"));
    printToPdf(f.report, file);
    QFile::remove(QStringLiteral(VEN111_BINARY_DIR "/report-pages.pdf"));
    QFile::copy(file, QStringLiteral(VEN111_BINARY_DIR "/report-pages.pdf"));

    // The form feed that closes the last page leaves an empty piece after the split: two pages
    // give three pieces, and the last is dropped.
    QStringList pages = pdfText(file).split(QLatin1Char('\f'));
    pages.removeLast(); // after the last page break
    // With a single page the loop below would pass without showing that anything is repeated.
    QVERIFY(pages.size() >= 2);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString number = QStringLiteral("Página %1 de %2").arg(i + 1).arg(pages.size());
        // The order matters here too: the report title, then a column heading, then the page
        // number below them.
        const QString missing = firstOutOfOrder(pages.at(i), {"Relatório de Teste", "Comissão", number});
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("page %1 lacks '%2'").arg(i + 1).arg(missing)));
    }
    QVERIFY(pages.last().contains(QStringLiteral("Total Geral:")));
}

// The document says what it is: its title, what it is about, who made it and with what,
// accents and PDF's own delimiters included.
void tst_PdfDevice::documentInformation_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("author");
    // Kept apart from the title that is set, because the two differ in the row where no title is
    // given.
    QTest::addColumn<QString>("shownTitle");
    QTest::newRow("all given") << "VEN111 - Relatório Análise Comissões Faturamento x Liquidação"
                               << "( 01) Comércio Ltda - Período: 01/11/2026 a 30/11/2026"
                               << "GERENTE"
                               << "VEN111 - Relatório Análise Comissões Faturamento x Liquidação";
    // Parentheses and the backslash have a meaning of their own in a PDF literal string. In "x)y("
    // the parentheses are unbalanced the wrong way round, so written unescaped the first one would
    // end the string after the x.
    QTest::newRow("delimiters in plain text") << "Lista (a) \\ b"
                                              << "x)y("
                                              << "ANA"
                                              << "Lista (a) \\ b";
    QTest::newRow("no title: the document name") << ""
                                                 << ""
                                                 << ""
                                                 << "Relatório de Teste";
}

void tst_PdfDevice::documentInformation()
{
    QFETCH(QString, title);
    QFETCH(QString, subject);
    QFETCH(QString, author);
    QFETCH(QString, shownTitle);
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed; it reads the document information");
    Fixture f;
    // The name expected as the title in the row that gives none; the other rows show that a title
    // which is given wins over it.
    f.report.setDocumentName(QStringLiteral("Relatório de Teste"));
    report::DocumentInfo info;
    info.title = title;
    info.subject = subject;
    info.author = author;
    f.report.setDocumentInfo(info);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("info.pdf"));
    printToPdf(f.report, file);
    const QHash<QString, QString> read = pdfInfo(file);
    QCOMPARE(read.value(QStringLiteral("Title")), shownTitle);
    // A key that is absent reads as an empty string, so the row with empty fields passes whether
    // the entry is left out or written empty.
    QCOMPARE(read.value(QStringLiteral("Subject")), subject);
    QCOMPARE(read.value(QStringLiteral("Author")), author);
    QCOMPARE(read.value(QStringLiteral("Creator")), QStringLiteral("VEN111"));
    // The pages are all there, and the text still reads back.
    QVERIFY(read.value(QStringLiteral("Pages")).toInt() >= 1);
    if (hasPdfToText())
        QVERIFY(pdfText(file).contains(QStringLiteral("Total Geral:")));
}

void tst_PdfDevice::failedWriteKeepsTheEarlierFile_data()
{
    // The word selects how the test provokes the failure; it is never passed to the report.
    QTest::addColumn<QString>("failure");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("folder not writable") << "read-only";
    QTest::newRow("disk full") << "full";
    QTest::newRow("disk full on the last bytes") << "full at the end";
}

void tst_PdfDevice::failedWriteKeepsTheEarlierFile()
{
    QFETCH(QString, failure);
    QTemporaryDir dir;
    QString folder = dir.path();
    if (failure == QLatin1String("missing"))
        folder = dir.filePath(QStringLiteral("nao-existe"));
    const QString file = folder + QStringLiteral("/relatorio.pdf");
    const QByteArray earlier("an earlier report");
    // The earlier file is what a failed print must leave untouched. In the missing folder it could
    // not be created at all.
    if (failure != QLatin1String("missing")) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(earlier);
    }
    Fixture f;
    QString error;
    QString target = file;
    if (failure == QLatin1String("read-only")) {
        // Without the write right no file can be created in the folder; the execute right is still
        // needed to reach the names inside it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Permission bits do not bind every user, root for one, so a real attempt to create a file
        // decides whether this folder will do.
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            // Folder rights do not stop this user; a folder of a read-only file system does.
            probe.remove();
            if (!QFileInfo(QStringLiteral("/proc/self")).exists())
                QSKIP("running with rights that write into read-only folders, and no /proc");
            // From here the target differs from the earlier file, which is why the error text and
            // the checks at the end go by the target.
            target = QStringLiteral("/proc/relatorio.pdf");
        }
        error = errorOf([&] { printToPdf(f.report, target); });
        // Given back before any assertion, since a failing one returns at once and the temporary
        // folder could then not be emptied.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (failure == QLatin1String("full")) {
#ifdef Q_OS_UNIX
        // The limit ends with this branch, so the checks further down run without it.
        const FileSizeLimit limit(4096); // the fonts alone take more
        error = errorOf([&] { printToPdf(f.report, file); });
#else
        QSKIP("a full disk is simulated with a file size limit, which this system lacks");
#endif
    } else if (failure == QLatin1String("full at the end")) {
#ifdef Q_OS_UNIX
        // Room for all but the last few bytes: only the final flush of the buffered file fails.
        QTemporaryDir sizing;
        // A complete print of the same report, made before the limit is set, gives the size to
        // fall short of.
        printToPdf(f.report, sizing.filePath(QStringLiteral("whole.pdf")));
        const qint64 whole = QFileInfo(sizing.filePath(QStringLiteral("whole.pdf"))).size();
        // Besides catching an empty file, this keeps the subtraction below positive. A negative
        // result cast to the unsigned rlim_t would become a huge limit, and nothing would fail.
        QVERIFY(whole > 100);
        // A report of 50000 bytes, for example, would get a limit of 49990.
        const FileSizeLimit limit(rlim_t(whole - 10));
        error = errorOf([&] { printToPdf(f.report, file); });
#else
        QSKIP("a full disk is simulated with a file size limit, which this system lacks");
#endif
    } else {
        error = errorOf([&] { printToPdf(f.report, file); });
    }

    // Just the start is compared, because the reason after the colon depends on the failure. The
    // "<no error>" marker fails here too, so a print that wrongly succeeds is noticed.
    QVERIFY2(error.startsWith(QStringLiteral("Could not write the PDF file '%1': ").arg(target)),
             qPrintable(error));
    // In these cases no earlier file lies at the target, so what remains to check is that the
    // failed print created nothing there.
    if (target != file || failure == QLatin1String("missing")) {
        QVERIFY(!QFile::exists(target));
        return;
    }
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), earlier);
    // No temporary file is left behind either.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"relatorio.pdf"}));
}

// A name as long as the file system takes, in a folder where a run that died left its file:
// the PDF is written all the same (the file it is written to has a short name of its own), and
// the dead run's file is gone with it.
void tst_PdfDevice::longestNameBesideARemnant()
{
    QTemporaryDir dir;
    // 251 letters and the four characters of ".pdf" make 255, the usual limit for one file name. A
    // temporary name made by adding to this one would be refused.
    const QString file = dir.filePath(QString(251, QLatin1Char('r')) + QStringLiteral(".pdf"));
    const QString remnant = dir.filePath(QStringLiteral(".ven111-a1B2c3.part"));
    {
        QFile dead(remnant);
        QVERIFY(dead.open(QIODevice::WriteOnly));
        dead.write("%PDF-1.4 half of a report");
    }
    // Sets owner-only rights explicitly, whatever the umask gave the new file.
    QVERIFY(QFile::setPermissions(remnant, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Fixture f;
    printToPdf(f.report, file);
    // The remnant's name begins with a dot, so it would not be listed without QDir::Hidden. One
    // comparison covers the remnant, any temporary file of this print and the report itself.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5).startsWith("%PDF-"));
}

void tst_PdfDevice::deviceErrors_data()
{
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("error");
    QTest::newRow("no file name") << "PDFFile"
                                  << ""
                                  << "No file name was given for the PDF file";
    // A file name is given here so that the device type is the one thing left to complain about.
    QTest::newRow("unknown device") << "Fax"
                                    << "x.pdf"
                                    << "Unknown report device type 'Fax'";
    QTest::newRow("screen without viewer") << "Screen"
                                           << ""
                                           << "No viewer is attached to show report 'Listagem' on the screen";
}

void tst_PdfDevice::deviceErrors()
{
    QFETCH(QString, deviceType);
    QFETCH(QString, fileName);
    QFETCH(QString, error);
    Fixture f;
    f.report.setDeviceType(deviceType);
    f.report.setTextFileName(fileName);
    // Calls print() directly, since printToPdf() would replace the device type and file name under
    // test. If nothing is thrown, the marker from errorOf() does not match the expected message.
    QCOMPARE(errorOf([&] { f.report.print(); }), error);
}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it is included
// after it, where the full definition is visible.
QTEST_MAIN(tst_PdfDevice)
#include "tst_pdfdevice.moc"
