// SPDX-License-Identifier: MIT
// The host's session: opened for a known user, prepared, registered in "Default", and the
// parameters it hands to the module.
#include "erpfixture.h"
#include "hostconnection.h"

#include "core/error.h"
#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "postgres/pgdatabase.h"

#include <QTest>

class tst_HostConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingDatabase();
    void unknownUser();
    void preparedAndRegistered();
    void rolePassword_data();
    void rolePassword();
    void asksForTheLoginPassword();
    void sessionParameters_data();
    void sessionParameters();
    void writesMarkerRows();

private:
    host::HostConnection::Settings settings(const QString &user = "demo") const;
    QString errorOf(const host::HostConnection::Settings &s) const;

    ErpFixture m_erp;
};

void tst_HostConnection::initTestCase()
{
    m_erp.admin({"insert into kavra.usuario (username, nome) values ('DEMO', 'Demo')"});
    m_erp.server().addLogin("DEMO");
}

host::HostConnection::Settings tst_HostConnection::settings(const QString &user) const
{
    host::HostConnection::Settings s;
    s.databaseFile = m_erp.file();
    s.user = user;
    return s;
}

QString tst_HostConnection::errorOf(const host::HostConnection::Settings &s) const
{
    try {
        host::HostConnection connection(s);
    } catch (const core::Error &error) {
        return error.message();
    }
    return {};
}

void tst_HostConnection::missingDatabase()
{
    host::HostConnection::Settings s = settings();
    if (ServerFixture::onPostgres()) {
        // The server says so.
        s.databaseFile = server::postgres::uriWithDatabase(m_erp.file(), "nao_existe");
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, host::HostConnection{s});
        return;
    }
    s.databaseFile = m_erp.file() + ".nao";
    QCOMPARE(errorOf(s), "Banco de dados não encontrado: " + s.databaseFile + ". Crie um com: erpdb init " +
                             s.databaseFile + " --demo");
}

void tst_HostConnection::unknownUser()
{
    if (ServerFixture::onPostgres()) {
        // A user with a login the ERP does not know (logins are the cluster's).
        m_erp.server().addLogin("FULANO");
    }
    QCOMPARE(errorOf(settings("fulano")), "Usuário FULANO não cadastrado em " + m_erp.file() +
                                              ". Cadastre-o com: erpdb user " + m_erp.file() + " FULANO");
}

void tst_HostConnection::preparedAndRegistered()
{
    db::ConnectionHandle handle = nullptr;
    {
        host::HostConnection::Settings s = settings();
        s.company = 3;
        host::HostConnection connection(s);
        handle = connection.handle();
        QCOMPARE(db::Session::defaultSession().connectionFor(handle).get(), &connection.connection());
        QCOMPARE(
            ErpFixture::rows(connection.connection(), "select user, kavra.pkg_kavra.get_empresa from dual"),
            "DEMO|3");
    }
    QString message;
    try {
        db::Session::defaultSession().connectionFor(handle);
    } catch (const db::DatabaseError &error) {
        message = error.message();
    }
    QCOMPARE(message, "Invalid database handle");
}

void tst_HostConnection::rolePassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << "pw-certa"
                           << "pw-certa" << true;
    QTest::newRow("wrong") << "pw-certa"
                           << "pw-errada" << false;
    QTest::newRow("none given") << "pw-certa"
                                << "" << false;
    QTest::newRow("none stored") << ""
                                 << "qualquer" << true;
}

void tst_HostConnection::rolePassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(bool, accepted);
    m_erp.server().setRolePassword(stored);
    host::HostConnection::Settings s = settings();
    s.rolePassword = given;
    const QString error = errorOf(s);
    m_erp.server().setRolePassword({});
    QCOMPARE(error.isEmpty(), accepted);
    if (!accepted) {
        QVERIFY2(error.startsWith("O servidor recusou o papel KAVRA_USER"), qPrintable(error));
        // The password never appears in what the user reads.
        QVERIFY(given.isEmpty() || !error.contains(given));
    }
}

void tst_HostConnection::asksForTheLoginPassword()
{
    if (!ServerFixture::onPostgres())
        QSKIP("A database file has no logins to refuse.");
    // The test cluster asks the members of password_login for their password.
    m_erp.admin({"insert into kavra.usuario (username, nome) values ('SENHADA', 'Senhada')"});
    m_erp.server().addLogin("SENHADA");
    // What the server's administrator does for a login (outside the ERP's front).
    auto admin = db::postgres::PgConnection::open(m_erp.file());
    admin->executeUnprepared(R"(ALTER ROLE "SENHADA" PASSWORD 'segredo-do-login')");
    admin->executeUnprepared(R"(GRANT password_login TO "SENHADA")");
    QStringList asked;
    host::HostConnection::Settings s = settings("senhada");
    s.askPassword = [&](const QString &user, const QString &refusal) {
        asked << user + ": " + refusal.left(9);
        return asked.size() == 1 ? QStringLiteral("errada") : QStringLiteral("segredo-do-login");
    };
    host::HostConnection connection(s);
    QCOMPARE(asked, QStringList({"SENHADA: ORA-01017", "SENHADA: ORA-01017"}));
    QCOMPARE(ErpFixture::rows(connection.connection(), "select user from dual"), "SENHADA");

    // Without anyone to ask, the refusal is the answer.
    s.askPassword = {};
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, host::HostConnection{s});
}

void tst_HostConnection::sessionParameters_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("without role password")
        << "" << QStringList{"LANGUAGE=3", "DEFAULT COMPANY=4", "SERVER NAME=erp.db", "USER NAME=DEMO"};
    QTest::newRow("with role password")
        << "s"
        << QStringList{"LANGUAGE=3", "DEFAULT COMPANY=4", "SERVER NAME=erp.db", "USER NAME=DEMO",
                       "ROLE PASSWORD=s"};
}

void tst_HostConnection::sessionParameters()
{
    QFETCH(QString, password);
    QFETCH(QStringList, lines);
    host::HostConnection::Settings s;
    s.databaseFile = "erp.db";
    s.user = " demo ";
    s.company = 4;
    s.rolePassword = password;
    QStringList got;
    for (const auto &[name, value] : host::HostConnection::sessionParameters(s, 3))
        got << name + "=" + value;
    QCOMPARE(got, lines);
}

void tst_HostConnection::writesMarkerRows()
{
    host::HostConnection connection(settings());
    connection.writeSessionParameters({{"LANGUAGE", "2"}, {"USER NAME", "DEMO"}, {"PASSWORD", ""}});
    QCOMPARE(ErpFixture::rows(connection.connection(),
                              "select name, n_value, c_value from kavra.kavra_session order by n_value"),
             "*BDE*LANGUAGE|1|2;*BDE*USER NAME|2|DEMO;*BDE*PASSWORD|3|NULL");
}

QTEST_MAIN(tst_HostConnection)
#include "tst_hostconnection.moc"
