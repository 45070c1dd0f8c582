// SPDX-License-Identifier: MIT
// The data module: its components, the parameters it starts with, the controls' texts, and
// how it prepares a session it opens by itself.
#include "U_Datamodule_Library.h"
#include "erpfixture.h"

#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "sqlite/embeddedconnection.h"
#include "sqlite/embeddeddriver.h"
#include "ui/languagedispatcher.h"
#include "ui/localizer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Drives TDataModule_Library on a scratch database in two ways: Database1 opens a connection from
// its own parameters, or it adopts the handle of a session the fixture opened. The tests build
// their own data module, so parameters, alias and control texts start anew, while the database
// m_erp is shared and has to be left as the next test expects it. initTestCase comes first,
// because it installs the driver and adds the companies. The company in force is read back from
// the server through the alias, not from the module's parameters.
class tst_DataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void components();
    void startsWithoutCredentials();
    void controlTextsFromFile();
    void noControlTextsFile();
    void afterConnectSetsCompany_data();
    void afterConnectSetsCompany();
    void afterConnectRolePassword_data();
    void afterConnectRolePassword();
    void adoptedHandleIsNotPrepared();
    void setEmpresa();

private:
    static int currentCompany();
    // Database1 connecting by itself to the fixture, with these extra parameters.
    void connectByItself(TDataModule_Library &data, const QStringList &extra);

    ErpFixture m_erp;
};

void tst_DataModule::initTestCase()
{
    server::EmbeddedDriver::install();
    // Company 1 is the one a session falls back to, and 7 is the one the tests ask for, so a
    // result of 7 can't come from the fallback.
    m_erp.admin({"insert into kavra_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz')",
                 "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (7, 'Filial')"});
}

// Reaches the session by the alias Data_Base, not by a pointer, so a data module must be alive,
// with its Database1 connected under that alias, when this is called.
int tst_DataModule::currentCompany()
{
    db::Query q;
    q.setDatabaseName("Data_Base");
    q.setSql("select kavra.pkg_kavra.get_empresa E from dual");
    q.open();
    return q.fieldByName("E").asInteger();
}

// The fixture's file serves as the server name. setParams replaces the whole list, so what a test
// leaves out of `extra` is really absent. A failure while the connection is prepared leaves open()
// as an exception, which afterConnectRolePassword counts on.
void tst_DataModule::connectByItself(TDataModule_Library &data, const QStringList &extra)
{
    QStringList params = {"SERVER NAME=" + m_erp.file(), "USER NAME=TESTE"};
    data.Database1->setParams(params + extra);
    data.Database1->open();
}

void tst_DataModule::components()
{
    TDataModule_Library data;
    QCOMPARE(data.objectName(), "DataModule_Library");
    QCOMPARE(data.Database1->objectName(), "Database1");
    QCOMPARE(data.Database1->databaseName(), "Data_Base");
    QCOMPARE(data.Database1->driverName(), "ORACLE");
    QCOMPARE(data.Database1->sessionName(), "Default");
    // The alias is found whatever its letter case: set as Data_Base, looked up as data_base.
    QCOMPARE(db::Database::findByAlias("data_base"), data.Database1);
    QCOMPARE(data.siLangDispatcher_Main->objectName(), "siLangDispatcher_Main");
    QCOMPARE(data.siLangDispatcher_Main->langNames(), QStringList({"Portuguese", "Spanish", "English"}));
    QCOMPARE(data.siLangDispatcher_Main->activeLanguage(), 1);
    QCOMPARE(data.cxLocalizer->objectName(), "cxLocalizer");
}

void tst_DataModule::startsWithoutCredentials()
{
    TDataModule_Library data;
    const QStringList params = data.Database1->params();
    // Size, first and last entry together pin the order of the design list as well as its length.
    QCOMPARE(params.size(), 21);
    QCOMPARE(params.first(), "SERVER NAME=");
    QCOMPARE(params.last(), "DEFAULT COMPANY=1");
    QCOMPARE(data.Database1->param("USER NAME"), QString());
    QCOMPARE(data.Database1->param("PASSWORD"), QString());
    QCOMPARE(data.Database1->param("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    QVERIFY(!data.Database1->isConnected());
    // Without the host's parameters there is nobody to connect as.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, data.Database1->open());
}

void tst_DataModule::controlTextsFromFile()
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("traducaodevexpress.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The same key stands in both sections with different values, so the text that comes back
    // tells which section was read.
    ini.write("[English]\ncxSDatePopupToday=Today\n[Portugues]\ncxSDatePopupToday=Hoje\n");
    // Closing writes out what QFile still buffers; without it the loader could find an empty file.
    ini.close();

    TDataModule_Library data;
    data.loadControlTexts(dir.path());
    QVERIFY(data.cxLocalizer->isActive());
    QCOMPARE(data.cxLocalizer->languageIndex(), 1);
    // "Today" is both the fallback argument and the English text, so neither an unread file nor
    // the wrong section could give "Hoje".
    QCOMPARE(ui::Localizer::controlText("cxSDatePopupToday", "Today"), "Hoje");
}

void tst_DataModule::noControlTextsFile()
{
    QTemporaryDir dir;
    TDataModule_Library data;
    data.loadControlTexts(dir.path());
    QVERIFY(!data.cxLocalizer->isActive());
    // controlText is static, so in a full run this also shows that "Hoje" from the test before did
    // not outlive its module.
    QCOMPARE(ui::Localizer::controlText("cxSDatePopupToday", "Today"), "Today");
}

void tst_DataModule::afterConnectSetsCompany_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("company");
    QTest::newRow("given") << QStringList{"DEFAULT COMPANY=7"} << 7;
    // This row and the two below fall back to company 1 without failing the connection: no
    // parameter at all, an empty value, and text that is not a number.
    QTest::newRow("missing") << QStringList{} << 1;
    QTest::newRow("empty") << QStringList{"DEFAULT COMPANY="} << 1;
    QTest::newRow("not a number") << QStringList{"DEFAULT COMPANY=sete"} << 1;
}

void tst_DataModule::afterConnectSetsCompany()
{
    QFETCH(QStringList, extra);
    QFETCH(int, company);
    TDataModule_Library data;
    // The design list says 1; a component given other parameters keeps only those.
    connectByItself(data, extra);
    QCOMPARE(currentCompany(), company);
}

void tst_DataModule::afterConnectRolePassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given"); // empty: no ROLE PASSWORD parameter
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << "s3gr3do"
                                    << "s3gr3do" << true;
    // Only `stored` matters in this row: the test ends once the server has refused to store it.
    QTest::newRow("quote in password: refused when stored") << "a\"b"
                                                            << "a\"b" << false;
    // A stored password never holds a double quote (SET ROLE could not present it).
    QTest::newRow("quote in password") << "s3gr3do"
                                       << "s3gr3do\"" << false;
    // The leading blank and the trailing tab don't count, so " s3gr3do\t" is taken as "s3gr3do".
    QTest::newRow("blanks around the password") << "s3gr3do"
                                                << " s3gr3do\t" << true;
    QTest::newRow("wrong password") << "s3gr3do"
                                    << "outra" << false;
    // An empty `given` leaves the parameter out, and a role with a password then refuses the
    // connection's preparation.
    QTest::newRow("none given, one stored") << "s3gr3do"
                                            << "" << false;
    // With no password stored, whatever is given is accepted.
    QTest::newRow("none stored") << ""
                                 << "qualquer" << true;
    // The quote would end the password early and leave a second statement behind it. It must count
    // as a wrong password, with the table still there afterwards.
    QTest::newRow("statement in password") << "s3gr3do"
                                           << "x\" ; DROP TABLE kavra.usuario; --" << false;
}

// Stores a role password as administrator, then lets Database1 connect with the given one. The
// company at the end tells how far the preparation went: 7 when it ran through, 1 when the role
// step stopped it before the company step.
void tst_DataModule::afterConnectRolePassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(bool, accepted);
    if (stored.contains(QLatin1Char('"'))) {
        // SET ROLE takes the password between double quotes, so no stored password holds one.
        QVERIFY_THROWS_EXCEPTION(
            db::DatabaseError,
            server::EmbeddedConnection::openAdministrator(m_erp.file())->setRolePassword(stored));
        return;
    }
    // Stored before the module connects, since the password is checked while the connection is
    // prepared.
    server::EmbeddedConnection::openAdministrator(m_erp.file())->setRolePassword(stored);

    TDataModule_Library data;
    QStringList extra = {"DEFAULT COMPANY=7"};
    if (!given.isEmpty())
        extra << "ROLE PASSWORD=" + given;
    if (accepted) {
        connectByItself(data, extra);
        QCOMPARE(currentCompany(), 7);
    } else {
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, connectByItself(data, extra));
        // The failed statement ends the preparation; the connection stays and the company is
        // the session's own.
        QVERIFY(data.Database1->isConnected());
        QCOMPARE(currentCompany(), 1);
    }
    // The condition holds for no row, so the count is 0 whatever the table contains; the statement
    // can fail only if the table is gone.
    QCOMPARE(m_erp.rows(*server::EmbeddedConnection::openAdministrator(m_erp.file()),
                        "select count(*) from kavra.usuario where 1 = 0"),
             "0");
    // The database outlives this row, so the password is cleared for the tests after it.
    server::EmbeddedConnection::openAdministrator(m_erp.file())->setRolePassword({});
}

void tst_DataModule::adoptedHandleIsNotPrepared()
{
    const db::ConnectionHandle host = m_erp.openSession();
    // Company 5 differs from the design list's DEFAULT COMPANY=1, so a preparation run on adoption
    // would show as 1.
    m_erp.connection(host).execute("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(5); END;", {});

    TDataModule_Library data;
    data.Database1->setHandle(host);
    // The host's session keeps the company the host gave it: nothing ran on adoption.
    QCOMPARE(currentCompany(), 5);
}

void tst_DataModule::setEmpresa()
{
    const db::ConnectionHandle host = m_erp.openSession();
    TDataModule_Library data;
    data.Database1->setHandle(host);
    data.SetEmpresa(7);
    QCOMPARE(currentCompany(), 7);
    // Asked a second time on the host's own connection: the module works on the very session it
    // adopted, so a change made through it is the host's too.
    QCOMPARE(m_erp.rows(m_erp.connection(host), "select kavra.pkg_kavra.get_empresa from dual"), "7");
}

QTEST_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
