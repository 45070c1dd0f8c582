// SPDX-License-Identifier: MIT
// The host's session: opened for a known user, prepared, registered in "Default", and the
// parameters it hands to the module.
#include "erpfixture.h"
#include "hostconnection.h"

#include "core/error.h"
#include "db/databaseerror.h"
#include "db/driver.h"
#include "db/postgres/pgconnection.h"
#include "postgres/pgdatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_HostConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void driverForDatabase_data();
    void driverForDatabase();
    void missingDatabase();
    void unusableDatabase_data();
    void unusableDatabase();
    void unknownUser();
    void preparedAndRegistered();
    void rolePassword_data();
    void rolePassword();
    void asksForTheLoginPassword();
    void sessionParameters_data();
    void sessionParameters();
    void rolePasswordStaysOffTheServer();
    void writesMarkerRows();
    void newSessionAfterTheServerEndsOne();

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

// The host asks platform/db which registered driver opens --db: the embedded server a file,
// PostgreSQL a libpq URI (a server of its own), nothing else.
void tst_HostConnection::driverForDatabase_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("driver"); // empty: none
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << "/srv/erp/erp.db"
                          << "EMBEDDED" << false;
    QTest::newRow("relative file") << "erp.db"
                                   << "EMBEDDED" << false;
    QTest::newRow("postgresql URI") << "postgresql://@/erp?host=/run/postgresql"
                                    << "POSTGRES" << true;
    QTest::newRow("postgres URI") << "POSTGRES://db.example/erp"
                                  << "POSTGRES" << true;
    QTest::newRow("another scheme") << "mysql://db.example/erp"
                                    << "" << false;
    QTest::newRow("nothing") << "  "
                             << "" << false;
}

void tst_HostConnection::driverForDatabase()
{
    QFETCH(QString, database);
    QFETCH(QString, driver);
    QFETCH(bool, server);
    const std::shared_ptr<db::Driver> found = db::DriverRegistry::forServer(database);
    QCOMPARE(found ? found->name() : QString(), driver);
    QCOMPARE(found && found->reachesServer(), server);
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
        QVERIFY2(errorOf(s).startsWith("O banco de dados de " + s.databaseFile + " não existe no servidor"),
                 qPrintable(errorOf(s)));
        QVERIFY2(errorOf(s).endsWith("(ORA-12154)"), qPrintable(errorOf(s)));
        return;
    }
    s.databaseFile = m_erp.file() + ".nao";
    QCOMPARE(errorOf(s), "Banco de dados não encontrado: " + s.databaseFile + ". Crie um com: erpdb init " +
                             s.databaseFile + " --demo");
}

// The server's reasons, told in the user's language with what to do.
void tst_HostConnection::unusableDatabase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // %1: the file
    QTest::newRow("an empty file")
        << QByteArray()
        << "O arquivo %1 está incompleto: foi cortado (por uma cópia interrompida ou um "
           "disco cheio, por exemplo). Restaure a última cópia de segurança: com os "
           "programas que usam o banco fechados, copie-a sobre %1 e apague %1-wal e "
           "%1-shm. (ORA-27047)";
    QTest::newRow("a text file")
        << QByteArray("empresa;nome\n1;Um\n").repeated(10)
        << "O arquivo %1 não é um banco de dados do ERP. Confira o nome informado em --db, "
           "ou crie um banco com: erpdb init %1 --demo (ORA-27048)";
}

void tst_HostConnection::unusableDatabase()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    host::HostConnection::Settings s = settings();
    s.databaseFile = dir.filePath("erp.db");
    QFile file(s.databaseFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(errorOf(s), message.arg(s.databaseFile));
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
    QTest::addColumn<QString>("refusal"); // how the message begins; empty: accepted
    const QString refused = QStringLiteral("O servidor recusou o papel KAVRA_USER");
    QTest::newRow("right") << "pw-certa"
                           << "pw-certa" << QString();
    QTest::newRow("wrong") << "pw-certa"
                           << "pw-errada" << refused;
    QTest::newRow("none given") << "pw-certa"
                                << "" << refused;
    QTest::newRow("none stored") << ""
                                 << "qualquer" << QString();
    // Taken as erpdb role-password takes it.
    QTest::newRow("blanks around the given one") << "pw certa"
                                                 << " pw certa\t" << QString();
    QTest::newRow("blanks around the stored one") << " pw certa "
                                                  << "pw certa" << QString();
    QTest::newRow("single quote, hash and accents") << "o'ç#ã$"
                                                    << "o'ç#ã$" << QString();
    QTest::newRow("a double quote, which no stored password holds")
        << "pw-certa"
        << "pw\"certa" << QStringLiteral("A senha do papel KAVRA_USER não pode conter aspas duplas");
}

void tst_HostConnection::rolePassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(QString, refusal);
    m_erp.server().setRolePassword(stored);
    host::HostConnection::Settings s = settings();
    s.rolePassword = given;
    const QString error = errorOf(s);
    m_erp.server().setRolePassword({});
    QCOMPARE(error.isEmpty(), refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QVERIFY2(error.startsWith(refusal), qPrintable(error));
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
    // The first question comes plainly; a refusal only after a password was refused.
    QCOMPARE(asked, QStringList({"SENHADA: ", "SENHADA: ORA-01017"}));
    QCOMPARE(ErpFixture::rows(connection.connection(), "select user from dual"), "SENHADA");

    // Without anyone to ask, the refusal is the answer.
    s.askPassword = {};
    QVERIFY2(
        errorOf(s).startsWith("O servidor de " + s.databaseFile + " recusou a entrada do usuário SENHADA"),
        qPrintable(errorOf(s)));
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

// On PostgreSQL the parameter rows are a statement's values, which the server may log.
void tst_HostConnection::rolePasswordStaysOffTheServer()
{
    host::HostConnection::Settings s;
    s.databaseFile = "postgresql://@/erp?host=/var/run/postgresql";
    s.user = "demo";
    s.company = 4;
    s.rolePassword = "s";
    QStringList names;
    for (const auto &[name, value] : host::HostConnection::sessionParameters(s, 3))
        names << name;
    QCOMPARE(names, QStringList({"LANGUAGE", "DEFAULT COMPANY", "SERVER NAME", "USER NAME"}));
}

void tst_HostConnection::writesMarkerRows()
{
    host::HostConnection connection(settings());
    connection.writeSessionParameters({{"LANGUAGE", "2"}, {"USER NAME", "DEMO"}, {"PASSWORD", ""}});
    QCOMPARE(ErpFixture::rows(connection.connection(),
                              "select name, n_value, c_value from kavra.kavra_session order by n_value"),
             "*BDE*LANGUAGE|1|2;*BDE*USER NAME|2|DEMO;*BDE*PASSWORD|3|NULL");
}

// A restart of the server ends every session: the window's next action opens a new one for
// the same user, with its role, national settings and the company chosen last, and says so
// once; a statement that meets the ended session is not sent again.
void tst_HostConnection::newSessionAfterTheServerEndsOne()
{
    if (!ServerFixture::onPostgres())
        QSKIP("A database file's session never ends under the host.");
    host::HostConnection::Settings s = settings();
    s.company = 3;
    s.reconnect = true;
    host::HostConnection connection(s);
    connection.setIdleBeforeCheck(std::chrono::milliseconds(0));
    QStringList told;
    connection.setOnReconnected([&told](const QString &message) { told << message; });
    db::Connection &c = connection.connection();
    ErpFixture::rows(c, "BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(2); END;");
    const QString teams = ErpFixture::rows(c, "select count(*) from kavra_ven.equipe_venda");

    // What a restart does to the sessions: the server ends them.
    auto admin = db::postgres::PgConnection::open(m_erp.file());
    const auto endSessions = [&] {
        admin->executeUnprepared(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                "where usename = 'DEMO' and datname = current_database()"));
    };
    endSessions();
    connection.checkBeforeAction();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains("foi restabelecida") && told.first().contains("usuário DEMO"),
             qPrintable(told.first()));
    QCOMPARE(ErpFixture::rows(c, "select user, kavra.pkg_kavra.get_empresa from dual"), "DEMO|2");
    // The role again: the ERP's tables read as before.
    QCOMPARE(ErpFixture::rows(c, "select count(*) from kavra_ven.equipe_venda"), teams);
    QCOMPARE(connection.reconnections(), 1);

    // Met by a statement: it fails with what to do, and the next one runs.
    endSessions();
    QString error;
    try {
        c.execute(QStringLiteral("select count(*) from kavra_ven.equipe_venda"), {});
    } catch (const core::Error &e) {
        error = e.message();
    }
    QVERIFY2(error.endsWith("Repita a operação."), qPrintable(error));
    QCOMPARE(ErpFixture::rows(c, "select user, kavra.pkg_kavra.get_empresa from dual"), "DEMO|2");
    QCOMPARE(told.size(), 1);
    QCOMPARE(connection.reconnections(), 2);
}

QTEST_MAIN(tst_HostConnection)
#include "tst_hostconnection.moc"
