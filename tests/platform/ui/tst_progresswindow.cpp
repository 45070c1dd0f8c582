// SPDX-License-Identifier: MIT
// The progress window of long work: its words in three languages, shown only after half a
// second over its owner, Cancelar and Esc stopping the work, a statement running off the
// user-interface thread while the event loop turns, and the non-interactive mode.
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/progresswindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using Stage = core::Progress::Stage;
using ui::ProgressWindow;

class tst_ProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stageText_data();
    void stageText();
    void cancelledText_data();
    void cancelledText();
    void shownOnlyAfterHalfASecond();
    void cancelButtonStopsTheWork();
    void escapeStopsTheWork();
    void statementRunsOffThisThread();
    void cancelInterruptsTheStatementUntilItReturns();
    void workFailureReachesTheCaller();
    void nonInteractiveRecordsAndCancels();
    void cancelAllStopsEveryWork();
    void isTheCurrentProgressWhileInstalled();
    void dispatcherKeepsACancelSilent();
    void backgroundWorkShowsNoWindowUntilWaitedFor();
};

namespace {

// Work in steps until `stop` (or the progress) ends it.
void workFor(core::Progress &progress, int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    qint64 page = 0;
    while (std::chrono::steady_clock::now() < until) {
        progress.report(Stage::Layout, ++page);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

void tst_ProgressWindow::init()
{
    ui::MessageDialog::setNonInteractive(false);
    ui::MessageDialog::setLanguage(1);
    ProgressWindow::takeRecords();
}

void tst_ProgressWindow::cleanup()
{
    ui::MessageDialog::setNonInteractive(false);
    ui::MessageDialog::setLanguage(1);
    ProgressWindow::setCancelWhen({});
    ProgressWindow::setFollower({});
    core::Progress::resetCancelAll();
}

void tst_ProgressWindow::stageText_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("statement pt") << Stage::Statement << 0LL << 0LL << 1 << "Consultando o servidor…";
    QTest::newRow("statement es") << Stage::Statement << 0LL << 0LL << 2 << "Consultando el servidor…";
    QTest::newRow("statement en") << Stage::Statement << 0LL << 0LL << 3 << "Querying the server…";
    QTest::newRow("layout pt") << Stage::Layout << 57LL << 0LL << 1 << "Montando a página 57…";
    QTest::newRow("layout en") << Stage::Layout << 57LL << 0LL << 3 << "Laying out page 57…";
    QTest::newRow("pdf pt, thousands")
        << Stage::Pdf << 1200LL << 3412LL << 1 << "Gravando o PDF: 1.200 de 3.412 páginas";
    QTest::newRow("pdf es") << Stage::Pdf << 1200LL << 3412LL << 2
                            << "Grabando el PDF: 1.200 de 3.412 páginas";
    QTest::newRow("pdf en") << Stage::Pdf << 1200LL << 3412LL << 3 << "Writing the PDF: 1,200 of 3,412 pages";
    QTest::newRow("printing pt") << Stage::Printing << 3LL << 10LL << 1 << "Imprimindo: 3 de 10 páginas";
    QTest::newRow("workbook pt") << Stage::Workbook << 500LL << 2000LL << 1
                                 << "Gravando a planilha: 500 de 2.000 linhas";
    QTest::newRow("list es") << Stage::List << 0LL << 0LL << 2 << "Leyendo la lista…";
    QTest::newRow("unknown language reads pt")
        << Stage::Statement << 0LL << 0LL << 9 << "Consultando o servidor…";
}

void tst_ProgressWindow::stageText()
{
    QFETCH(Stage, stage);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, language);
    QFETCH(QString, text);
    QCOMPARE(ProgressWindow::stageText(stage, done, total, language), text);
}

void tst_ProgressWindow::cancelledText_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("pt") << 1 << "Cancelado pelo usuário"
                        << "Cancelar";
    QTest::newRow("es") << 2 << "Cancelado por el usuario"
                        << "Cancelar";
    QTest::newRow("en") << 3 << "Cancelled by the user"
                        << "Cancel";
}

void tst_ProgressWindow::cancelledText()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(ProgressWindow::cancelledText(language), text);
    ui::MessageDialog::setLanguage(language);
    QWidget owner;
    ProgressWindow progress(&owner);
    QCOMPARE(progress.findChild<QPushButton *>(QStringLiteral("B_Cancelar"))->text(), caption);
}

void tst_ProgressWindow::shownOnlyAfterHalfASecond()
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    ProgressWindow progress(&owner);
    QCOMPARE(progress.parentWidget(), &owner);
    progress.report(Stage::Layout, 1);
    if (progress.elapsedMilliseconds() < ProgressWindow::showDelayMilliseconds)
        QVERIFY(!progress.isVisible());
    workFor(progress, ProgressWindow::showDelayMilliseconds + 150);
    QVERIFY(progress.isVisible());
    QCOMPARE(progress.windowModality(), Qt::ApplicationModal);
    QVERIFY(progress.text().startsWith(QStringLiteral("Montando a página ")));
    // The owner stays the owner: the window shows over it.
    QVERIFY(owner.geometry().contains(progress.geometry().center()));
}

void tst_ProgressWindow::cancelButtonStopsTheWork()
{
    QWidget owner;
    owner.show();
    ProgressWindow progress(&owner);
    QTimer::singleShot(ProgressWindow::showDelayMilliseconds + 200, &progress, [&] {
        auto *button = progress.findChild<QPushButton *>(QStringLiteral("B_Cancelar"));
        QVERIFY(progress.isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    });
    bool cancelled = false;
    try {
        workFor(progress, 20000);
    } catch (const core::Cancelled &) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    QVERIFY(progress.cancelRequested());
}

void tst_ProgressWindow::escapeStopsTheWork()
{
    QWidget owner;
    owner.show();
    ProgressWindow progress(&owner);
    QTimer::singleShot(ProgressWindow::showDelayMilliseconds + 200, &progress,
                       [&] { QTest::keyClick(&progress, Qt::Key_Escape); });
    QVERIFY_THROWS_EXCEPTION(core::Cancelled, workFor(progress, 20000));
}

void tst_ProgressWindow::statementRunsOffThisThread()
{
    QWidget owner;
    owner.show();
    ProgressWindow progress(&owner);
    int ticks = 0;
    QTimer other;
    connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(20);
    std::thread::id ranOn;
    progress.runInterruptible(
        [&] {
            ranOn = std::this_thread::get_id();
            std::this_thread::sleep_for(
                std::chrono::milliseconds(ProgressWindow::showDelayMilliseconds + 300));
        },
        [] {}, true);
    QVERIFY(ranOn != std::this_thread::get_id());
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks))); // the event loop turned meanwhile
    QVERIFY(progress.isVisible());

    // A connection bound to its thread runs where the caller is.
    progress.runInterruptible([&] { ranOn = std::this_thread::get_id(); }, [] {}, false);
    QCOMPARE(ranOn, std::this_thread::get_id());
}

void tst_ProgressWindow::cancelInterruptsTheStatementUntilItReturns()
{
    QWidget owner;
    owner.show();
    ProgressWindow progress(&owner);
    std::atomic<int> interrupts = 0;
    QTimer::singleShot(200, &progress, [&] { progress.requestCancel(); });
    // The first two requests come "between its steps" and are lost: the window asks again.
    const auto statement = [&] {
        while (interrupts < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        throw core::Error(QStringLiteral("stopped"));
    };
    QVERIFY_THROWS_EXCEPTION(core::Error, progress.runInterruptible(
                                              statement, [&] { ++interrupts; }, true));
    QVERIFY(interrupts >= 3);
    // Cancel asked: no further statement starts.
    bool ran = false;
    QVERIFY_THROWS_EXCEPTION(core::Cancelled, progress.runInterruptible([&] { ran = true; }, [] {}, true));
    QVERIFY(!ran);
}

void tst_ProgressWindow::workFailureReachesTheCaller()
{
    ProgressWindow progress(nullptr);
    try {
        progress.runInterruptible([] { throw core::Error(QStringLiteral("ORA-00942: falhou")); }, [] {},
                                  true);
        QFAIL("the failure was lost");
    } catch (const core::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("ORA-00942: falhou"));
    }
    QVERIFY(!progress.cancelRequested());
}

void tst_ProgressWindow::nonInteractiveRecordsAndCancels()
{
    ui::MessageDialog::setNonInteractive(true);
    ProgressWindow::setCancelWhen(
        [](const ProgressWindow::Record &r) { return r.stage == Stage::Pdf && r.done >= 3; });
    QStringList followed;
    ProgressWindow::setFollower([&](const ProgressWindow &w) { followed << w.text(); });
    QWidget owner;
    ProgressWindow progress(&owner);
    progress.report(Stage::Statement);
    progress.report(Stage::Statement);
    progress.report(Stage::Pdf, 1, 5);
    progress.report(Stage::Pdf, 2, 5);
    QVERIFY_THROWS_EXCEPTION(core::Cancelled, progress.report(Stage::Pdf, 3, 5));
    QVERIFY(!progress.isVisible());
    const QList<ProgressWindow::Record> records = ProgressWindow::takeRecords();
    QStringList texts;
    for (const auto &r : records)
        texts << r.text;
    // Reports a few milliseconds apart: the first of each stage is kept.
    QCOMPARE(texts, (QStringList{"Consultando o servidor…", "Gravando o PDF: 1 de 5 páginas"}));
    QCOMPARE(followed.size(), 5);
}

void tst_ProgressWindow::cancelAllStopsEveryWork()
{
    ui::MessageDialog::setNonInteractive(true);
    ProgressWindow running(nullptr);
    std::atomic<int> interrupts = 0;
    bool ranLater = false;
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        core::Progress::cancelAll();
    });
    // In place (a connection bound to its thread): the request interrupts from the other thread.
    QVERIFY_THROWS_EXCEPTION(core::Error,
                             running.runInterruptible(
                                 [&] {
                                     while (interrupts == 0)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                     throw core::Error(QStringLiteral("stopped"));
                                 },
                                 [&] { ++interrupts; }, false));
    signal.join();
    QVERIFY(running.cancelRequested());
    ProgressWindow later(nullptr);
    QVERIFY(later.cancelRequested());
    QVERIFY_THROWS_EXCEPTION(core::Cancelled, later.runInterruptible([&] { ranLater = true; }, [] {}, true));
    QVERIFY(!ranLater);
    core::Progress::resetCancelAll();
    ProgressWindow after(nullptr);
    QVERIFY(!after.cancelRequested());
}

void tst_ProgressWindow::isTheCurrentProgressWhileInstalled()
{
    QCOMPARE(core::Progress::current(), nullptr);
    core::reportProgress(Stage::Layout, 3); // nothing to report to: nothing happens
    ProgressWindow outer(nullptr);
    {
        const core::Progress::Scope scope(outer);
        QCOMPARE(core::Progress::current(), &outer);
        core::reportProgress(Stage::Layout, 3);
        QCOMPARE(outer.stepsDone(), 3);
        std::thread([] { QCOMPARE(core::Progress::current(), nullptr); }).join();
    }
    QCOMPARE(core::Progress::current(), nullptr);
}

void tst_ProgressWindow::dispatcherKeepsACancelSilent()
{
    ui::MessageDialog::setNonInteractive(true);
    ui::MessageDialog::clearRecords();
    bool ran = false;
    ui::dispatch(nullptr, [&] {
        ran = true;
        throw core::Cancelled();
    });
    QVERIFY(ran);
    QVERIFY(ui::MessageDialog::records().isEmpty()); // no error window
    ui::dispatch(nullptr, [] { throw core::Error(QStringLiteral("falhou")); });
    QCOMPARE(ui::MessageDialog::records().size(), 1);
    ui::MessageDialog::clearRecords();
}

// Work in the background shows no window however long it takes, and what runs between its
// steps runs with no progress current (its own long work would show its own window). Once
// someone waits for it, the window shows half a second later; back in the background it hides.
void tst_ProgressWindow::backgroundWorkShowsNoWindowUntilWaitedFor()
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    ProgressWindow progress(&owner);
    const core::Progress::Scope scope(progress);
    progress.setBackground(true);
    QVERIFY(progress.inBackground());
    int commands = 0;
    core::Progress *currentInCommand = &progress;
    QTimer::singleShot(100, &owner, [&] {
        ++commands;
        currentInCommand = core::Progress::current();
    });
    workFor(progress, ProgressWindow::showDelayMilliseconds + 300);
    QVERIFY(!progress.isVisible());
    QCOMPARE(commands, 1);
    QCOMPARE(currentInCommand, nullptr);
    QCOMPARE(core::Progress::current(), &progress);

    QElapsedTimer wait;
    wait.start();
    progress.setBackground(false);
    workFor(progress, 100);
    if (wait.elapsed() < ProgressWindow::showDelayMilliseconds)
        QVERIFY(!progress.isVisible());
    workFor(progress, ProgressWindow::showDelayMilliseconds + 150);
    QVERIFY(progress.isVisible());
    QVERIFY(progress.text().startsWith(QStringLiteral("Montando a página ")));
    progress.setBackground(true);
    QVERIFY(!progress.isVisible());
    workFor(progress, 200);
    QVERIFY(!progress.isVisible());
}

QTEST_MAIN(tst_ProgressWindow)
#include "tst_progresswindow.moc"
