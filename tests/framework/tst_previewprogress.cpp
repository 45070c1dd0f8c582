// SPDX-License-Identifier: MIT
// The preview's long work over a listing laid out slowly (a pause in every detail line): the
// first page shows at once and the window is in use while the rest is laid out, the status
// line counting the pages; a page not laid out yet is waited for under the progress window,
// whose Cancelar closes the preview; closing the preview stops the layout; the print form's
// click guard holds meanwhile; printing waits for the last page, and Cancelar while printing
// leaves the preview as it was and the old file untouched.
#include "reportfixture.h"

#include "C_Print_Form5.h"
#include "U_Preview.h"

#include "report/printerdevice.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/progresswindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

using fixture::Fixture;
using fixture::row;
using fixture::Rows;
using Stage = core::Progress::Stage;
using ui::ProgressWindow;

namespace {

// Four teams of `perTeam` lines: 45 make several A4 pages.
Rows manyRows(int perTeam)
{
    Rows rows;
    for (int team = 1; team <= 4; ++team) {
        for (int i = 0; i < perTeam; ++i)
            rows.append(row(team, QStringLiteral("%1 Agente").arg(team), 45, 100 + i, 1));
    }
    return rows;
}

// The listing on A4 portrait, each detail line taking `pause` milliseconds to lay out.
struct SlowReport
{
    Fixture fixture;
    int pause = 0;

    explicit SlowReport(int perTeam = 45) : fixture(manyRows(perTeam))
    {
        fixture.report.pageSetup().setPaperSize(QSizeF(210, 297));
        fixture.report.pageSetup().setOrientation(QPageLayout::Portrait);
        fixture.report.band(report::BandType::Detail)->setBeforePrint([this](report::Band &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        });
    }
};

// A report form whose Visualiza opens the preview of `report`, through the print form's guard.
class TF_Report : public TF_Print_Form5
{
public:
    explicit TF_Report(report::Report &report) : m_report(report) {}

    void B_VisualizaClick(QObject *Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        ++previews;
        Preview(Sender, &m_report);
    }

    int previews = 0;
    using TF_Print_Form5::L_StatusLinha;

private:
    report::Report &m_report;
};

// Runs `action` from the event loop once the preview has its first page on the screen.
void onceTheFirstPageShows(QObject *context, std::function<void()> action)
{
    QTimer::singleShot(10, context, [context, action] {
        if (!F_Preview || F_Preview->ppViewer1->pagesDone() == 0) {
            onceTheFirstPageShows(context, action);
            return;
        }
        action();
    });
}

ProgressWindow *progressWindowOf(QWidget *window)
{
    return window ? window->findChild<ProgressWindow *>() : nullptr;
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

class tst_PreviewProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void inUseWhileTheRestIsLaidOut();
    void waitingShowsTheProgressWindowAndCancelarReturns();
    void closingStopsTheLayout();
    void clickGuardHoldsWhileLaidOut();
    void printWaitsForTheLastPage();
    void cancelWhilePrintingKeepsThePreview();

private:
    ui::Application *m_app = nullptr;
    QStringList m_exceptions;
    std::unique_ptr<SlowReport> m_report;
    QTemporaryDir m_folder;
};

void tst_PreviewProgress::initTestCase()
{
    m_app = new ui::Application(this);
    m_app->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << ui::exceptionMessage(error); });
}

void tst_PreviewProgress::init()
{
    ui::MessageDialog::setNonInteractive(true);
    ui::MessageDialog::clearRecords();
    ProgressWindow::takeRecords();
    m_exceptions.clear();
    m_report = std::make_unique<SlowReport>();
}

void tst_PreviewProgress::cleanup()
{
    ui::MessageDialog::setNonInteractive(true);
    ProgressWindow::setCancelWhen({});
    report::PrinterDevice::setDialogHook({});
    delete F_Preview;
    m_report.reset();
    const QDir folder(m_folder.path());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

// A page typed while the others are laid out: the first page stays on the screen, the status
// line counts the pages done, and the page shows once it is done; the layout goes on to the end.
void tst_PreviewProgress::inUseWhileTheRestIsLaidOut()
{
    m_report->pause = 2;
    TF_Preview preview;
    F_Preview = &preview;
    QString status;
    bool waited = false;
    int shownWhileWaiting = 0;
    onceTheFirstPageShows(&preview, [&] {
        status = preview.L_Status->text();
        preview.NumEdit1->setValue(3);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        waited = preview.ppViewer1->waitingForPage();
        shownWhileWaiting = preview.ppViewer1->absolutePageNo();
    });
    preview.ppViewer1->setReport(&m_report->fixture.report);
    preview.show();
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTRY_VERIFY(preview.executed());
    QVERIFY2(status.startsWith(QStringLiteral("Página 1 de \u2026 (")) &&
                 status.contains(QStringLiteral(" montada")),
             qPrintable(status));
    QVERIFY(waited);
    QCOMPARE(shownWhileWaiting, 1);
    QCOMPARE(preview.ppViewer1->absolutePageNo(), 3);
    QCOMPARE(preview.NumEdit1->Value(), 3.0);
    QVERIFY(preview.ppViewer1->pages()->isComplete());
    QCOMPARE(preview.L_Status->text(), QStringLiteral("Página 3 de %1").arg(preview.ppViewer1->pageCount()));
    QVERIFY(!preview.cancelado());
    QCOMPARE(m_exceptions, QStringList());
}

// On the screen, from a report form's Visualiza: while the person browses the first pages no
// progress window shows; Ctrl+End waits for the last page, and half a second later the window
// says which page is being laid out, modal: the report form's Visualiza is dropped by its guard
// meanwhile. Its Cancelar stops the layout and the preview closes, back to the report form,
// which says "Cancelado pelo usuário".
void tst_PreviewProgress::waitingShowsTheProgressWindowAndCancelarReturns()
{
    ui::MessageDialog::setNonInteractive(false);
    m_report.reset(); // one listing at a time on the fake server
    m_report = std::make_unique<SlowReport>(500);
    m_report->pause = 2; // some four seconds in all, a tenth of a second a page
    TF_Report form(m_report->fixture.report);
    form.show(); // its creation handler guards the clicks
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool windowWhileBrowsing = true;
    bool waiting = false;
    bool windowAtOnce = true;
    bool windowWhileWaiting = false;
    bool modal = false;
    QString text;
    int pageWhileWaiting = 0;
    QString statusWhileWaiting;
    int previewsWhileWaiting = 0;
    QElapsedTimer wait;
    std::function<void()> whenShown = [&] {
        ProgressWindow *shown = progressWindowOf(F_Preview);
        if (!shown || !shown->isVisible()) {
            if (wait.elapsed() < 5000)
                QTimer::singleShot(20, &form, whenShown);
            return;
        }
        windowWhileWaiting = true;
        modal = shown->windowModality() == Qt::ApplicationModal;
        text = shown->text();
        pageWhileWaiting = F_Preview->ppViewer1->absolutePageNo();
        statusWhileWaiting = F_Preview->L_Status->text();
        QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
        form.B_Visualiza->click();
        previewsWhileWaiting = form.previews;
        QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("B_Cancelar")), Qt::LeftButton);
    };
    // As a window manager makes the window shown the active one.
    std::function<void()> activate = [&] {
        if (F_Preview && F_Preview->isVisible())
            F_Preview->activateWindow();
        else
            QTimer::singleShot(10, &form, activate);
    };
    QTimer::singleShot(0, &form, activate);
    onceTheFirstPageShows(&form, [&] {
        const ProgressWindow *window = progressWindowOf(F_Preview);
        windowWhileBrowsing = window && window->isVisible();
        QTest::keyClick(F_Preview->NumEdit1, Qt::Key_End, Qt::ControlModifier);
        waiting = F_Preview->ppViewer1->waitingForPage();
        wait.start();
        QTimer::singleShot(0, &form, [&] {
            const ProgressWindow *window = progressWindowOf(F_Preview);
            windowAtOnce = window && window->isVisible();
            whenShown();
        });
    });
    // Should the cancel never come, the preview closes once laid out.
    std::function<void()> closeWhenDone = [&] {
        if (F_Preview && F_Preview->executed())
            F_Preview->reject();
        else
            QTimer::singleShot(100, &form, closeWhenDone);
    };
    QTimer::singleShot(100, &form, closeWhenDone);
    form.B_Visualiza->click();
    QVERIFY(!windowWhileBrowsing);
    QVERIFY(waiting);
    QVERIFY(!windowAtOnce);
    QVERIFY(windowWhileWaiting);
    QVERIFY(modal);
    QVERIFY2(text.startsWith(QStringLiteral("Montando a página ")), qPrintable(text));
    QCOMPARE(pageWhileWaiting, 1);
    QVERIFY2(statusWhileWaiting.contains(QStringLiteral(" páginas montadas)")),
             qPrintable(statusWhileWaiting));
    QCOMPARE(previewsWhileWaiting, 1);
    QCOMPARE(form.previews, 1);
    QVERIFY(F_Preview->cancelado());
    QVERIFY(!F_Preview->isVisible());
    QVERIFY(!F_Preview->executed());
    QVERIFY(!progressWindowOf(F_Preview));
    QCOMPARE(form.L_StatusLinha->text(), QStringLiteral("Cancelado pelo usuário"));
    QVERIFY(!form.L_StatusLinha->isHidden());
    QVERIFY(!form.botaoClicado());
    QCOMPARE(m_exceptions, QStringList());
}

// Closing the preview (Sair) while the pages are laid out stops the layout: the preview is gone
// at once, and the print form ends the click as usual, not as cancelled.
void tst_PreviewProgress::closingStopsTheLayout()
{
    m_report->pause = 5;
    TF_Report form(m_report->fixture.report);
    form.show(); // its creation handler guards the clicks
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int doneWhenClosed = 0;
    onceTheFirstPageShows(&form, [&] {
        doneWhenClosed = F_Preview->ppViewer1->pagesDone();
        F_Preview->B_Sair->click();
    });
    form.B_Visualiza->click();
    QCOMPARE(form.previews, 1);
    QVERIFY(F_Preview);
    QVERIFY(!F_Preview->isVisible());
    QVERIFY(!F_Preview->cancelado());
    QVERIFY(!F_Preview->executed());
    QVERIFY(doneWhenClosed >= 1);
    // Stopped at the next page: far from the whole report.
    QVERIFY2(!F_Preview->ppViewer1->pages() || !F_Preview->ppViewer1->pages()->isComplete(),
             "the layout went on to the end");
    QVERIFY(form.L_StatusLinha->isHidden());
    QVERIFY(!form.botaoClicado());
    QCOMPARE(m_exceptions, QStringList());
}

// While the preview is in use and its pages are laid out, a second Visualiza of the report
// form is dropped by its guard.
void tst_PreviewProgress::clickGuardHoldsWhileLaidOut()
{
    m_report->pause = 2;
    TF_Report form(m_report->fixture.report);
    form.show(); // its creation handler guards the clicks
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool guarded = false;
    int previewsThen = 0;
    bool laidOutThen = false;
    onceTheFirstPageShows(&form, [&] {
        laidOutThen = F_Preview->montando();
        guarded = form.botaoClicado();
        form.B_Visualiza->click();
        previewsThen = form.previews;
        F_Preview->close();
    });
    form.B_Visualiza->click();
    QVERIFY(laidOutThen);
    QVERIFY(guarded);
    QCOMPARE(previewsThen, 1);
    QCOMPARE(form.previews, 1);
    QVERIFY(!form.botaoClicado());
    QCOMPARE(m_exceptions, QStringList());
}

// Imprime before the last page is done says to wait and prints nothing.
void tst_PreviewProgress::printWaitsForTheLastPage()
{
    m_report->pause = 2;
    int dialogs = 0;
    report::PrinterDevice::setDialogHook([&](QPrinter &, const report::PrinterDevice::DialogRequest &) {
        ++dialogs;
        return false;
    });
    TF_Preview preview;
    F_Preview = &preview;
    onceTheFirstPageShows(&preview, [&] { preview.B_Imprime->click(); });
    preview.ppViewer1->setReport(&m_report->fixture.report);
    preview.show();
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTRY_VERIFY(preview.executed());
    QCOMPARE(dialogs, 0);
    const auto records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(
        records.first().text,
        QStringLiteral("O relatório ainda está sendo gerado. Aguarde a última página e imprima novamente."));
    // Done, it prints.
    preview.B_Imprime->click();
    QCOMPARE(dialogs, 1);
}

// Cancelar while the pages go to the printer (a PDF file a person chose in the print dialog):
// the job is dropped, the file that was there is untouched and nothing is left beside it;
// the preview stays as it was, its status line says so, and the next print works.
void tst_PreviewProgress::cancelWhilePrintingKeepsThePreview()
{
    const QString pdf = m_folder.filePath(QStringLiteral("relatorio.pdf"));
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("o arquivo anterior");
    old.close();
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            report::PrinterDevice::replaceFileWhenComplete();
            return true;
        });
    TF_Preview preview;
    F_Preview = &preview;
    preview.ppViewer1->setReport(&m_report->fixture.report);
    preview.show();
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTRY_VERIFY(preview.executed());
    const int pages = preview.ppViewer1->pageCount();
    QVERIFY(pages >= 4);
    preview.ppViewer1->gotoPage(2);
    QStringList underWay;
    QString cancelledAt;
    ProgressWindow::setCancelWhen([&](const ProgressWindow::Record &r) {
        if (r.stage != Stage::Printing || r.done < 3)
            return false;
        cancelledAt = r.text;
        underWay =
            QDir(m_folder.path()).entryList({QStringLiteral(".ven111-*.part")}, QDir::Files | QDir::Hidden);
        return true;
    });
    preview.B_Imprime->click();
    QCOMPARE(cancelledAt, QStringLiteral("Imprimindo: 3 de %1 páginas").arg(pages));
    QCOMPARE(underWay.size(), 1);
    QCOMPARE(preview.L_Status->text(), QStringLiteral("Cancelado pelo usuário"));
    QCOMPARE(contents(pdf), QByteArray("o arquivo anterior"));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("relatorio.pdf")});
    QVERIFY(preview.isVisible());
    QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
    QCOMPARE(ui::MessageDialog::records().size(), 0);
    QCOMPARE(m_exceptions, QStringList());
    // The preview is usable: the next print goes through whole.
    ProgressWindow::setCancelWhen({});
    preview.B_Imprime->click();
    QVERIFY(contents(pdf).startsWith("%PDF-"));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("relatorio.pdf")});
    preview.SpeedButton5->click();
    QCOMPARE(preview.ppViewer1->absolutePageNo(), 3);
}

QTEST_MAIN(tst_PreviewProgress)
#include "tst_previewprogress.moc"
