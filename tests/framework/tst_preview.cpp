// SPDX-License-Identifier: MIT
#include "reportfixture.h"

#include "C_Print_Form5.h"
#include "U_Preview.h"

#include "db/databaseerror.h"
#include "report/printerdevice.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/messagedialog.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using fixture::Fixture;
using fixture::row;
using fixture::Rows;
using Setting = report::Viewer::ZoomSetting;

namespace {

// Enough rows for several A4 pages.
Rows manyRows()
{
    Rows rows;
    for (int team = 1; team <= 4; ++team) {
        for (int i = 0; i < 45; ++i)
            rows.append(row(team, QStringLiteral("%1 Agente").arg(team), 45, 100 + i, 1));
    }
    return rows;
}

// The listing on A4 portrait: at page width the page is taller than the window, so it scrolls.
struct PreviewedReport
{
    Fixture fixture{manyRows()};
    int generations = 0;
    bool fail = false;

    PreviewedReport()
    {
        fixture.report.pageSetup().setPaperSize(QSizeF(210, 297));
        fixture.report.pageSetup().setOrientation(QPageLayout::Portrait);
        fixture.report.setBeforePrint([this](report::Report &) {
            ++generations;
            if (fail)
                throw db::DatabaseError(3113,
                                        QStringLiteral("ORA-03113: end-of-file on communication channel"));
            fixture.company->setValue(QStringLiteral("(1) EMPRESA TESTE"));
        });
    }
};

} // namespace

class tst_Preview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layoutAndTexts_data();
    void layoutAndTexts();
    void openingShowsPageOneAtPageWidth();
    void executeShowsModallyUntilClosed();
    void viewerFillsTheWindow_data();
    void viewerFillsTheWindow();
    void typedPageAndEnter_data();
    void typedPageAndEnter();
    void pageEditKeys_data();
    void pageEditKeys();
    void horizontalArrows();
    void zoomList_data();
    void zoomList();
    void normalSizeEqualsHundredPercent();
    void pageButtons_data();
    void pageButtons();
    void shortcuts_data();
    void shortcuts();
    void generatesOncePerShowing();
    void generationErrorLeavesExecutedFalse();
    void pageNumberBeyond32BitsIsAConversionError();
    void printFormPreviewOpensAndReleasesTheWindow_data();
    void printFormPreviewOpensAndReleasesTheWindow();

private:
    void open();

    ui::Application *m_app = nullptr;
    QStringList m_exceptions;
    std::unique_ptr<PreviewedReport> m_report;
    std::unique_ptr<TF_Preview> m_form;
};

void tst_Preview::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_app = new ui::Application(this);
    m_app->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << ui::exceptionMessage(error); });
}

void tst_Preview::init()
{
    m_exceptions.clear();
    m_report = std::make_unique<PreviewedReport>();
    m_form = std::make_unique<TF_Preview>();
}

void tst_Preview::cleanup()
{
    report::PrinterDevice::setDialogHook({});
    m_form.reset();
    m_report.reset();
}

// Shown as Execute shows it, but not modal, so that the test keeps the control.
void tst_Preview::open()
{
    m_form->ppViewer1->setReport(&m_report->fixture.report);
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void tst_Preview::layoutAndTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("exit") << "B_Sair"
                          << "&Sair"
                          << "Fechar a janela";
    QTest::newRow("print") << "B_Imprime"
                           << "&Imprime"
                           << "Imprimir o relatório";
    QTest::newRow("export") << "B_Exportar"
                            << "E&xportar"
                            << "Exportar o relatório em PDF ou planilha";
    QTest::newRow("first") << "SpeedButton3"
                           << ""
                           << "Primeira página";
    QTest::newRow("prior") << "SpeedButton4"
                           << ""
                           << "Página anterior";
    QTest::newRow("page edit") << "NumEdit1"
                               << "1"
                               << "Ir para a página ...";
    QTest::newRow("next") << "SpeedButton5"
                          << ""
                          << "Próxima página";
    QTest::newRow("last") << "SpeedButton6"
                          << ""
                          << "Última página";
    QTest::newRow("zoom") << "AdrockComboBox1"
                          << "Largura da Página"
                          << "Zoom";
    QTest::newRow("pages caption") << "Label2"
                                   << "Paginação"
                                   << "";
    QTest::newRow("zoom caption") << "Label3"
                                  << "Zoom"
                                  << "";
    QTest::newRow("status") << "L_Status"
                            << "..."
                            << "";
}

void tst_Preview::layoutAndTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Visualização"));
    auto *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QString shown = widget->property("text").toString();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        shown = combo->currentText();
    QCOMPARE(shown, text);
    QCOMPARE(widget->toolTip(), hint);
}

void tst_Preview::openingShowsPageOneAtPageWidth()
{
    open();
    QVERIFY(m_form->executed());
    QCOMPARE(QApplication::focusWidget(), m_form->NumEdit1);
    QVERIFY(m_form->ppViewer1->pageCount() >= 4);
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), 1);
    QCOMPARE(m_form->ppViewer1->zoomSetting(), Setting::PageWidth);
    QCOMPARE(m_form->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    QCOMPARE(m_form->NumEdit1->Value(), 1.0);
    QCOMPARE(m_form->L_Status->text(), m_form->ppViewer1->status());
    QVERIFY(m_form->L_Status->text().startsWith(QStringLiteral("Página 1 de ")));
    QCOMPARE(m_exceptions, QStringList());
}

void tst_Preview::executeShowsModallyUntilClosed()
{
    bool wasModal = false;
    bool wasMaximised = false;
    int pageShown = 0;
    QTimer::singleShot(0, m_form.get(), [&] {
        if (QTest::qWaitForWindowActive(m_form.get())) {
            wasModal = m_form->isModal() || QApplication::activeModalWidget() == m_form.get();
            wasMaximised = m_form->isMaximized();
            pageShown = m_form->ppViewer1->absolutePageNo();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    m_form->Execute(&m_report->fixture.report);
    QVERIFY(wasModal);
    QVERIFY(wasMaximised);
    QCOMPARE(pageShown, 1);
    QVERIFY(!m_form->isVisible());
    // The report stays the caller's and still generates.
    QCOMPARE(m_form->ppViewer1->report(), &m_report->fixture.report);
}

void tst_Preview::viewerFillsTheWindow_data()
{
    QTest::addColumn<QString>("change"); // what happens to the window after it is shown
    QTest::newRow("maximised") << "";
    QTest::newRow("restored") << "restore";
    QTest::newRow("resized") << "resize";
    QTest::newRow("maximised again") << "restore, maximise";
}

// Whatever size the window takes, and whenever, the tool bar spans its top, the status line
// its bottom, and the viewer all between them.
void tst_Preview::viewerFillsTheWindow()
{
    QFETCH(QString, change);
    QStringList problems;
    const auto check = [&](const QString &when) {
        const QSize size = m_form->size();
        const QRect expected[] = {QRect(0, 0, size.width(), 55),
                                  QRect(0, 55, size.width(), size.height() - 70),
                                  QRect(0, size.height() - 15, size.width(), 15)};
        const QWidget *parts[] = {m_form->ToolBar1, m_form->ppViewer1, m_form->Panel1};
        for (int i = 0; i < 3; ++i)
            if (parts[i]->geometry() != expected[i])
                problems << QStringLiteral("%1: %2 at %3,%4 %5x%6 in %7x%8")
                                .arg(when, parts[i]->objectName())
                                .arg(parts[i]->x())
                                .arg(parts[i]->y())
                                .arg(parts[i]->width())
                                .arg(parts[i]->height())
                                .arg(size.width())
                                .arg(size.height());
    };
    QTimer::singleShot(0, m_form.get(), [&] {
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QTRY_VERIFY(m_form->isMaximized());
        check(QStringLiteral("maximised"));
        for (const QString &step : change.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("restore")) {
                m_form->showNormal();
                QTRY_COMPARE(m_form->size(), QSize(979, 692));
            } else if (step == QLatin1String("maximise")) {
                m_form->showMaximized();
                QTRY_VERIFY(m_form->isMaximized());
            } else {
                m_form->resize(640, 480);
                QTRY_COMPARE(m_form->size(), QSize(640, 480));
            }
            check(step);
        }
        m_form->close();
    });
    m_form->Execute(&m_report->fixture.report);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Whatever was typed, the page edit then shows the page on the screen, also when the viewer
// stays where it was and so announces no page change.
void tst_Preview::typedPageAndEnter_data()
{
    QTest::addColumn<int>("from"); // 0: the last page
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page"); // 0: the last one
    QTest::newRow("page 3") << 1 << "3" << 3;
    QTest::newRow("page 2") << 1 << "2" << 2;
    QTest::newRow("beyond the last") << 1 << "99" << 0;
    QTest::newRow("zero, on page 1") << 1 << "0" << 1;
    QTest::newRow("beyond the last, on the last") << 0 << "123" << 0;
    QTest::newRow("the page shown") << 2 << "2" << 2;
}

void tst_Preview::typedPageAndEnter()
{
    QFETCH(int, from);
    QFETCH(QString, typed);
    QFETCH(int, page);
    open();
    if (page == 0)
        page = m_form->ppViewer1->pageCount();
    m_form->ppViewer1->gotoPage(from == 0 ? m_form->ppViewer1->pageCount() : from);
    m_form->NumEdit1->selectAll();
    QTest::keyClicks(m_form->NumEdit1, typed);
    QTest::keyClick(m_form->NumEdit1, Qt::Key_Return);
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), page);
    QCOMPARE(m_form->NumEdit1->Value(), double(page));
    QCOMPARE(m_form->L_Status->text(), m_form->ppViewer1->status());
}

namespace {

// Where a key leaves the page's scroll position, from where it was (`start`), the size of one
// step and the bottom of the page; every position stays within the page.
using Position = std::function<int(int start, int step, int bottom)>;

const Position top = [](int, int, int) { return 0; };
const Position bottom = [](int, int, int bottom) { return bottom; };
const Position unchanged = [](int start, int, int) { return start; };
Position steps(int count)
{
    return [count](int start, int step, int) { return start + count * step; };
}

} // namespace

void tst_Preview::pageEditKeys_data()
{
    QTest::addColumn<QString>("from"); // position on page 2: top, middle, bottom
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("shift");
    QTest::addColumn<int>("page"); // 0: the last one
    QTest::addColumn<Position>("position");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("Page Down at the top") << "top" << int(Qt::Key_PageDown) << none << 2 << steps(10);
    QTest::newRow("Page Down at the bottom") << "bottom" << int(Qt::Key_PageDown) << none << 3 << top;
    QTest::newRow("Page Up in the middle") << "middle" << int(Qt::Key_PageUp) << none << 2 << steps(-10);
    QTest::newRow("Page Up at the top") << "top" << int(Qt::Key_PageUp) << none << 1 << bottom;
    QTest::newRow("Ctrl+End") << "middle" << int(Qt::Key_End) << ctrl << 0 << top;
    QTest::newRow("Ctrl+Shift+End") << "top" << int(Qt::Key_End) << (ctrl | Qt::ShiftModifier) << 2 << bottom;
    QTest::newRow("End") << "top" << int(Qt::Key_End) << none << 2 << bottom;
    QTest::newRow("Ctrl+Home") << "middle" << int(Qt::Key_Home) << ctrl << 1 << top;
    QTest::newRow("Ctrl+Alt+Home") << "middle" << int(Qt::Key_Home) << (ctrl | Qt::AltModifier) << 2 << top;
    QTest::newRow("Home") << "bottom" << int(Qt::Key_Home) << none << 2 << top;
    QTest::newRow("Up") << "middle" << int(Qt::Key_Up) << none << 2 << steps(-1);
    QTest::newRow("Up at the top") << "top" << int(Qt::Key_Up) << none << 2 << top;
    QTest::newRow("Down") << "middle" << int(Qt::Key_Down) << none << 2 << steps(1);
    QTest::newRow("Down at the bottom") << "bottom" << int(Qt::Key_Down) << none << 2 << bottom;
    QTest::newRow("other key") << "middle" << int(Qt::Key_F5) << none << 2 << unchanged;
}

void tst_Preview::pageEditKeys()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, shift);
    QFETCH(int, page);
    QFETCH(Position, position);
    open();
    report::Viewer *v = m_form->ppViewer1;
    QVERIFY2(v->verticalBottom() > 20 * v->verticalIncrement(), "the page must scroll well beyond 10 steps");
    if (page == 0)
        page = v->pageCount();
    v->gotoPage(2);
    const int start = from == QLatin1String("top")      ? 0
                      : from == QLatin1String("bottom") ? v->verticalBottom()
                                                        : v->verticalBottom() / 2;
    v->setVerticalPosition(start);
    QTest::keyClick(m_form->NumEdit1, Qt::Key(key), shift);
    QCOMPARE(v->absolutePageNo(), page);
    QCOMPARE(m_form->NumEdit1->Value(), double(page));
    QCOMPARE(v->verticalPosition(), std::clamp(position(start, v->verticalIncrement(), v->verticalBottom()),
                                               0, v->verticalBottom()));
}

void tst_Preview::horizontalArrows()
{
    open();
    report::Viewer *v = m_form->ppViewer1;
    m_form->AdrockComboBox1->setCurrentText(QStringLiteral("150%"));
    emit m_form->AdrockComboBox1->activated(m_form->AdrockComboBox1->currentIndex());
    QVERIFY(v->horizontalEnd() > v->horizontalIncrement());
    QTest::keyClick(m_form->NumEdit1, Qt::Key_Right);
    QCOMPARE(v->horizontalPosition(), v->horizontalIncrement());
    QTest::keyClick(m_form->NumEdit1, Qt::Key_Left);
    QCOMPARE(v->horizontalPosition(), 0);
    QTest::keyClick(m_form->NumEdit1, Qt::Key_Left);
    QCOMPARE(v->horizontalPosition(), 0);
}

void tst_Preview::zoomList_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<int>("percentage"); // 0: not a percentage
    QTest::newRow("page width") << "Largura da Página" << Setting::PageWidth << 0;
    QTest::newRow("whole page") << "Página Inteira" << Setting::WholePage << 0;
    QTest::newRow("normal size") << "Tamanho Normal" << Setting::Percentage << 100;
    QTest::newRow("10%") << "10%" << Setting::Percentage << 10;
    QTest::newRow("25%") << "25%" << Setting::Percentage << 25;
    QTest::newRow("50%") << "50%" << Setting::Percentage << 50;
    QTest::newRow("75%") << "75%" << Setting::Percentage << 75;
    QTest::newRow("100%") << "100%" << Setting::Percentage << 100;
    QTest::newRow("150%") << "150%" << Setting::Percentage << 150;
}

void tst_Preview::zoomList()
{
    QFETCH(QString, item);
    QFETCH(Setting, setting);
    QFETCH(int, percentage);
    open();
    QComboBox *zoom = m_form->AdrockComboBox1;
    // Start from another setting, so that each row shows a change.
    m_form->ppViewer1->setZoomPercentage(percentage == 75 ? 50 : 75);
    zoom->setFocus();
    const int index = zoom->findText(item);
    QVERIFY(index >= 0);
    zoom->setCurrentIndex(index);
    emit zoom->activated(index);
    QCOMPARE(m_form->ppViewer1->zoomSetting(), setting);
    if (setting == Setting::Percentage) {
        QCOMPARE(m_form->ppViewer1->zoomPercentage(), percentage);
        QVERIFY(qAbs(m_form->ppViewer1->effectiveZoom() - percentage) < 1e-6);
    }
    QCOMPARE(QApplication::focusWidget(), m_form->NumEdit1);
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), 1);
}

void tst_Preview::normalSizeEqualsHundredPercent()
{
    open();
    QComboBox *zoom = m_form->AdrockComboBox1;
    auto choose = [&](const QString &item) {
        zoom->setCurrentIndex(zoom->findText(item));
        emit zoom->activated(zoom->currentIndex());
        QCoreApplication::processEvents();
        return std::make_tuple(m_form->ppViewer1->pageRect(), m_form->ppViewer1->verticalBottom(),
                               m_form->ppViewer1->horizontalEnd(), m_form->ppViewer1->effectiveZoom());
    };
    const auto normal = choose(QStringLiteral("Tamanho Normal"));
    const auto pageWidth = choose(QStringLiteral("Largura da Página"));
    const auto hundred = choose(QStringLiteral("100%"));
    QCOMPARE(normal, hundred);
    QVERIFY(normal != pageWidth); // the comparison can tell views apart
}

void tst_Preview::pageButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page"); // from page 2; 0: the last one
    QTest::newRow("first") << "SpeedButton3" << 1;
    QTest::newRow("prior") << "SpeedButton4" << 1;
    QTest::newRow("next") << "SpeedButton5" << 3;
    QTest::newRow("last") << "SpeedButton6" << 0;
}

void tst_Preview::pageButtons()
{
    QFETCH(QString, button);
    QFETCH(int, page);
    open();
    if (page == 0)
        page = m_form->ppViewer1->pageCount();
    m_form->ppViewer1->gotoPage(2);
    auto *clicked = m_form->findChild<ui::SpeedButton *>(button);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), page);
    QCOMPARE(m_form->NumEdit1->Value(), double(page));
    QCOMPARE(QApplication::focusWidget(), m_form->NumEdit1); // the buttons take no focus
}

void tst_Preview::shortcuts_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("outcome");
    const QKeySequence esc(Qt::Key_Escape);
    QTest::newRow("Esc in the page edit") << "NumEdit1" << esc << "closed";
    QTest::newRow("Esc in the zoom list") << "AdrockComboBox1" << esc << "closed";
    QTest::newRow("Ctrl+G from the zoom list")
        << "AdrockComboBox1" << QKeySequence(Qt::CTRL | Qt::Key_G) << "NumEdit1";
    QTest::newRow("Ctrl+Z from the page edit")
        << "NumEdit1" << QKeySequence(Qt::CTRL | Qt::Key_Z) << "AdrockComboBox1";
    QTest::newRow("Ctrl+P in the page edit") << "NumEdit1" << QKeySequence(Qt::CTRL | Qt::Key_P) << "printed";
    QTest::newRow("Ctrl+P in the zoom list")
        << "AdrockComboBox1" << QKeySequence(Qt::CTRL | Qt::Key_P) << "printed";
}

void tst_Preview::shortcuts()
{
    QFETCH(QString, focused);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, outcome);
    QList<report::PrinterDevice::DialogRequest> asked;
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &, const report::PrinterDevice::DialogRequest &request) {
            asked.append(request);
            return false; // cancelled: nothing is printed
        });
    open();
    m_form->ppViewer1->gotoPage(2);
    auto *start = m_form->findChild<QWidget *>(focused);
    start->setFocus();
    QCOMPARE(QApplication::focusWidget(), start);
    QTest::keySequence(start, keys);
    if (outcome == QLatin1String("closed")) {
        QVERIFY(!m_form->isVisible());
        return;
    }
    QVERIFY(m_form->isVisible());
    if (outcome == QLatin1String("printed")) {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().currentPage, 2);
        QCOMPARE(asked.first().pageCount, m_form->ppViewer1->pageCount());
        return;
    }
    QCOMPARE(asked.size(), 0);
    QCOMPARE(QApplication::focusWidget()->objectName(), outcome);
}

void tst_Preview::generatesOncePerShowing()
{
    open();
    QCOMPARE(m_report->generations, 1);
    // Later visits to the page edit do not generate again.
    QTest::keySequence(m_form->NumEdit1, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QTest::keySequence(m_form->AdrockComboBox1, QKeySequence(Qt::CTRL | Qt::Key_G));
    QCOMPARE(QApplication::focusWidget(), m_form->NumEdit1);
    QCOMPARE(m_report->generations, 1);
    // Showing the window again does.
    m_form->hide();
    open();
    QCOMPARE(m_report->generations, 2);
    QVERIFY(m_form->executed());
}

void tst_Preview::generationErrorLeavesExecutedFalse()
{
    m_report->fail = true;
    open();
    QVERIFY(!m_form->executed());
    QCOMPARE(m_exceptions.size(), 1);
    QVERIFY(m_exceptions.first().contains(QStringLiteral("ORA-03113")));
    QCOMPARE(m_form->ppViewer1->pageCount(), 0);
    // The next visit to the page edit tries again.
    m_report->fail = false;
    QTest::keySequence(m_form->NumEdit1, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QTest::keySequence(m_form->AdrockComboBox1, QKeySequence(Qt::CTRL | Qt::Key_G));
    QVERIFY(m_form->executed());
    QCOMPARE(m_report->generations, 2);
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), 1);
    QCOMPARE(m_exceptions.size(), 1);
}

void tst_Preview::pageNumberBeyond32BitsIsAConversionError()
{
    open();
    m_form->ppViewer1->gotoPage(2);
    m_form->NumEdit1->setValue(1e10);
    QTest::keyClick(m_form->NumEdit1, Qt::Key_Return);
    QCOMPARE(m_exceptions, QStringList{QStringLiteral("'10000000000' is not a valid integer value")});
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), 2);
    QCOMPARE(m_form->NumEdit1->Value(), 2.0); // the page shown, not the number refused
}

void tst_Preview::printFormPreviewOpensAndReleasesTheWindow_data()
{
    QTest::addColumn<bool>("fail");
    QTest::newRow("report generates") << false;
    QTest::newRow("generation fails") << true;
}

void tst_Preview::printFormPreviewOpensAndReleasesTheWindow()
{
    QFETCH(bool, fail);
    m_report->fail = fail;
    TF_Print_Form5 form;
    QPointer<TF_Preview> shown;
    int pages = -1;
    std::function<void()> pressEscape = [&] {
        shown = F_Preview;
        // Timers still run while the viewer shows the first pages of the report being laid
        // out, but a person's keys wait until it is done: so does this one.
        const auto laidOut = shown ? shown->ppViewer1->pages() : nullptr;
        if (laidOut && !laidOut->isComplete()) {
            QTimer::singleShot(10, &form, pressEscape);
            return;
        }
        if (shown && QTest::qWaitForWindowActive(shown)) {
            pages = shown->ppViewer1->pageCount();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    };
    QTimer::singleShot(0, &form, pressEscape);
    form.Preview(&form, &m_report->fixture.report);
    QVERIFY(shown);
    QVERIFY(!shown->isVisible());
    if (fail)
        QCOMPARE(pages, 0);
    else
        QVERIFY(pages >= 4);
    QCOMPARE(m_exceptions.size(), fail ? 1 : 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown.isNull());
}

QTEST_MAIN(tst_Preview)
#include "tst_preview.moc"
