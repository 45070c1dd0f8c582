// SPDX-License-Identifier: MIT
// Users that erpdb makes, on both backends: they run the report as the demo's users do, a
// change that names what does not exist saves nothing, and an update changes only what it
// is given. On PostgreSQL also: sessions only for users the ERP knows, a refused login that
// says whose it was, init that keeps away from another application's tables and analyses
// only the ERP's own.
#include "serverfixture.h"
#include "ven111filterstatements.h"
#include "ven111statements.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "pgtestcluster.h"
#include "postgres/pgdatabase.h"
#include "sqlite/embeddeddemo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

const QDate today(2026, 12, 15);

struct Result
{
    int exitCode;
    QString out;
    QString err;
};

Result erpdb(const QStringList &args, const QByteArray &input = {},
             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ERPDB_PATH), args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        qFatal("erpdb did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class tst_ErpdbUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void madeUserSeesWhatTheDemoUserSees_data();
    void madeUserSeesWhatTheDemoUserSees();
    void agentWhoLogsIn();
    void refusedChangeSavesNothing_data();
    void refusedChangeSavesNothing();
    void updateChangesOnlyWhatIsGiven();
    void sessionsOnlyForUsersTheErpKnows();
    void refusedLoginSaysWhose();
    void initKeepsAwayFromOtherTables();
    void initAnalysesOnlyTheErpTables();

private:
    // The report's rows for `user` on company `company`, teams `teams` (their codes), period
    // of the month before `today`: detail, summary, the companies the user may pick and the
    // agents the user may pick on those teams.
    QString report(const QString &user, int company, const QStringList &teams) const;
    // What erpdb user shows of `user`; empty for a user the database has not (whom erpdb user
    // would make).
    QString describe(const QString &user) const
    {
        if (m_erp.admin()
                ->execute(QStringLiteral("select 1 from kavra.usuario where username = upper(:u)"),
                          {{QStringLiteral("U"), user}})
                .rows.isEmpty())
            return {};
        return erpdb({"user", m_erp.database(), user}).out;
    }

    ServerFixture m_erp;
};

void tst_ErpdbUsers::initTestCase()
{
    const server::DemoOptions options{1, 11, today};
    if (ServerFixture::onPostgres())
        server::postgres::loadDemoData(*db::postgres::PgConnection::open(m_erp.database()), options);
    else
        server::loadDemoData(m_erp.adminEmbedded()->sqliteHandle(), options);
}

QString tst_ErpdbUsers::report(const QString &user, int company, const QStringList &teams) const
{
    auto session = m_erp.connect(user);
    for (const QString &team : teams)
        session->execute(QStringLiteral("insert into kavra.clausula_in (chave, caracter) values (10, :c)"),
                         {{QStringLiteral("C"), team}});
    const db::ParamValues params{{QStringLiteral("CODIGO_EMPRESA"), company},
                                 {QStringLiteral("CODIGO_REPRESENTANTE"), 0},
                                 {QStringLiteral("DATA_INICIAL"), today.addMonths(-1).startOfDay()},
                                 {QStringLiteral("DATA_FINAL"), today.startOfDay()},
                                 {QStringLiteral("FILTRAR_EQUIPE"), teams.isEmpty() ? 0 : 1}};
    const QString detail = rowsText(session->execute(ven111::qRelatorioSql().join(u'\n'), params));
    const QString summary = rowsText(session->execute(ven111::qResumoSql().join(u'\n'), params));
    const QString agents = rowsText(
        session->execute(ven111::agentesLookupSql(!teams.isEmpty()) + QStringLiteral(" ORDER BY 1"), {}));
    return detail + u"\n-- summary\n" + summary + u"\n-- agents\n" + agents;
}

void tst_ErpdbUsers::madeUserSeesWhatTheDemoUserSees_data()
{
    QTest::addColumn<QString>("demoUser");
    QTest::addColumn<QStringList>("options"); // of erpdb user for the new one
    QTest::addColumn<int>("company");
    QTest::addColumn<QStringList>("teams");
    QTest::newRow("DEMO's team 9") << "DEMO" << QStringList{"--company", "1", "--team", "501:1"} << 1
                                   << QStringList{"9"};
    QTest::newRow("DEMO's teams 9 and 10, visibility by default")
        << "DEMO" << QStringList{"--company", "1", "--team", "501", "--team", "502"} << 1
        << QStringList{"9", "10"};
    QTest::newRow("GERENTE's team 50, all teams listed")
        << "GERENTE" << QStringList{"--company", "3", "--team", "507:1"} << 3 << QStringList{};
}

void tst_ErpdbUsers::madeUserSeesWhatTheDemoUserSees()
{
    QFETCH(QString, demoUser);
    QFETCH(QStringList, options);
    QFETCH(int, company);
    QFETCH(QStringList, teams);
    static int made = 0;
    const QString user = QStringLiteral("NOVO_%1").arg(++made);
    const Result saved =
        erpdb(QStringList{"user", m_erp.database(), user, "--name", "Novo Usuário"} + options);
    QCOMPARE(saved.err, QString());
    QCOMPARE(saved.exitCode, 0);

    const QString expected = report(demoUser, company, teams);
    QVERIFY2(!expected.startsWith(u"\n--"), "the demo user sees no rows: the row shows nothing");
    QCOMPARE(report(user, company, teams), expected);

    // The company the report offers is the one given.
    auto session = m_erp.connect(user);
    QCOMPARE(rowsText(session->execute(ven111::qEmpresaSql().join(u'\n'), {})).section(u'|', 0, 0),
             QString::number(company));
}

// An agent who logs in sees the orders of his own agent code on his team.
void tst_ErpdbUsers::agentWhoLogsIn()
{
    // Agent 105 is VENDEDOR's; he leaves the company, and CARLOS takes the agent over.
    QCOMPARE(
        erpdb({"user", m_erp.database(), "carlos", "--agent", "105", "--company", "1", "--team", "502:0"})
            .err,
        QStringLiteral("erpdb: nothing saved: agent 105 is already the employee VENDEDOR.\n"));
    QCOMPARE(erpdb({"user", m_erp.database(), "vendedor", "--remove-agent"}).exitCode, 0);
    const Result made =
        erpdb({"user", m_erp.database(), "carlos", "--agent", "105", "--company", "1", "--team", "502:0"});
    QCOMPARE(made.err, QString());
    QVERIFY2(made.out.contains("agent 105\t"), qPrintable(made.out));

    auto session = m_erp.connect(QStringLiteral("CARLOS"));
    const db::ParamValues params{{QStringLiteral("CODIGO_EMPRESA"), 1},
                                 {QStringLiteral("CODIGO_REPRESENTANTE"), 0},
                                 {QStringLiteral("DATA_INICIAL"), today.addMonths(-3).startOfDay()},
                                 {QStringLiteral("DATA_FINAL"), today.startOfDay()},
                                 {QStringLiteral("FILTRAR_EQUIPE"), 0}};
    const db::ResultSet rows = session->execute(ven111::qRelatorioSql().join(u'\n'), params);
    QVERIFY(!rows.rows.isEmpty());
    for (const auto &row : rows.rows)
        QCOMPARE(row.value(3).toDouble(), 105.0); // CODIGO_REPRESENTANTE
    // Agent 105's orders, all of them, on team 502 of company 1, as the database holds them.
    const db::ResultSet all = m_erp.admin()->execute(
        QStringLiteral("select count(distinct pd.sequencial_pedido) from kavra_ven.pedido pd "
                       "where pd.codigo_representante = 105 and pd.id_equipe_venda = 502 and "
                       "pd.codigo_empresa = 1 and pd.data_faturamento between :a and :b"),
        {{QStringLiteral("A"), today.addMonths(-3).startOfDay()}, {QStringLiteral("B"), today.startOfDay()}});
    QVERIFY(all.rows.value(0).value(0).toDouble() > 0);
    QCOMPARE(erpdb({"user", m_erp.database(), "carlos", "--remove-agent"}).exitCode, 0);
    QCOMPARE(erpdb({"user", m_erp.database(), "vendedor", "--agent", "105"}).exitCode, 0);
}

void tst_ErpdbUsers::refusedChangeSavesNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("a team and a company that do not exist")
        << "RECUSADO" << QStringList{"--team", "99999:1", "--company", "77"}
        << QStringList{"company 77 does not exist", "sales team 99999 does not exist"};
    QTest::newRow("a visibility that does not exist")
        << "RECUSADO" << QStringList{"--company", "1", "--team", "501:7"}
        << QStringList{"team 501: visibility 7 does not exist"};
    QTest::newRow("an agent that does not exist")
        << "RECUSADO" << QStringList{"--company", "1", "--agent", "999"}
        << QStringList{"agent 999 does not exist"};
    QTest::newRow("a good team beside a bad one, on a user that exists")
        << "GERENTE" << QStringList{"--name", "Outro Nome", "--team", "501", "--team", "88888"}
        << QStringList{"sales team 88888 does not exist"};
    QTest::newRow("removing a team the user has not")
        << "GERENTE" << QStringList{"--company", "2", "--remove-team", "501"}
        << QStringList{"GERENTE has no team 501 to remove"};
    QTest::newRow("an empty name") << "GERENTE" << QStringList{"--name", " "}
                                   << QStringList{"the full name is empty"};
}

void tst_ErpdbUsers::refusedChangeSavesNothing()
{
    QFETCH(QString, user);
    QFETCH(QStringList, options);
    QFETCH(QStringList, messages);
    const QString before = describe(user);
    const auto hasLogin = [&] {
        return ServerFixture::onPostgres() &&
               !db::postgres::PgConnection::open(m_erp.database())
                    ->execute(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {user})
                    .rows.isEmpty();
    };
    const bool hadLogin = hasLogin();
    const Result r = erpdb(QStringList{"user", m_erp.database(), user} + options);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith("erpdb: nothing saved: "), qPrintable(r.err));
    for (const QString &message : messages)
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(describe(user), before);
    QVERIFY2(hasLogin() == hadLogin, "a refused new user left a login role");
}

void tst_ErpdbUsers::updateChangesOnlyWhatIsGiven()
{
    const QString db = m_erp.database();
    QCOMPARE(erpdb({"user", db, "helena", "--name", "Helena Duarte", "--company", "1", "--team", "501:0"})
                 .exitCode,
             0);
    // Neither the name nor a team's visibility changes when an update does not give it.
    QCOMPARE(erpdb({"user", db, "helena", "--company", "2", "--team", "501", "--team", "505"}).exitCode, 0);
    QCOMPARE(
        describe(QStringLiteral("helena")),
        QStringLiteral("HELENA\tHelena Duarte\n"
                       "  company 1\tComércio de Alimentos Serra Azul Ltda\n"
                       "  company 2\tIrmãos Baptista Indústria e Comércio S.A.\n"
                       "  team 501\tcode 9, Varejo Interior (company 1)\town orders only\n"
                       "  team 505\tcode 30, Distribuidores Minas (company 2)\tthe whole team's orders\n"));
    QCOMPARE(
        m_erp.admin()
            ->execute(QStringLiteral("select nome from kavra_rh.funcionario where username = 'HELENA'"), {})
            .rows.value(0)
            .value(0)
            .toString(),
        QStringLiteral("Helena Duarte"));
    QCOMPARE(erpdb({"user", db, "helena", "--remove-team", "505", "--remove-company", "2", "--team", "501:1"})
                 .exitCode,
             0);
    QCOMPARE(describe(QStringLiteral("helena")),
             QStringLiteral("HELENA\tHelena Duarte\n"
                            "  company 1\tComércio de Alimentos Serra Azul Ltda\n"
                            "  team 501\tcode 9, Varejo Interior (company 1)\tthe whole team's orders\n"));
    const Result listed = erpdb({"users", db});
    QVERIFY2(listed.out.contains(describe(QStringLiteral("helena"))), qPrintable(listed.out));
    QVERIFY2(listed.out.startsWith("ASILVA\t"), qPrintable(listed.out));
    // A new user given nothing is made (as the host advises for an unknown user), with the
    // employee record the report needs and nothing else yet.
    const Result bare = erpdb({"user", db, "ninguem"});
    QCOMPARE(bare.exitCode, 0);
    QCOMPARE(bare.out, QStringLiteral("User NINGUEM saved.\nNINGUEM\tNINGUEM\n"));
}

void tst_ErpdbUsers::sessionsOnlyForUsersTheErpKnows()
{
    if (!ServerFixture::onPostgres())
        QSKIP("a database file makes no logins: a session of any name is only a name there");
    const Result r = erpdb({"sql", m_erp.database(), "--user", "demo_typo"}, "select 1 from dual;\n");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("DEMO_TYPO is no user of the ERP") &&
                 r.err.contains("erpdb user DATABASE DEMO_TYPO"),
             qPrintable(r.err));
    const auto role = db::postgres::PgConnection::open(m_erp.database())
                          ->execute(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'DEMO_TYPO'"), {});
    QVERIFY2(role.rows.isEmpty(), "a stray login role was made");
    const Result known = erpdb({"sql", m_erp.database(), "--user", "gerente"}, "select user u from dual;\n");
    QCOMPARE(known.out, QStringLiteral("U\nGERENTE\n"));
}

void tst_ErpdbUsers::refusedLoginSaysWhose()
{
    if (!ServerFixture::onPostgres())
        QSKIP("a database file has no logins");
    QCOMPARE(erpdb({"user", m_erp.database(), "com_senha", "--company", "1"}).exitCode, 0);
    auto admin = db::postgres::PgConnection::open(m_erp.database());
    admin->execute(QStringLiteral("ALTER ROLE \"COM_SENHA\" PASSWORD 'Senha-Certa-9'"));
    admin->execute(QStringLiteral("GRANT password_login TO \"COM_SENHA\""));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/nonexistent/pgpass"));
    const Result r = erpdb({"sql", m_erp.database(), "--user", "com_senha"}, "select 1 from dual;\n", env);
    QCOMPARE(r.exitCode, 1);
    for (const char *part :
         {"ORA-01017", "refused the login \"COM_SENHA\"", "PGPASSWORD (not set)", "/nonexistent/pgpass"})
        QVERIFY2(r.err.contains(QLatin1String(part)), qPrintable(r.err));
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("Senha-Errada"));
    const Result wrong =
        erpdb({"sql", m_erp.database(), "--user", "com_senha"}, "select 1 from dual;\n", env);
    QVERIFY2(wrong.err.contains("PGPASSWORD (set, and refused)"), qPrintable(wrong.err));
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("Senha-Certa-9"));
    QCOMPARE(erpdb({"sql", m_erp.database(), "--user", "com_senha"}, "select user u from dual;\n", env).out,
             QStringLiteral("U\nCOM_SENHA\n"));
}

// An existing database holding another application's tables is left alone unless --force;
// an empty one gets the ERP.
void tst_ErpdbUsers::initKeepsAwayFromOtherTables()
{
    if (!ServerFixture::onPostgres())
        QSKIP("erpdb init never writes over an existing file (tst_erpdb)");
    const QString other = pgtest::createDatabase(QStringLiteral("outra_app"));
    const QString empty = pgtest::createDatabase(QStringLiteral("vazia"));
    db::postgres::PgConnection::open(other)->executeScript(QStringLiteral(
        "CREATE TABLE public.clientes (id int); CREATE SCHEMA contas; CREATE TABLE contas.saldo (n int)"));
    const Result refused = erpdb({"init", other});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("already holds 2 table(s) of another application (contas.saldo, "
                                  "public.clientes)") &&
                 refused.err.contains("--force"),
             qPrintable(refused.err));
    QVERIFY(db::postgres::PgConnection::open(other)
                ->execute(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'ora'"), {})
                .rows.isEmpty());
    QCOMPARE(erpdb({"init", empty}).exitCode, 0);
    QCOMPARE(erpdb({"init", other, "--force"}).exitCode, 0);
    // An ERP database is refused as before, with or without --force.
    QVERIFY2(erpdb({"init", empty, "--force"}).err.contains("already holds an ERP schema"), "");
    for (const QString &uri : {other, empty})
        server::postgres::dropDatabase(uri);
}

// A DBA who is no superuser (CREATEDB CREATEROLE) loads the demo without a warning for each
// system table, and the ERP's tables are analysed.
void tst_ErpdbUsers::initAnalysesOnlyTheErpTables()
{
    if (!ServerFixture::onPostgres())
        QSKIP("SQLite has no statistics to gather here");
    const QString role = QStringLiteral("dba_%1").arg(QCoreApplication::applicationPid());
    auto admin = db::postgres::PgConnection::open(pgtest::adminUri());
    admin->executeUnprepared(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE").arg(role));
    const QString uri = pgtest::withUser(pgtest::withDatabase(pgtest::adminUri(), role + u"_erp"), role);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ven111.postgres.notice.debug=true"));
    const Result r =
        erpdb({"init", uri, "--demo", "--scale", "1", "--today", today.toString(Qt::ISODate)}, {}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(!r.err.contains("only superuser"), qPrintable(r.err.left(2000)));
    const auto analysed = db::postgres::PgConnection::open(uri)->execute(
        QStringLiteral("SELECT count(*) FROM pg_stat_user_tables WHERE schemaname LIKE 'KAVRA%' AND "
                       "last_analyze IS NULL"),
        {});
    QCOMPARE(analysed.rows.value(0).value(0).toInt(), 0);
    server::postgres::dropDatabase(pgtest::withDatabase(pgtest::adminUri(), role + u"_erp"));
    admin->executeUnprepared(QStringLiteral("DROP ROLE %1").arg(role));
}

QTEST_GUILESS_MAIN(tst_ErpdbUsers)
#include "tst_erpdbusers.moc"
