// SPDX-License-Identifier: MIT
// The module's exports through the built shared library, as the host calls them: what loading
// creates, DBSync, the report window with its server-clock check, and LibExit.
#include "VEN111.h"
#include "erpfixture.h"

#include "core/formatsettings.h"
#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "sqlite/embeddeddriver.h"
#include "ui/application.h"
#include "ui/languagedispatcher.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QLibrary>
#include <QTest>
#include <QTimer>

// Plays the host of the shared library. load() resolves the three exports, a test calls them in
// the host's order of DBSync, report and LibExit, and cleanup() unloads the library so that the
// next test meets newly created globals. ErpFixture supplies the sessions whose handles are passed
// to DBSync and shifts the server clock. The module lives in the same process and uses the same
// QApplication, so its windows, database and dispatcher can be looked up by name from here.
class tst_Ven111Exports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadCreatesGlobals();
    void libExitFreesGlobalsOnce();
    void dbSyncLanguage_data();
    void dbSyncLanguage();
    void dbSyncTakesParametersOnce();
    void secondDbSyncEmptiesParameters();
    void handleOfAnotherSessionRefused();
    void exceptionEventInstalledByDbSync();
    void reportBeforeDbSyncRaises();
    void clockCheck_data();
    void clockCheck();
    void nonModalWindowLivesUntilUnload();

private:
    void load();
    void unload();
    // A host session whose session table holds these parameters, in this order.
    db::ConnectionHandle hostSession(const QList<QPair<QString, QString>> &parameters = {});
    static QWidget *window(const QString &name);
    static int activeLanguage();
    // Opens the report and says which window, if any, was shown modally (and closes it).
    QString openReport(unsigned char modal);

    ErpFixture m_erp;
    QLibrary m_library;
    // Valid just while the library is loaded; load() resolves all three again for each test.
    DBSyncProc m_dbSync = nullptr;
    ExFRComissoesFaturamentoLiquidacaoProc m_report = nullptr;
    LibExitProc m_libExit = nullptr;
};

void tst_Ven111Exports::initTestCase()
{
    server::EmbeddedDriver::install();
    ui::MessageDialog::setNonInteractive(true);
    // The user must exist on the server before sessions name it in their parameters.
    m_erp.admin({"insert into kavra.usuario (username, nome) values ('TESTE', 'Teste')"});
    m_library.setFileName(VEN111_MODULE_FILE);
}

void tst_Ven111Exports::init()
{
    ui::MessageDialog::clearRecords();
    // The offset belongs to the shared fixture, so a row of clockCheck() would otherwise shift the
    // clock for the tests after it.
    m_erp.setClockOffset(0);
}

// QTest also calls this after a failed test, so a module left loaded does not reach the next one.
void tst_Ven111Exports::cleanup()
{
    unload();
}

void tst_Ven111Exports::load()
{
    // A failed check returns from load() alone; the test that called it has to be read with that
    // in mind.
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_dbSync = reinterpret_cast<DBSyncProc>(m_library.resolve("DBSync"));
    m_report = reinterpret_cast<ExFRComissoesFaturamentoLiquidacaoProc>(
        m_library.resolve("Ex_F_RComissoesFaturamentoLiquidacao"));
    m_libExit = reinterpret_cast<LibExitProc>(m_library.resolve("LibExit"));
    QVERIFY(m_dbSync && m_report && m_libExit);
}

void tst_Ven111Exports::unload()
{
    // nonModalWindowLivesUntilUnload() unloads the library itself, and then nothing is left to do
    // here.
    if (!m_library.isLoaded())
        return;
    m_libExit();
    // Windows waiting for deferred deletion have their destructors in the module's code, so they
    // must go before the library is unmapped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_library.unload());
}

db::ConnectionHandle tst_Ven111Exports::hostSession(const QList<QPair<QString, QString>> &parameters)
{
    const db::ConnectionHandle handle = m_erp.openSession();
    int n = 0;
    for (const auto &[name, value] : parameters)
        m_erp.connection(handle).execute(
            "insert into kavra.kavra_session (name, n_value, c_value) values (:n, :v, :c)",
            {{"N", QString("*BDE*" + name)}, {"V", ++n}, {"C", value}});
    return handle;
}

QWidget *tst_Ven111Exports::window(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

int tst_Ven111Exports::activeLanguage()
{
    auto *dispatcher =
        ui::Application::instance()->findChild<ui::LanguageDispatcher *>("siLangDispatcher_Main");
    // -1 is no language number, so a missing dispatcher cannot pass for a valid answer.
    return dispatcher ? dispatcher->activeLanguage() : -1;
}

QString tst_Ven111Exports::openReport(unsigned char modal)
{
    // Looks at every turn of the event loop until a modal window is up: the window may let
    // events through while it is being shown, before it counts as modal.
    QString shown;
    // With an interval of 0 the timer fires on each turn of the event loop, including the nested
    // loop of a modal window. This is what lets the probe act while m_report() has not returned.
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&shown] {
        // The first modal window is recorded and closed; the check for an empty name keeps a later
        // one from replacing it.
        if (QWidget *w = QApplication::activeModalWidget(); w && shown.isEmpty()) {
            shown = w->objectName();
            w->close();
        }
    });
    probe.start(0);
    m_report(0, modal);
    probe.stop();
    return shown;
}

void tst_Ven111Exports::loadCreatesGlobals()
{
    // Differs from the format the module sets on loading, so both the change and its return after
    // LibExit can be seen.
    core::formatSettings().shortDateFormat = "yyyy-mm-dd";
    load();
    QVERIFY(ui::Application::instance());
    for (const QString &name : QStringList{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                           "F_PesquisaGlobal5Report", "F_Erro"}) {
        QWidget *w = window(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY(w->isHidden());
    }
    QVERIFY(ui::Application::instance()->findChild<QObject *>("DataModule_Library"));
    db::Database *database = db::Database::findByAlias("Data_Base");
    QVERIFY(database);
    // Loading creates the database object, but the connection has to wait for the handle that
    // DBSync brings.
    QVERIFY(!database->isConnected());
    QCOMPARE(database->param("USER NAME"), "");
    QCOMPARE(activeLanguage(), 1);
    QVERIFY(!ui::Application::instance()->hasOnException());
    QCOMPARE(core::formatSettings().shortDateFormat, "dd/mm/yyyy");
    m_libExit();
    // The host's settings come back when the module is done.
    QCOMPARE(core::formatSettings().shortDateFormat, "yyyy-mm-dd");
    core::formatSettings().shortDateFormat = "dd/mm/yyyy";
}

void tst_Ven111Exports::libExitFreesGlobalsOnce()
{
    load();
    // QPointer turns null when its object is deleted, which makes the deletion visible without
    // touching freed memory.
    QPointer<QWidget> erro = window("F_Erro");
    QPointer<QWidget> pesquisa = window("F_PesquisaGlobal5");
    QVERIFY(erro && pesquisa);
    m_dbSync(0, hostSession(), 0);
    m_libExit();
    QVERIFY(erro.isNull());
    QVERIFY(pesquisa.isNull());
    QVERIFY(!db::Database::findByAlias("Data_Base"));
    QVERIFY(!ui::Application::instance()->findChild<QObject *>("DataModule_Library"));
    m_libExit(); // frees nothing, finalises nothing
    QVERIFY(!db::Database::findByAlias("Data_Base"));
    // After LibExit the module answers with an error, not a crash.
    QVERIFY_THROWS_EXCEPTION(std::exception, m_dbSync(0, hostSession(), 0));
}

// Values 1 to 3 are taken as they are; anything else, including a missing row, falls back to 1.
void tst_Ven111Exports::dbSyncLanguage_data()
{
    QTest::addColumn<QString>("value"); // "-": no LANGUAGE row
    QTest::addColumn<int>("language");
    QTest::newRow("English") << "3" << 3;
    QTest::newRow("Spanish") << "2" << 2;
    QTest::newRow("Portuguese") << "1" << 1;
    QTest::newRow("absent") << "-" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("not a number") << "inglês" << 1;
    QTest::newRow("out of range") << "4" << 1;
    QTest::newRow("zero") << "0" << 1;
}

void tst_Ven111Exports::dbSyncLanguage()
{
    QFETCH(QString, value);
    QFETCH(int, language);
    load();
    QList<QPair<QString, QString>> rows = {{"USER NAME", "TESTE"}};
    // Leaving the row out is a different case from a row with an empty value, so "-" adds nothing.
    if (value != "-")
        rows.append({"LANGUAGE", value});
    m_dbSync(0, hostSession(rows), 0);
    QCOMPARE(activeLanguage(), language);
    QCOMPARE(ui::MessageDialog::language(), language);
}

void tst_Ven111Exports::dbSyncTakesParametersOnce()
{
    load();
    const db::ConnectionHandle host = hostSession(
        {{"SERVER NAME", m_erp.file()}, {"USER NAME", "TESTE"}, {"DEFAULT COMPANY", "7"}, {"LANGUAGE", "3"}});
    db::Connection &connection = m_erp.connection(host);
    // This name lacks the *BDE* prefix, so DBSync must neither take the row nor remove it.
    connection.execute("insert into kavra.kavra_session (name, n_value, c_value) values ('OUTRA', 9, 'x')",
                       {});
    connection.execute("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(5); END;", {});

    m_dbSync(0, host, 0);
    db::Database *database = db::Database::findByAlias("Data_Base");
    // The prefix is gone and the entries follow n_value.
    QCOMPARE(database->params(), QStringList({"SERVER NAME=" + m_erp.file(), "USER NAME=TESTE",
                                              "DEFAULT COMPANY=7", "LANGUAGE=3"}));
    QCOMPARE(database->handle(), host);
    // The rows that were taken are deleted from the session table, and the unmarked one remains.
    QCOMPARE(ErpFixture::rows(connection, "select name from kavra.kavra_session"), "OUTRA");

    // The module's queries run in the host's own session, as the host left it.
    db::Query query;
    query.setDatabaseName("Data_Base");
    query.setSql("select kavra.pkg_kavra.get_empresa E from dual");
    query.open();
    // 5 was set in the host's session, while the DEFAULT COMPANY parameter says 7. Reading 5
    // proves that the query ran in that session and found its package state.
    QCOMPARE(query.fieldByName("E").asInteger(), 5);
}

void tst_Ven111Exports::secondDbSyncEmptiesParameters()
{
    load();
    const db::ConnectionHandle host = hostSession({{"USER NAME", "TESTE"}, {"LANGUAGE", "3"}});
    m_dbSync(0, host, 0);
    QCOMPARE(activeLanguage(), 3);
    // The first call removed the parameter rows, so this one finds none: the list becomes empty
    // and the language returns to 1, although the handle is the same.
    m_dbSync(0, host, 0);
    db::Database *database = db::Database::findByAlias("Data_Base");
    QCOMPARE(database->params(), QStringList());
    QCOMPARE(database->handle(), host);
    QCOMPARE(activeLanguage(), 1);
}

void tst_Ven111Exports::handleOfAnotherSessionRefused()
{
    load();
    const db::ConnectionHandle other = m_erp.openSession("TESTE", "Outra");
    // Stays empty if nothing is thrown, and the comparison below then fails.
    QString message;
    try {
        m_dbSync(0, other, 0);
    } catch (const db::DatabaseError &error) {
        message = error.message();
    }
    QCOMPARE(message, "Database handle owned by a different session");
    QVERIFY(!db::Database::findByAlias("Data_Base")->isConnected());
}

void tst_Ven111Exports::exceptionEventInstalledByDbSync()
{
    load();
    QVERIFY(!ui::Application::instance()->hasOnException());
    m_dbSync(0, hostSession(), 0);
    QVERIFY(ui::Application::instance()->hasOnException());
    QVERIFY(ui::Application::instance()->hasHandleWindow());
    // The error is thrown inside a dispatched call, as from an event handler, so it reaches the
    // application's exception event instead of the test.
    ui::dispatch(this, [] { throw db::DatabaseError(1722, "ORA-01722: invalid number"); });
    const auto records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    // Worded by the server (kavra.pkg_erro.mensagem_erro) through the exception form.
    QCOMPARE(records[0].text, "Número inválido: um valor informado não pôde ser convertido em número.");
    QCOMPARE(records[0].kind, ui::MessageDialog::Error);
}

void tst_Ven111Exports::reportBeforeDbSyncRaises()
{
    load();
    // No handle and no credentials: the server clock cannot be read.
    int code = 0;
    try {
        m_report(0, 1);
    } catch (const db::DatabaseError &error) {
        code = error.code();
    }
    // ORA-01017 is the refusal of a logon for an invalid user name or password. A code of 0 would
    // mean that no error was raised.
    QCOMPARE(code, 1017);
    QVERIFY(!QApplication::activeModalWidget());
}

// The limit is three hours, 10800 seconds, in either direction. The rows lie one minute to each
// side: 10740 passes and 10860 warns.
void tst_Ven111Exports::clockCheck_data()
{
    QTest::addColumn<int>("offset"); // seconds the server runs ahead
    QTest::addColumn<int>("modal");
    QTest::addColumn<bool>("warned");
    QTest::newRow("same clock, modal") << 0 << 1 << false;
    QTest::newRow("2 h 59 min ahead, modal") << 10740 << 1 << false;
    QTest::newRow("2 h 59 min behind, modal") << -10740 << 1 << false;
    QTest::newRow("3 h 01 min ahead, modal") << 10860 << 1 << true;
    QTest::newRow("3 h 01 min behind, modal") << -10860 << 1 << true;
    // The same distance as the row above, but a non-modal call opens without the warning.
    QTest::newRow("3 h 01 min behind, non-modal") << -10860 << 0 << false;
    QTest::newRow("any non-zero byte is modal") << 10860 << 2 << true;
}

void tst_Ven111Exports::clockCheck()
{
    QFETCH(int, offset);
    QFETCH(int, modal);
    QFETCH(bool, warned);
    // Set before the report is opened, because that is when the server's time is compared with the
    // local one.
    m_erp.setClockOffset(offset);
    load();
    m_dbSync(0, hostSession(), 0);

    const QString shownModally = openReport(static_cast<unsigned char>(modal));
    const auto records = ui::MessageDialog::takeRecords();
    QWidget *report = window("F_RComissoesFaturamentoLiquidacao");
    if (warned) {
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].text, "Data/hora do servidor é muito diferente do computador local.");
        QCOMPARE(records[0].kind, ui::MessageDialog::Warning);
        // The warning takes the place of the window: a modal report is not shown at all when the
        // clocks differ too much.
        QCOMPARE(shownModally, "");
    } else {
        QCOMPARE(records.size(), 0);
        QCOMPARE(shownModally, modal ? QString("F_RComissoesFaturamentoLiquidacao") : QString());
    }
    // A modal window is freed after its one use; a non-modal one stays on screen.
    if (modal) {
        QVERIFY(!report);
    } else {
        QVERIFY(report);
        QVERIFY(report->isVisible());
        QVERIFY(!report->isModal());
    }
}

void tst_Ven111Exports::nonModalWindowLivesUntilUnload()
{
    load();
    m_dbSync(0, hostSession(), 0);
    // Two calls must give two separate windows, not bring the first one back.
    m_report(0, 0);
    m_report(0, 0);
    QList<QPointer<QWidget>> reports;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_RComissoesFaturamentoLiquidacao")
            reports << w;
    QCOMPARE(reports.size(), 2);
    reports[0]->close();
    // Closing hides the window without deleting it.
    QVERIFY(reports[0]);
    QVERIFY(reports[0]->isHidden());
    m_libExit();
    // After LibExit both objects still exist; they are deleted when the deferred deletions are
    // processed, which has to come before the unload.
    QVERIFY(reports[0] && reports[1]);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_library.unload());
    QVERIFY(reports[0].isNull());
    QVERIFY(reports[1].isNull());
}

QTEST_MAIN(tst_Ven111Exports)
#include "tst_ven111exports.moc"
