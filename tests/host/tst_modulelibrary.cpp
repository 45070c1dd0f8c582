// SPDX-License-Identifier: MIT
// The host's side of the module contract, end to end through the built shared library.
#include "erpfixture.h"
#include "hostconnection.h"
#include "modulelibrary.h"

#include "core/error.h"
#include "db/database.h"
#include "ui/application.h"
#include "ui/languagedispatcher.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QTest>

class tst_ModuleLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cannotLoad();
    void lacksAnExport();
    void contract_data();
    void contract();
    void destructorEndsTheModule();
    void nothingAfterLibExit();

private:
    static QString errorOf(const std::function<void()> &call);
    host::HostConnection::Settings settings() const;

    ErpFixture m_erp;
};

void tst_ModuleLibrary::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin({"insert into kavra.usuario (username, nome) values ('DEMO', 'Demo')"});
}

QString tst_ModuleLibrary::errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const core::Error &error) {
        return error.message();
    }
    return {};
}

host::HostConnection::Settings tst_ModuleLibrary::settings() const
{
    host::HostConnection::Settings s;
    s.databaseFile = m_erp.file();
    s.user = "demo";
    return s;
}

void tst_ModuleLibrary::cannotLoad()
{
    host::ModuleLibrary module("/nonexistent/libven111.so");
    const QString error = errorOf([&] { module.load(); });
    QVERIFY2(error.startsWith("Não foi possível carregar o módulo VEN111 (/nonexistent/libven111.so): "),
             qPrintable(error));
    QVERIFY(!module.isLoaded());
}

void tst_ModuleLibrary::lacksAnExport()
{
    host::ModuleLibrary module(OTHER_LIBRARY_FILE);
    QCOMPARE(errorOf([&] { module.load(); }),
             "O módulo " OTHER_LIBRARY_FILE " não exporta DBSync: não é o módulo VEN111 ou está incompleto. "
             "Reinstale o ERP, ou confira o arquivo informado em --module.");
    QVERIFY(!module.isLoaded());
}

void tst_ModuleLibrary::contract_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Portuguese") << 1;
    QTest::newRow("English") << 3;
}

void tst_ModuleLibrary::contract()
{
    QFETCH(int, language);
    host::HostConnection connection(settings());
    connection.writeSessionParameters(host::HostConnection::sessionParameters(settings(), language));

    host::ModuleLibrary module(VEN111_MODULE_FILE);
    module.load();
    QVERIFY(module.isLoaded());
    module.dbSync(connection.handle());
    db::Database *database = db::Database::findByAlias("Data_Base");
    QVERIFY(database);
    QCOMPARE(database->handle(), connection.handle());
    QCOMPARE(database->param("LANGUAGE"), QString::number(language));
    QCOMPARE(database->param("USER NAME"), "DEMO");
    auto *dispatcher =
        ui::Application::instance()->findChild<ui::LanguageDispatcher *>("siLangDispatcher_Main");
    QCOMPARE(dispatcher->activeLanguage(), language);

    module.showReport(false);
    QPointer<QWidget> report;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_RComissoesFaturamentoLiquidacao")
            report = w;
    QVERIFY(report && report->isVisible());

    module.libExit();
    module.libExit();
    QVERIFY(!db::Database::findByAlias("Data_Base"));
    QVERIFY(report); // LibExit leaves report windows alone
    module.unload();
    QVERIFY(!module.isLoaded());
    QVERIFY(report.isNull()); // gone with the module, before its code was
    QVERIFY(!ui::Application::instance());
}

void tst_ModuleLibrary::destructorEndsTheModule()
{
    host::HostConnection connection(settings());
    {
        host::ModuleLibrary module(VEN111_MODULE_FILE);
        module.load();
        module.dbSync(connection.handle());
        QVERIFY(db::Database::findByAlias("Data_Base"));
    }
    QVERIFY(!db::Database::findByAlias("Data_Base"));
    QVERIFY(!ui::Application::instance());
}

void tst_ModuleLibrary::nothingAfterLibExit()
{
    host::HostConnection connection(settings());
    host::ModuleLibrary module(VEN111_MODULE_FILE);
    module.load();
    module.libExit();
    QCOMPARE(errorOf([&] { module.showReport(true); }), "O módulo VEN111 não está carregado.");
    QCOMPARE(errorOf([&] { module.dbSync(connection.handle()); }), "O módulo VEN111 não está carregado.");
}

QTEST_MAIN(tst_ModuleLibrary)
#include "tst_modulelibrary.moc"
