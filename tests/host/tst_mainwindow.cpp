// SPDX-License-Identifier: MIT
// The host's main window opens the report from its menu, modally or not.
#include "erpfixture.h"
#include "hostconnection.h"
#include "mainwindow.h"
#include "modulelibrary.h"

#include "ui/messagedialog.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

// Drives the host's main window through its menu actions against the real report module. One
// connection and one loaded module are set up before the first test and shared by the tests, while
// each test builds its own window. The report is recognised by its object name, either as the
// active modal widget or among the top-level widgets. Failures are read from the records that
// MessageDialog keeps in non-interactive mode.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menu();
    void opensReportModally();
    void opensReportNonModally();
    void moduleFailureIsShown();

private:
    // Members are destroyed in reverse order: the module goes first, then the connection whose
    // handle it was given, and the database fixture last.
    ErpFixture m_erp;
    std::unique_ptr<host::HostConnection> m_connection;
    std::unique_ptr<host::ModuleLibrary> m_module;
};

void tst_MainWindow::initTestCase()
{
    // Without this an error message would wait for somebody to close it; in this mode it is
    // recorded for the test to read.
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin({"insert into kavra.usuario (username, nome) values ('DEMO', 'Demo')"});
    host::HostConnection::Settings s;
    s.databaseFile = m_erp.file();
    s.user = "demo";
    m_connection = std::make_unique<host::HostConnection>(s);
    m_module = std::make_unique<host::ModuleLibrary>(VEN111_MODULE_FILE);
    m_module->load();
    // load() has to come first: a module that is not loaded refuses calls.
    m_module->dbSync(m_connection->handle());
}

void tst_MainWindow::cleanupTestCase()
{
    // Unloads while m_connection is still alive, since the module was given its handle.
    m_module->unload();
}

void tst_MainWindow::menu()
{
    host::MainWindow window(*m_module);
    QCOMPARE(window.windowTitle(), "ERP");
    auto *menu = window.findChild<QMenu *>("menuRelatorios");
    QVERIFY(menu);
    QCOMPARE(menu->title(), "Relatórios");
    QStringList actions;
    for (QAction *a : menu->actions())
        actions << a->text();
    QCOMPARE(actions,
             QStringList({"VEN111 - Relatório Análise Comissões Faturamento x Liquidação",
                          "VEN111 - Relatório Análise Comissões Faturamento x Liquidação (não modal)"}));
}

void tst_MainWindow::opensReportModally()
{
    host::MainWindow window(*m_module);
    window.show();
    // Looks at every turn of the event loop until the report is up as a modal window.
    QString shown;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&shown] {
        // Only the first modal widget is recorded. Closing it ends the modal loop, which is what
        // lets trigger() below return.
        if (QWidget *w = QApplication::activeModalWidget(); w && shown.isEmpty()) {
            shown = w->objectName();
            w->close();
        }
    });
    // Must start before trigger(), which does not return until the modal report is closed. An
    // interval of 0 fires on every turn of the event loop, including the report's own.
    probe.start(0);
    window.findChild<QAction *>("actVEN111")->trigger();
    probe.stop();
    QCOMPARE(shown, "F_RComissoesFaturamentoLiquidacao");
}

void tst_MainWindow::opensReportNonModally()
{
    host::MainWindow window(*m_module);
    window.findChild<QAction *>("actVEN111NaoModal")->trigger();
    // The non-modal call returns with the report still open, so it can be looked for directly,
    // without a timer.
    QWidget *report = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_RComissoesFaturamentoLiquidacao" && w->isVisible())
            report = w;
    QVERIFY(report);
    QVERIFY(!QApplication::activeModalWidget());
    report->close();
}

void tst_MainWindow::moduleFailureIsShown()
{
    // A module that is not there refuses; the window says so instead of failing.
    host::ModuleLibrary stopped("/nonexistent/libven111.so");
    host::MainWindow window(stopped);
    // Drops messages left by earlier tests, so that the count of 1 below belongs to this click.
    ui::MessageDialog::clearRecords();
    window.findChild<QAction *>("actVEN111")->trigger();
    const auto records = ui::MessageDialog::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].text, "O módulo VEN111 não está carregado.");
    QCOMPARE(records[0].kind, ui::MessageDialog::Error);
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
