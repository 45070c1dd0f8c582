// SPDX-License-Identifier: MIT
// Many users on one PostgreSQL database at once: eight sessions, each as its own login role
// with its own sales teams and its own team filter, run the commission report together while
// a writer of the ERP's records receipts. Each must get exactly what it gets alone, and none may see
// another's private rows (the team filter of the IN-clause table, the session table).
#include "pgtestcluster.h"
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "postgres/pgdatabase.h"
#include "postgres/postgresconnection.h"
#include "ven111statements.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <future>
#include <thread>

using server::postgres::PostgresConnection;

namespace {

// The demo's data ends on this day; the report covers its three months.
const QDate today(2026, 12, 15);

struct User
{
    QString name;
    QStringList erpdbOptions; // companies and teams, as erpdb user takes them
    double company;
    QStringList teamFilter; // team codes written to the IN-clause table; none: no filter
};

// Eight users who each see something else: other companies, other teams, whole teams or only
// their own orders, with and without a filter on the report's teams.
const QList<User> users = {
    {"MU_VAREJO", {"--company", "1", "--team", "501:1"}, 1, {}},
    {"MU_CAPITAL", {"--company", "1", "--team", "502:1"}, 1, {}},
    {"MU_ATACADO", {"--company", "1", "--team", "503:1", "--team", "504:1"}, 1, {}},
    {"MU_FILTRO_A",
     {"--company", "1", "--team", "501:1", "--team", "502:1", "--team", "503:1", "--team", "504:1"},
     1,
     {"9", "110"}},
    {"MU_FILTRO_B",
     {"--company", "1", "--team", "501:1", "--team", "502:1", "--team", "503:1", "--team", "504:1"},
     1,
     {"10", "20"}},
    {"MU_SUL", {"--company", "2", "--team", "505:1", "--team", "506:1"}, 2, {}},
    {"MU_OESTE", {"--company", "3", "--team", "507:1", "--team", "508:1"}, 3, {"50"}},
    // The demo's agent, who sees only the orders of his own.
    {"VENDEDOR", {}, 1, {}},
};

QString runWithInput(const QString &program, const QStringList &args, const QString &input)
{
    QProcess process;
    process.start(program, args);
    process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        throw std::runtime_error(QString(program + u' ' + args.join(u' ') + u": " +
                                         QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString run(const QString &program, const QStringList &args)
{
    return runWithInput(program, args, QString());
}

std::unique_ptr<PostgresConnection> openSession(const QString &uri, const QString &user, double company)
{
    auto session = PostgresConnection::open(uri, user);
    session->enableRole(QString());
    session->execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
    session->execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"),
                     {{QStringLiteral("EMPRESA"), company}});
    return session;
}

// A session of one of the ERP's programs that record receipts: a login of the writers' role,
// which writes with its own rights and so never narrows them to the application role's.
std::unique_ptr<PostgresConnection> openWriterSession(const QString &uri, const QString &user, double company)
{
    auto session = PostgresConnection::open(uri, user);
    session->execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
    session->execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"),
                     {{QStringLiteral("EMPRESA"), company}});
    return session;
}

// One run of the report as the report window makes it: the team filter into the IN-clause
// table, then the detail and the summary. Returns both as text, followed by what the session
// sees of the private tables.
QString report(db::Connection &session, const User &user)
{
    session.execute(QStringLiteral("DELETE KAVRA.CLAUSULA_IN WHERE CHAVE = :Chave"),
                    {{QStringLiteral("CHAVE"), 10}});
    for (const QString &team : user.teamFilter)
        session.execute(
            QStringLiteral("INSERT INTO KAVRA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )"),
            {{QStringLiteral("CHAVE"), 10}, {QStringLiteral("DADOS"), team}});
    const db::ParamValues params{{QStringLiteral("CODIGO_EMPRESA"), user.company},
                                 {QStringLiteral("CODIGO_REPRESENTANTE"), 0.0},
                                 {QStringLiteral("DATA_INICIAL"), today.addMonths(-3)},
                                 {QStringLiteral("DATA_FINAL"), today},
                                 {QStringLiteral("FILTRAR_EQUIPE"), user.teamFilter.isEmpty() ? 0 : 1}};
    const QString detail = rowsText(session.execute(ven111::qRelatorioSql().join(u'\n'), params));
    const QString summary = rowsText(session.execute(ven111::qResumoSql().join(u'\n'), params));
    // Private rows: the session's own filter and its own session-table rows, nobody else's.
    const QString filter = rowsText(
        session.execute(QStringLiteral("select caracter from kavra.clausula_in order by caracter"), {}));
    session.execute(QStringLiteral("delete kavra.kavra_session where name = :name"),
                    {{QStringLiteral("NAME"), QStringLiteral("*BDE*USER NAME")}});
    session.execute(
        QStringLiteral("insert into kavra.kavra_session (name, n_value, c_value) values (:name, 1, :c)"),
        {{QStringLiteral("NAME"), QStringLiteral("*BDE*USER NAME")}, {QStringLiteral("C"), user.name}});
    const QString sessionRows =
        rowsText(session.execute(QStringLiteral("select c_value from kavra.kavra_session"), {}));
    return detail + u"\n--\n" + summary + u"\n-- filter " + filter + u"\n-- session " + sessionRows;
}

} // namespace

class tst_ManyUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadedTablesAreAllVisible();
    void sessionsAloneSeeTheirOwn();
    void sessionsTogetherGetWhatTheyGetAlone();

private:
    QString m_uri;
    QStringList m_alone; // each user's report, run alone
};

void tst_ManyUsers::initTestCase()
{
    try {
        m_uri = pgtest::withDatabase(pgtest::adminUri(),
                                     QStringLiteral("concurrent_%1").arg(QCoreApplication::applicationPid()));
        run(ERPDB_FILE, {"init", m_uri, "--demo", "--scale", "2", "--seed", "16", "--today",
                         today.toString(Qt::ISODate)});
        for (const User &user : users)
            if (!user.erpdbOptions.isEmpty())
                run(ERPDB_FILE, QStringList{"user", m_uri, user.name} + user.erpdbOptions);
        run(ERPDB_FILE, {"user", m_uri, "MU_CAIXA", "--company", "4", "--team", "509:1", "--team", "510:1"});
        server::postgres::grantWriterRole(*db::postgres::PgConnection::open(m_uri),
                                          QStringLiteral("MU_CAIXA"));
        // The report reads its user's teams through the user's employee record, which erpdb
        // user writes.
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
}

// erpdb init vacuums what it loaded: every page of the large tables is in the visibility map,
// so the report's covering indexes are read by index-only scans. (The test cluster commits
// asynchronously, where a VACUUM right after the load used to leave most pages out.) Nothing
// has written these tables since.
void tst_ManyUsers::loadedTablesAreAllVisible()
{
    const db::ResultSet tables = db::postgres::PgConnection::open(m_uri)->execute(QStringLiteral(
        "SELECT c.relname::text, c.relpages, c.relallvisible FROM pg_class c JOIN pg_namespace n ON "
        "n.oid = c.relnamespace WHERE n.nspname LIKE 'KAVRA%' AND c.relkind = 'r' AND c.relname IN "
        "('PEDIDO', 'ITEM_PEDIDO', 'NOTA_SAIDA', 'ITEM_SAIDA_PRODUTO', 'CONTA_CORRENTE_AGENTE') ORDER BY 1"));
    QCOMPARE(tables.rows.size(), 5);
    for (const QVariantList &table : tables.rows) {
        QVERIFY2(table.value(1).toInt() > 0, qPrintable(table.value(0).toString()));
        QVERIFY2(table.value(2).toInt() == table.value(1).toInt(),
                 qPrintable(QStringLiteral("%1: %2 of %3 pages all-visible")
                                .arg(table.value(0).toString(), table.value(2).toString(),
                                     table.value(1).toString())));
    }
}

void tst_ManyUsers::sessionsAloneSeeTheirOwn()
{
    for (const User &user : users) {
        auto session = openSession(m_uri, user.name, user.company);
        const QString text = report(*session, user);
        QVERIFY2(!text.startsWith(u"\n--"),
                 qPrintable(user.name + u" has no rows: the fixture shows nothing"));
        QVERIFY2(text.endsWith(u"-- session " + user.name), qPrintable(text.right(200)));
        m_alone << text;
    }
    // Every user sees something else, so that a session that saw another's rows would show.
    for (int i = 0; i < m_alone.size(); ++i)
        for (int j = i + 1; j < m_alone.size(); ++j)
            QVERIFY2(m_alone[i].section(QStringLiteral("\n-- filter"), 0, 0) !=
                         m_alone[j].section(QStringLiteral("\n-- filter"), 0, 0),
                     qPrintable(users[i].name + u" and " + users[j].name + u" see the same report"));
}

void tst_ManyUsers::sessionsTogetherGetWhatTheyGetAlone()
{
    QCOMPARE(m_alone.size(), users.size());
    constexpr int runsEach = 3;

    // The cashier records receipts of company 4, which none of the eight reports, for as long
    // as they run; they start once the first receipt is in.
    std::atomic<bool> reading{true};
    std::promise<void> firstReceipt;
    auto writer = std::async(std::launch::async, [&]() -> int {
        int written = 0;
        // A writer that fails before its first receipt lets the readers start all the same,
        // and its failure is reported below.
        const auto started = qScopeGuard([&] {
            if (written == 0)
                firstReceipt.set_value();
        });
        auto session = openWriterSession(m_uri, QStringLiteral("MU_CAIXA"), 4);
        const db::ResultSet order = session->execute(
            QStringLiteral("select ip.sequencial_pedido, ip.sequencial_produto, pd.codigo_representante,"
                           "       (select max(id) from kavra_fin.conta_corrente_agente) ultimo"
                           "  from kavra_ven.item_pedido ip, kavra_ven.pedido pd"
                           " where pd.sequencial_pedido = ip.sequencial_pedido and pd.codigo_empresa = 4"
                           " order by ip.sequencial_pedido, ip.sequencial_produto"),
            {});
        const QList<QVariant> item = order.rows.value(0);
        do {
            session->execute(
                QStringLiteral("insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, "
                               "codigo_representante, sequencial_pedido, sequencial_produto, "
                               "data_liquidacao, quantidade_recebido, peso_recebido, valor_recebido, "
                               "aliquota_comissao, valor_comissao) values (:id, 4, :rep, :pedido, "
                               ":produto, sysdate, 1, 1, 10.01, 2.5, 0.25)"),
                {{QStringLiteral("ID"), item.value(3).toDouble() + 1 + written},
                 {QStringLiteral("REP"), item.value(2)},
                 {QStringLiteral("PEDIDO"), item.value(0)},
                 {QStringLiteral("PRODUTO"), item.value(1)}});
            if (written++ == 0)
                firstReceipt.set_value();
        } while (reading);
        return written;
    });
    firstReceipt.get_future().wait();

    std::vector<std::future<QStringList>> readers;
    for (const User &user : users) {
        readers.push_back(std::async(std::launch::async, [this, user]() {
            auto session = openSession(m_uri, user.name, user.company);
            QStringList texts;
            for (int i = 0; i < runsEach; ++i)
                texts << report(*session, user);
            return texts;
        }));
    }
    QList<QStringList> together;
    QString failure;
    for (auto &reader : readers) {
        try {
            together << reader.get();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
            together << QStringList();
        }
    }
    reading = false;
    int written = 0;
    try {
        written = writer.get();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(written > 0);

    for (int u = 0; u < users.size(); ++u) {
        QCOMPARE(together[u].size(), runsEach);
        for (const QString &text : together[u])
            QCOMPARE(text, m_alone[u]);
    }

    // The receipts are there for whoever reports company 4.
    auto admin = PostgresConnection::open(m_uri);
    QCOMPARE(admin
                 ->execute(QStringLiteral("select count(*) from kavra_fin.conta_corrente_agente "
                                          "where codigo_empresa = 4 and valor_recebido = 10.01"),
                           {})
                 .rows.value(0)
                 .value(0)
                 .toInt(),
             written);
}

QTEST_GUILESS_MAIN(tst_ManyUsers)
#include "tst_manyusers.moc"
