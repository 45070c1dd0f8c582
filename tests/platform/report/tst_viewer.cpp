// SPDX-License-Identifier: MIT
#include "pdftext.h"
#include "reportfixture.h"

#include "report/printerdevice.h"
#include "report/viewer.h"
#include "report/wording.h"

#include "core/error.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using fixture::Fixture;
using fixture::row;
using fixture::Rows;

namespace {

// Four pages of the listing.
Rows longListing()
{
    Rows rows;
    // Three teams of twenty make sixty rows. The tests count on the four pages these fill, in
    // texts such as "Página 1 de 4", and on a fortieth row to fail at, so changing the numbers
    // here changes their results.
    for (int team = 1; team <= 3; ++team) {
        for (int i = 0; i < 20; ++i)
            rows.append(row(team, QStringLiteral("%1 Agente").arg(team), 20, 1000 + i, 10));
    }
    return rows;
}

} // namespace

// Runs the viewer widget against a real report: printToDevices() generates the listing, the viewer
// takes the pages as they are done, and the tests read back its page number, status text, signals
// and geometry. Each test and each data row gets its own report and viewer. The printer dialog
// hook and the wording language are shared by the whole process, so whoever changes them has to
// put them back. Further devices attached to the report look at the viewer, or call it, in the
// middle of a generation.
class tst_Viewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsEmptyAndTakesNoFocus();
    void printToDevicesShowsTheFirstPage();
    void navigation_data();
    void navigation();
    void zoom_data();
    void zoom();
    void scrollPositions();
    void drawsThePageOnDeadSpace();
    void printsTheViewedPages_data();
    void printsTheViewedPages();
    void reportPrintsOnThePrinterByName();
    void missingPrinterInTheUsersLanguage_data();
    void missingPrinterInTheUsersLanguage();
    void viewerDetachesFromItsReport();
    void firstPageShowsWhileTheRestIsLaidOut();
    void failedGenerationBringsBackThePagesShown();
    void askedAgainWhileLayingOut();
    void pageNotLaidOutYetIsWaitedFor_data();
    void pageNotLaidOutYetIsWaitedFor();
    void noPrintBeforeTheLastPage();

private:
    // Declared before the viewer so that it is destroyed after it: the viewer is attached to the
    // fixture's report and has to go first, as in cleanup().
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<report::Viewer> m_viewer;
    int m_pageCount = 0;
};

void tst_Viewer::initTestCase()
{
    // As the module does when it loads: reports print on "Printer" by name.
    report::PrinterDevice::install();
}

// Qt Test calls this before each test function and again for each data row, so page, zoom and
// scroll position never carry over from one to the next.
void tst_Viewer::init()
{
    m_fixture = std::make_unique<Fixture>(longListing());
    m_viewer = std::make_unique<report::Viewer>();
    // This height is what gives the page width zoom a vertical scroll range, which zoom() and
    // scrollPositions() rely on.
    m_viewer->resize(800, 400); // an A5 landscape page at page width is taller
    m_viewer->show();
    // Zoom and scroll range depend on the size of the viewport, so the tests wait until the window
    // is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    // Attaching does not generate: the viewer stays without pages until a test calls
    // printToDevices(). It also puts the viewer ahead of any device a test attaches later.
    m_viewer->setReport(&m_fixture->report);
}

// Also runs after a failed test. Hooks capture local variables of their test by reference, so none
// may survive into the next one.
void tst_Viewer::cleanup()
{
    report::PrinterDevice::setDialogHook({});
    // The viewer goes while its report still exists. Where a test has already destroyed it, the
    // reset does nothing.
    m_viewer.reset();
    m_fixture.reset();
}

// Without pages the current page is 0, a number no real page has, and the status is an empty
// string.
void tst_Viewer::startsEmptyAndTakesNoFocus()
{
    QCOMPARE(m_viewer->pageCount(), 0);
    QCOMPARE(m_viewer->absolutePageNo(), 0);
    QCOMPARE(m_viewer->status(), QString());
    QCOMPARE(m_viewer->focusPolicy(), Qt::NoFocus);
    QCOMPARE(m_viewer->zoomSetting(), report::Viewer::ZoomSetting::PageWidth);
    // The percentage has a value of its own even while the page width setting decides the zoom.
    QCOMPARE(m_viewer->zoomPercentage(), 100);
}

void tst_Viewer::printToDevicesShowsTheFirstPage()
{
    QSignalSpy pages(m_viewer.get(), &report::Viewer::pageChanged);
    QSignalSpy status(m_viewer.get(), &report::Viewer::statusChanged);
    m_viewer->printToDevices();
    QCOMPARE(m_viewer->pageCount(), 4);
    QCOMPARE(m_viewer->absolutePageNo(), 1);
    // One signal for four pages: pages that arrive behind the one on the screen do not count as a
    // page change.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.last().at(0).toInt(), 1);
    // The status changes with each page done, so just the last text is compared.
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Página 1 de 4"));
    // With pages to scroll through, the viewer starts to accept the focus it refused while empty.
    QVERIFY(m_viewer->focusPolicy() != Qt::NoFocus);
}

using ViewerAction = std::function<void(report::Viewer &viewer)>;

// Each row carries its action as a callable. The lambdas are wrapped in ViewerAction because <<
// stores the type it is given, which has to be the type of the column.
void tst_Viewer::navigation_data()
{
    QTest::addColumn<ViewerAction>("action");
    QTest::addColumn<int>("page");     // from page 2
    QTest::addColumn<bool>("changed"); // whether pageChanged fired
    QTest::newRow("next") << ViewerAction([](report::Viewer &v) { v.nextPage(); }) << 3 << true;
    QTest::newRow("prior") << ViewerAction([](report::Viewer &v) { v.priorPage(); }) << 1 << true;
    QTest::newRow("first") << ViewerAction([](report::Viewer &v) { v.firstPage(); }) << 1 << true;
    QTest::newRow("last") << ViewerAction([](report::Viewer &v) { v.lastPage(); }) << 4 << true;
    QTest::newRow("absolute") << ViewerAction([](report::Viewer &v) { v.gotoPage(3); }) << 3 << true;
    QTest::newRow("same page") << ViewerAction([](report::Viewer &v) { v.gotoPage(2); }) << 2 << false;
    // Numbers outside the report are brought to the nearest page: 99 gives 4 and -5 gives 1, both
    // reported as ordinary changes.
    QTest::newRow("beyond the last") << ViewerAction([](report::Viewer &v) { v.gotoPage(99); }) << 4 << true;
    QTest::newRow("before the first") << ViewerAction([](report::Viewer &v) { v.gotoPage(-5); }) << 1 << true;
}

void tst_Viewer::navigation()
{
    QFETCH(ViewerAction, action);
    QFETCH(int, page);
    QFETCH(bool, changed);
    m_viewer->printToDevices();
    // Starting from page 2 leaves room in both directions. The spies are created after this call
    // so that its own signals are not counted.
    m_viewer->gotoPage(2);
    QSignalSpy spy(m_viewer.get(), &report::Viewer::pageChanged);
    QSignalSpy status(m_viewer.get(), &report::Viewer::statusChanged);
    action(*m_viewer);
    QCOMPARE(m_viewer->absolutePageNo(), page);
    // Going to the page already shown must emit nothing, neither a page change nor a status
    // change.
    QCOMPARE(spy.size(), changed ? 1 : 0);
    QCOMPARE(status.size(), changed ? 1 : 0);
    QCOMPARE(m_viewer->status(), QStringLiteral("Página %1 de 4").arg(page));
}

// A percentage of 0 marks the rows that choose a setting; the others give a number and expect the
// setting that follows from it.
void tst_Viewer::zoom_data()
{
    QTest::addColumn<report::Viewer::ZoomSetting>("setting");
    QTest::addColumn<int>("percentage");
    QTest::newRow("page width") << report::Viewer::ZoomSetting::PageWidth << 0;
    QTest::newRow("whole page") << report::Viewer::ZoomSetting::WholePage << 0;
    QTest::newRow("100%") << report::Viewer::ZoomSetting::Percentage << 100;
    QTest::newRow("50%") << report::Viewer::ZoomSetting::Percentage << 50;
}

void tst_Viewer::zoom()
{
    QFETCH(report::Viewer::ZoomSetting, setting);
    QFETCH(int, percentage);
    m_viewer->printToDevices();
    // Percentage is never set directly: setZoomPercentage() has to switch the setting itself,
    // which the comparison below proves.
    if (percentage > 0)
        m_viewer->setZoomPercentage(percentage);
    else
        m_viewer->setZoomSetting(setting);
    QCOMPARE(m_viewer->zoomSetting(), setting);
    // Scroll bars come and go when the window lays itself out again.
    QCoreApplication::processEvents();

    const QRect page = m_viewer->pageRect();
    const QSize view = m_viewer->viewport()->size();
    const int dead = m_viewer->deadSpace();
    switch (setting) {
    case report::Viewer::ZoomSetting::PageWidth:
        // The page and its dead space fill the width beside the vertical scroll bar.
        QVERIFY(qAbs(page.width() + 2 * dead - view.width()) <= 1);
        // At full width the page is taller than the window, so there is something to scroll
        // vertically and nothing horizontally.
        QVERIFY(m_viewer->verticalBottom() > 0);
        QCOMPARE(m_viewer->horizontalEnd(), 0);
        break;
    case report::Viewer::ZoomSetting::WholePage:
        QVERIFY(page.width() + 2 * dead <= view.width() + 1);
        QVERIFY(page.height() + 2 * dead <= view.height() + 1);
        // The tighter side decides the scale, so at least one side must fill the view. Without
        // this check a page drawn far too small would pass. One pixel is allowed for rounding.
        QVERIFY(qAbs(page.width() + 2 * dead - view.width()) <= 1 ||
                qAbs(page.height() + 2 * dead - view.height()) <= 1);
        QCOMPARE(m_viewer->verticalBottom(), 0);
        break;
    case report::Viewer::ZoomSetting::Percentage:
        QVERIFY(qAbs(m_viewer->effectiveZoom() - percentage) < 1e-6);
        // The page is 210 mm wide and 25.4 mm make an inch. At 96 dpi that is about 794 pixels at
        // 100% and 397 at 50%.
        QVERIFY(qAbs(page.width() - 210 * m_viewer->logicalDpiX() / 25.4 * percentage / 100) <= 1);
        break;
    }
}

void tst_Viewer::scrollPositions()
{
    m_viewer->printToDevices();
    const int bottom = m_viewer->verticalBottom();
    // With a range of 0 the limits checked below would all hold without proving anything.
    QVERIFY(bottom > 0);
    // One step is a twentieth of the view's height in whole pixels: a viewport 390 high gives 19.
    QCOMPARE(m_viewer->verticalIncrement(), m_viewer->viewport()->height() / 20);
    m_viewer->setVerticalPosition(-10);
    QCOMPARE(m_viewer->verticalPosition(), 0);
    // Positions are held between 0 and verticalBottom(), so a value past either end lands on that
    // end.
    m_viewer->setVerticalPosition(bottom + 100);
    QCOMPARE(m_viewer->verticalPosition(), bottom);
    // The page scrolls with the position.
    QCOMPARE(m_viewer->pageRect().top(), m_viewer->deadSpace() - bottom);
    // Another page starts at its top.
    m_viewer->nextPage();
    QCOMPARE(m_viewer->verticalPosition(), 0);
    // A fixed zoom keeps the same part of the page in view.
    m_viewer->setVerticalPosition(m_viewer->verticalBottom());
    m_viewer->setZoomPercentage(150);
    QCOMPARE(m_viewer->verticalPosition(), m_viewer->verticalBottom());
}

void tst_Viewer::drawsThePageOnDeadSpace()
{
    m_viewer->printToDevices();
    // The whole page has to fit, so that one grab holds both the paper and the dead space around
    // it.
    m_viewer->setZoomSetting(report::Viewer::ZoomSetting::WholePage);
    const QImage image = m_viewer->viewport()->grab().toImage();
    const QRect page = m_viewer->pageRect();
    // On a high-density screen the grabbed image has more pixels than the widget has units, so
    // each point is scaled: with a ratio of 2, (2, 2) is read at (4, 4).
    const qreal ratio = image.devicePixelRatio();
    QCOMPARE(image.pixelColor(QPoint(2, 2) * ratio).rgb(), m_viewer->palette().color(QPalette::Dark).rgb());
    QCOMPARE(image.pixelColor((page.topLeft() + QPoint(2, 2)) * ratio).rgb(),
             m_viewer->palette().color(QPalette::Base).rgb());
    // Every second pixel in each direction is read, about a quarter of the page. More than 100
    // dark ones show that the content was drawn and not just blank paper.
    int inked = 0;
    for (int y = page.top(); y < page.bottom(); y += 2) {
        for (int x = page.left(); x < page.right(); x += 2) {
            if (image.pixelColor(QPoint(x, y) * ratio).lightness() < 128)
                ++inked;
        }
    }
    QVERIFY2(inked > 100, "the page shows its lines and text");
}

// The choice is what the dialog hook will answer. Zero printed pages also stands for print()
// returning false.
void tst_Viewer::printsTheViewedPages_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("printedPages");
    QTest::newRow("all pages") << "all" << 4;
    QTest::newRow("page on the screen") << "current" << 1;
    QTest::newRow("range") << "2-3" << 2;
    QTest::newRow("cancelled") << "cancel" << 0;
}

void tst_Viewer::printsTheViewedPages()
{
    QFETCH(QString, choice);
    QFETCH(int, printedPages);
    // Checked before anything is printed: without the tool the result could not be read back.
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed; it reads the printed file back");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("impresso.pdf"));
    QList<report::PrinterDevice::DialogRequest> asked;
    // The hook takes the place of the print dialog. It sets up the printer as a person would, and
    // its result says whether to go on.
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &request) {
            asked.append(request);
            if (choice == QLatin1String("cancel"))
                return false;
            // Naming a file ending in .pdf makes QPrinter write a PDF instead of using a printer.
            // The cancelled case returns before this, so no file may appear.
            printer.setOutputFileName(file);
            if (choice == QLatin1String("current")) {
                // This range carries no page number; the viewer has to supply the 3 that
                // gotoPage() set.
                printer.setPrintRange(QPrinter::CurrentPage);
            } else if (choice == QLatin1String("2-3")) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(2, 3);
            }
            return true;
        });
    m_fixture->report.setAllowPrintToFile(true);
    m_viewer->printToDevices();
    m_viewer->gotoPage(3);

    QCOMPARE(m_viewer->print(), printedPages > 0);
    QCOMPARE(asked.size(), 1);
    // The dialog is told about the page in view, the page count and the document name. The total
    // is known here because the report was finished before print().
    QCOMPARE(asked.first().currentPage, 3);
    QCOMPARE(asked.first().pageCount, 4);
    QCOMPARE(asked.first().documentName, QStringLiteral("Listagem"));
    QVERIFY(asked.first().allowPrintToFile);
    // Printing must leave the page on the screen alone, whichever range was chosen.
    QCOMPARE(m_viewer->absolutePageNo(), 3);
    if (printedPages == 0) {
        QVERIFY(!QFile::exists(file));
        return;
    }
    const QStringList pages = pdfPages(file, PdfLayout::ReadingOrder);
    QCOMPARE(pages.size(), printedPages);
    // Printed pages keep their numbers from the whole report. For "2-3" the file's first page
    // reads "Página 2 de 4" and its second "Página 3 de 4".
    const int first = choice == QLatin1String("current") ? 3 : choice == QLatin1String("2-3") ? 2 : 1;
    for (int i = 0; i < printedPages; ++i)
        QVERIFY(pages.at(i).contains(QStringLiteral("Página %1 de 4").arg(first + i)));
}

// Here the report prints without the viewer, on the device that install() made known by name. The
// lower case name works as well as "Printer" does further down.
void tst_Viewer::reportPrintsOnThePrinterByName()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("impressora.pdf"));
    int asked = 0;
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &request) {
            ++asked;
            // Asked before generation, so the page count is not known yet.
            if (request.pageCount != 0)
                return false;
            printer.setOutputFileName(file);
            return true;
        });
    m_fixture->report.setDeviceType(QStringLiteral("printer"));
    QVERIFY(m_fixture->report.print());
    QCOMPARE(asked, 1);
    QVERIFY(QFileInfo(file).size() > 0);
}

// "Default" is not a queue name: it asks for the system's default printer, and its message
// therefore names none.
void tst_Viewer::missingPrinterInTheUsersLanguage_data()
{
    QTest::addColumn<report::Wording::Language>("language");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("message");
    using L = report::Wording::Language;
    QTest::newRow("named, Portuguese")
        << L::Portuguese << "Fila 3"
        << "A impressora \"Fila 3\" não está disponível. Verifique se ela está ligada ou escolha outra e "
           "imprima novamente.";
    QTest::newRow("default, Portuguese")
        << L::Portuguese << "Default"
        << "Nenhuma impressora padrão está disponível. Instale ou ligue uma impressora e imprima novamente.";
    QTest::newRow("named, Spanish") << L::Spanish << "Fila 3"
                                    << "La impresora \"Fila 3\" no está disponible. Verifique que esté "
                                       "encendida o elija otra e imprima de nuevo.";
    QTest::newRow("named, English")
        << L::English << "Fila 3"
        << "The printer \"Fila 3\" is not available. Check that it is switched on "
           "or choose another and print again.";
}

// The report's printer is not there: the user reads why, in the module's language.
void tst_Viewer::missingPrinterInTheUsersLanguage()
{
    QFETCH(report::Wording::Language, language);
    QFETCH(QString, printer);
    QFETCH(QString, message);
    // The two cases need different lookups: the system default for "Default", a search by name for
    // the rest. If the machine does have the printer, no error would come and the row is skipped.
    if (printer == QLatin1String("Default") ? !QPrinterInfo::defaultPrinter().isNull()
                                            : !QPrinterInfo::printerInfo(printer).isNull())
        QSKIP("this machine has that printer");
    report::Wording::setLanguage(language);
    // The guard runs on each way out, including the early return of a failed QCOMPARE. The other
    // tests compare Portuguese texts and would fail in another language.
    const auto restore =
        qScopeGuard([] { report::Wording::setLanguage(report::Wording::Language::Portuguese); });
    // Accepting at once keeps a real dialog from opening and blocking the run.
    report::PrinterDevice::setDialogHook(
        [](QPrinter &, const report::PrinterDevice::DialogRequest &) { return true; });
    m_fixture->report.pageSetup().setPrinterName(printer);
    m_fixture->report.setDeviceType(QStringLiteral("Printer"));
    // Stays empty if print() does not throw, and the comparison with the message then fails.
    QString error;
    try {
        m_fixture->report.print();
    } catch (const core::Error &e) {
        error = e.message();
    }
    QCOMPARE(error, message);
}

void tst_Viewer::viewerDetachesFromItsReport()
{
    m_viewer->printToDevices();
    // Destroys the viewer while the report lives on, the reverse of the case in which both go
    // together.
    m_viewer.reset();
    // Nothing is left attached: the screen has no viewer now.
    m_fixture->report.setDeviceType(QStringLiteral("Screen"));
    // An error is the proof wanted here: the report looks for a screen device, finds none, and
    // does not call the destroyed viewer.
    QVERIFY_THROWS_EXCEPTION(core::Error, m_fixture->report.print());
}

// Attached after the viewer: sees the viewer as it is once the viewer has taken each page.
class Probe : public report::Device
{
public:
    explicit Probe(report::Viewer &viewer) : m_viewer(viewer) {}
    // Renders the viewport directly instead of waiting for a paint event, so the record shows what
    // the viewer would draw at this very moment of the generation.
    void progress(const std::shared_ptr<const report::PageList> &pages) override
    {
        QPixmap shown(m_viewer.viewport()->size());
        m_viewer.viewport()->render(&shown);
        seen.append(QStringLiteral("%1 pages, %2, %3")
                        .arg(pages->pageCount())
                        .arg(m_viewer.status())
                        .arg(shown.toImage().pixelColor(m_viewer.pageRect().center()) == Qt::white
                                 ? QStringLiteral("page painted")
                                 : QStringLiteral("no page")));
    }
    // The end of the report arrives here and not in progress(), so "done" closes the list.
    void output(const std::shared_ptr<const report::PageList> &) override
    {
        seen.append(QStringLiteral("done"));
    }
    QStringList seen;

private:
    // Held by reference, so the viewer has to outlive the probe.
    report::Viewer &m_viewer;
};

// Four pages give three progress() calls; the last page comes with output(). Until then the total
// is unknown and the status shows an ellipsis in its place.
void tst_Viewer::firstPageShowsWhileTheRestIsLaidOut()
{
    Probe probe(*m_viewer);
    // init() attached the viewer first, so the probe is called after the viewer has dealt with the
    // same page.
    m_fixture->report.attachDevice(&probe);
    QSignalSpy pages(m_viewer.get(), &report::Viewer::pageChanged);
    m_viewer->printToDevices();
    // Detached before the first check, because a failed one returns and ends the life of the probe
    // on the stack.
    m_fixture->report.detachDevice(&probe);
    // The status counts the pages done.
    QCOMPARE(probe.seen,
             QStringList({"1 pages, Página 1 de \u2026 (1 página montada), page painted",
                          "2 pages, Página 1 de \u2026 (2 páginas montadas), page painted",
                          "3 pages, Página 1 de \u2026 (3 páginas montadas), page painted", "done"}));
    // The page in view stays put while the report grows; only the count changes at the end.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(m_viewer->status(), QStringLiteral("Página 1 de 4"));
}

void tst_Viewer::failedGenerationBringsBackThePagesShown()
{
    m_viewer->printToDevices();
    m_viewer->gotoPage(3);
    // Kept to prove that the viewer returns to this same set of pages and not to a partly
    // generated one.
    const auto shown = m_viewer->pages();
    int rows = 0;
    // Fails at the fortieth detail band of sixty, with the new run well under way. The hook refers
    // to a local counter, but the report that keeps it is discarded in cleanup().
    m_fixture->report.band(report::BandType::Detail)->setBeforePrint([&](report::Band &) {
        if (++rows == 40)
            throw core::Error(QStringLiteral("ORA-03113: end-of-file on communication channel"));
    });
    // The viewer has to pass the error on to its caller as well as restore its pages.
    QVERIFY_THROWS_EXCEPTION(core::Error, m_viewer->printToDevices());
    QCOMPARE(m_viewer->pages(), shown);
    QCOMPARE(m_viewer->absolutePageNo(), 3);
    QCOMPARE(m_viewer->status(), QStringLiteral("Página 3 de 4"));
}

// Runs `action` each time a page is done.
class OnProgress : public report::Device
{
public:
    explicit OnProgress(std::function<void()> action) : m_action(std::move(action)) {}
    // Runs inside the report's own generation, so whatever the action calls finds the report half
    // done.
    void progress(const std::shared_ptr<const report::PageList> &) override { m_action(); }
    // Does nothing, so the action is not run for the last page: three times for a report of four
    // pages.
    void output(const std::shared_ptr<const report::PageList> &) override {}

private:
    std::function<void()> m_action;
};

void tst_Viewer::askedAgainWhileLayingOut()
{
    // The window handles its events while the report is laid out (a focus coming back, a
    // timer): asking the viewer again then changes nothing, and the report itself refuses
    // to start over halfway through its walk.
    QStringList errors;
    int asked = 0;
    OnProgress again([&] {
        ++asked;
        // Outside the try block on purpose of the check: the viewer must ignore the second request
        // quietly, while generate() on the report throws.
        m_viewer->printToDevices();
        try {
            m_fixture->report.generate();
        } catch (const core::Error &e) {
            errors.append(e.message());
        }
    });
    m_fixture->report.attachDevice(&again);
    m_viewer->printToDevices();
    // The run further down happens without this device, so the count of three belongs to the first
    // run alone.
    m_fixture->report.detachDevice(&again);
    QCOMPARE(asked, 3);
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors.first(), QStringLiteral("Report 'Listagem' is already being generated"));
    // The refused attempts must leave no trace: the outer run still ends with its four pages, the
    // first one in view.
    QCOMPARE(m_viewer->pageCount(), 4);
    QCOMPARE(m_viewer->status(), QStringLiteral("Página 1 de 4"));
    // Done, it generates again as usual.
    m_viewer->printToDevices();
    QCOMPARE(m_viewer->pageCount(), 4);
}

void tst_Viewer::pageNotLaidOutYetIsWaitedFor_data()
{
    QTest::addColumn<QString>("go");  // what the person does once the first page is done
    QTest::addColumn<int>("shownAt"); // pages done when the page shows; 0: the report is done
    QTest::addColumn<int>("page");
    QTest::newRow("next page") << "next" << 2 << 2;
    QTest::newRow("page typed") << "3" << 3 << 3;
    QTest::newRow("page done") << "1" << 1 << 1;
    // Which page is last is known at the end of the report. Both this row and the number beyond it
    // therefore wait for the finish and show page 4.
    QTest::newRow("last page: the whole report") << "last" << 0 << 4;
    QTest::newRow("beyond the report") << "99" << 0 << 4;
}

// While the report is laid out, a page not done yet is waited for: the page shown stays until
// it is done (never the page being laid out), then it shows, and the viewer says when the
// wait begins and ends.
void tst_Viewer::pageNotLaidOutYetIsWaitedFor()
{
    QFETCH(QString, go);
    QFETCH(int, shownAt);
    QFETCH(int, page);
    QSignalSpy waits(m_viewer.get(), &report::Viewer::waitChanged);
    int done = 0;
    // -1 means that no progress() call has yet found the viewer done waiting.
    int seenAt = -1;
    QStringList shown;
    OnProgress person([&] {
        // A failed QCOMPARE in here returns from this lambda, not from the test; the failure is
        // still recorded.
        ++done;
        QCOMPARE(m_viewer->pagesDone(), done);
        shown << QString::number(m_viewer->absolutePageNo());
        // The request is made once, when page 1 is the only page there is. Later calls just
        // observe.
        if (done == 1) {
            QCOMPARE(m_viewer->status(), QStringLiteral("Página 1 de \u2026 (1 página montada)"));
            if (go == QLatin1String("next"))
                m_viewer->nextPage();
            else if (go == QLatin1String("last"))
                m_viewer->lastPage();
            else
                m_viewer->gotoPage(go.toInt());
        }
        // This has to follow the request, since before it the viewer waits for nothing. For "next"
        // it waits at 1 and is finished at 2; for "1" it never starts to wait, so seenAt is 1.
        if (seenAt < 0 && !m_viewer->waitingForPage())
            seenAt = done;
    });
    m_fixture->report.attachDevice(&person);
    m_viewer->printToDevices();
    m_fixture->report.detachDevice(&person);
    // Still -1 means the page came with the finished report, which the table writes as 0.
    QCOMPARE(seenAt < 0 ? 0 : seenAt, shownAt);
    QCOMPARE(m_viewer->absolutePageNo(), page);
    QVERIFY(!m_viewer->waitingForPage());
    // The page on the screen was always one done.
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(shown.at(i).toInt() <= i + 1, qPrintable(shown.join(QLatin1Char(' '))));
    QList<bool> said;
    for (const QList<QVariant> &signal : waits)
        said << signal.first().toBool();
    // The first page on the screen; then the wait, and its end, unless the page was done.
    QCOMPARE(said, page == 1 ? QList<bool>{false} : QList<bool>({false, true, false}));
}

// The printer would get a report without its end.
void tst_Viewer::noPrintBeforeTheLastPage()
{
    // Counts calls to the hook, which stands for the dialog; print() has to refuse before it gets
    // that far.
    int dialogs = 0;
    report::PrinterDevice::setDialogHook([&](QPrinter &, const report::PrinterDevice::DialogRequest &) {
        ++dialogs;
        return false;
    });
    // Starts as true so that the test fails if print() is never called. Each page done overwrites
    // it, so the value checked is that of the last attempt.
    bool printed = true;
    OnProgress person([&] { printed = m_viewer->print(); });
    m_fixture->report.attachDevice(&person);
    m_viewer->printToDevices();
    m_fixture->report.detachDevice(&person);
    QVERIFY(!printed);
    QCOMPARE(dialogs, 0);
    // The hook refers to the local counter, so it is removed before that goes out of scope;
    // cleanup() does the same if a check above fails.
    report::PrinterDevice::setDialogHook({});
}

// Widgets need an application object, which this macro creates before it runs the tests.
QTEST_MAIN(tst_Viewer)
#include "tst_viewer.moc"
