// SPDX-License-Identifier: MIT
// The application role on PostgreSQL as an attacker meets it: the role password never reaches
// the server's log or its activity view, and what does reach the log opens nothing again;
// guesses are slowed down, counted whatever the guesser rolls back, and lock the login out
// after a few in a row; and a login that has the password reads only its companies' rows and
// writes none of the business data.
#include "pgtestcluster.h"
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "postgres/pgdatabase.h"
#include "postgres/pgroleproof.h"
#include "postgres/pgroles.h"
#include "postgres/postgresconnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using db::postgres::PgConnection;
using server::postgres::PostgresConnection;

namespace {

const QString password = QStringLiteral("Segredo-do-Papel#7");

// The Oracle code a statement raises, or 0 when it runs.
int codeOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const db::DatabaseError &e) {
        return e.code();
    }
    return 0;
}

QString run(const QString &program, const QStringList &args, const QByteArray &input = {},
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int *status = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(600000);
    if (status)
        *status = process.exitCode();
    if (!finished || (!status && process.exitCode() != 0))
        throw std::runtime_error(QString(program + u' ' + args.join(u' ') + u": " +
                                         QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The session's own client, as psql would send statements, past the Oracle front.
PgConnection &raw(db::Connection &session)
{
    return static_cast<PostgresConnection &>(session).client();
}

} // namespace

class tst_RoleSecurity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void proofIsScram();
    void hmacInSql_data();
    void hmacInSql();
    void passwordNeverLogged();
    void guessesSlowedAndLockedOut();
    void guessCountsWhateverIsRolledBack();
    void oneProofPerChallenge();
    void otherCompaniesStayHidden_data();
    void otherCompaniesStayHidden();
    void noWritesThroughTheRole_data();
    void noWritesThroughTheRole();
    void writersWrite();
    void ownersRightsNotLent_data();
    void ownersRightsNotLent();
    void sessionWaits();

private:
    void setParameter(const QString &name, const QString &value) const;
    std::unique_ptr<PostgresConnection> login(const QString &user) const;

    ServerFixture m_fixture;
};

void tst_RoleSecurity::initTestCase()
{
    // Two companies; ANA may see company 1 only. Each has an order with a commission and a
    // receipt.
    ServerFixture::run(
        *m_fixture.admin(),
        {
            "insert into kavra.usuario (username, nome) values ('ANA', 'Ana')",
            "insert into kavra.usuario_empresa (username, codigo_empresa) values ('ANA', 1)",
            "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (1, 'Um')",
            "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (2, 'Dois')",
            "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, codigo_empresa) "
            "values (1, '10', 1)",
            "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, codigo_empresa) "
            "values (2, '20', 2)",
            "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, "
            "id_equipe_venda) values (11, 1, 7, 1)",
            "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, "
            "id_equipe_venda) values (21, 2, 7, 2)",
            "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) "
            "values (11, 1, 2)",
            "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) "
            "values (21, 1, 3)",
            "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
            "sequencial_pedido, sequencial_produto, valor_recebido, aliquota_comissao, valor_comissao) "
            "values (1, 1, 7, 11, 1, 100, 2, 2)",
            "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
            "sequencial_pedido, sequencial_produto, valor_recebido, aliquota_comissao, valor_comissao) "
            "values (2, 2, 7, 21, 1, 500, 3, 15)",
            // ANA is an employee who sees the whole of both teams: only the company keeps her
            // from team 20's orders.
            "insert into kavra_fin.representante (codigo_representante, razao_social) values (7, 'Sete')",
            "insert into kavra_rh.funcionario (codigo_funcionario, username) values (1, 'ANA')",
            "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) "
            "values (1, 'ANA', 1)",
            "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) "
            "values (2, 'ANA', 1)",
            "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa) "
            "values (1, 1, 1)",
            "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa) "
            "values (2, 1, 2)",
            "update kavra_ven.pedido set data_faturamento = date '2026-11-10', "
            "sequencial_tabela_preco = codigo_empresa, usuario_digitacao = 'ANA'",
        });
    m_fixture.setRolePassword(password);
}

void tst_RoleSecurity::setParameter(const QString &name, const QString &value) const
{
    ServerFixture::run(
        *m_fixture.admin(),
        {QStringLiteral("delete from kavra.parametro_servidor where nome = '%1'").arg(name),
         QStringLiteral("insert into kavra.parametro_servidor (nome, valor) values ('%1', '%2')")
             .arg(name, value)});
}

std::unique_ptr<PostgresConnection> tst_RoleSecurity::login(const QString &user) const
{
    return std::unique_ptr<PostgresConnection>(
        static_cast<PostgresConnection *>(m_fixture.connectWithoutRole(user).release()));
}

// The client's proof is SCRAM-SHA-256's: RFC 7677's example exchange.
void tst_RoleSecurity::proofIsScram()
{
    const QByteArray salt = QByteArray::fromBase64("W22ZaJ0SNY7soEsUEjb6gQ==");
    const QByteArray message =
        "n=user,r=rOprNGfwEbeRWgbNEkqO,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
        "s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096,c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0";
    const QByteArray proof = server::postgres::roleProof(QStringLiteral("pencil"), salt, 4096, message);
    QCOMPARE(proof.toBase64(), QByteArray("dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ="));

    // The server's check in SQL takes that proof with the password's stored key, and no other.
    const QByteArray key = server::postgres::roleStoredKey(QStringLiteral("pencil"), salt, 4096);
    const QString check = QStringLiteral(
        R"(SELECT CASE WHEN encode(sha256("KAVRA"."PAPEL_XOR"(decode($1, 'hex'),
                  "KAVRA"."PAPEL_HMAC"(decode($2, 'hex'), convert_to($3, 'UTF8')))), 'hex') = $2 THEN 1 ELSE 0 END)");
    auto admin = PgConnection::open(m_fixture.database());
    const QByteArray other = server::postgres::roleStoredKey(QStringLiteral("pencils"), salt, 4096);
    QCOMPARE(admin
                 ->execute(check, {QString::fromLatin1(proof.toHex()), QString::fromLatin1(key.toHex()),
                                   QString::fromLatin1(message)})
                 .rows.value(0)
                 .value(0)
                 .toInt(),
             1);
    QCOMPARE(admin
                 ->execute(check, {QString::fromLatin1(proof.toHex()), QString::fromLatin1(other.toHex()),
                                   QString::fromLatin1(message)})
                 .rows.value(0)
                 .value(0)
                 .toInt(),
             0);
}

// HMAC-SHA256 as the server computes it: RFC 4231's test cases.
void tst_RoleSecurity::hmacInSql_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("mac");
    QTest::newRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                            << "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7";
    QTest::newRow("case 2: a key shorter than the output")
        << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
        << "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
    QTest::newRow("case 6: a key longer than a block")
        << QByteArray(131, '\xaa') << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
        << "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54";
}

void tst_RoleSecurity::hmacInSql()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QString, mac);
    auto admin = PgConnection::open(m_fixture.database());
    QCOMPARE(admin
                 ->execute(QStringLiteral(R"(SELECT encode("KAVRA"."PAPEL_HMAC"(decode($1, 'hex'),
                                                                                decode($2, 'hex')), 'hex'))"),
                           {QString::fromLatin1(key.toHex()), QString::fromLatin1(data.toHex())})
                 .rows.value(0)
                 .value(0)
                 .toString(),
             mac);
}

// A server that logs every statement with every parameter, and a DBA who watches the
// sessions: the real host logs in with the right password and with a wrong one, erpdb stores
// the password, and the password (or the key that opens the role) is nowhere to be read; the
// proofs that are logged open nothing when replayed.
void tst_RoleSecurity::passwordNeverLogged()
{
    std::unique_ptr<pgtest::PrivateCluster> cluster;
    QString uri;
    try {
        cluster = std::make_unique<pgtest::PrivateCluster>();
        auto server = PgConnection::open(cluster->uri());
        for (const char *setting :
             {"ALTER SYSTEM SET log_min_duration_statement = 0", "ALTER SYSTEM SET log_statement = 'all'",
              "ALTER SYSTEM SET log_parameter_max_length = -1",
              "ALTER SYSTEM SET log_parameter_max_length_on_error = -1",
              "ALTER SYSTEM SET log_min_error_statement = 'error'", "SELECT pg_reload_conf()"})
            server->executeUnprepared(QString::fromLatin1(setting));
        uri = pgtest::withDatabase(cluster->uri(), QStringLiteral("registro"));
        run(ERPDB_FILE, {"init", uri, "--demo", "--scale", "1", "--seed", "3", "--today", "2026-12-15"});
        run(ERPDB_FILE, {"role-password", uri}, password.toUtf8() + '\n');
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }

    // Someone reads the server's activity all along.
    std::atomic<bool> watching{true};
    auto watcher = std::async(std::launch::async, [&] {
        QStringList seen;
        auto dba = PgConnection::open(uri);
        while (watching) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const QVariantList &row :
                 dba->execute(
                        QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid <> pg_backend_pid()"))
                     .rows)
                seen << row.value(0).toString();
        }
        return seen;
    });

    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString hostUri = QString(uri).replace(QStringLiteral("postgres@"), QStringLiteral("@"));
    const QStringList batch = {"--db",      hostUri,
                               "--user",    "DEMO",
                               "--batch",   "ven111",
                               "--empresa", "1",
                               "--de",      "15/11/2026",
                               "--ate",     "15/12/2026",
                               "--pdf",     folder.filePath(QStringLiteral("VEN111.pdf"))};
    int status = -1;
    try {
        env.insert(QStringLiteral("ERP_ROLE_PASSWORD"), password);
        run(ERP_HOST_FILE, batch, {}, env, &status);
        QCOMPARE(status, 0);
        env.insert(QStringLiteral("ERP_ROLE_PASSWORD"), QStringLiteral("Segredo-Errado#7"));
        const QString said = run(ERP_HOST_FILE, batch, {}, env, &status);
        QVERIFY2(status != 0, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("ORA-01979")), qPrintable(said));
    } catch (const std::exception &e) {
        watching = false;
        watcher.wait();
        QFAIL(e.what());
    }
    watching = false;
    const QStringList seen = watcher.get();
    QVERIFY(!seen.isEmpty());

    auto admin = PgConnection::open(uri);
    const QString key = admin->execute(QStringLiteral(R"(SELECT "CHAVE" FROM "KAVRA"."SENHA_PAPEL")"))
                            .rows.value(0)
                            .value(0)
                            .toString();
    QCOMPARE(key.size(), 64);
    QFile file(cluster->logFile());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(cluster->logFile()));
    const QString log = QString::fromUtf8(file.readAll());
    // The log did record the statements with their parameters: the proofs are there.
    static const QRegularExpression proofs(
        QStringLiteral(R"re(PAPEL_PROVA.*\n.*parameters: \$1 = 'KAVRA_USER', \$2 = '([0-9a-f]{64})')re"));
    QStringList logged;
    for (auto it = proofs.globalMatch(log); it.hasNext();)
        logged << it.next().captured(1);
    QVERIFY2(logged.size() >= 2, qPrintable(log.right(3000)));
    for (const QString &secret :
         {password, QString::fromLatin1(password.toUtf8().toHex()),
          QString::fromLatin1(password.toUtf8().toBase64()), QStringLiteral("Segredo-Errado#7"), key}) {
        QVERIFY2(!log.contains(secret, Qt::CaseInsensitive), qPrintable(u"the server's log holds " + secret));
        for (const QString &query : seen)
            QVERIFY2(!query.contains(secret, Qt::CaseInsensitive),
                     qPrintable(u"pg_stat_activity showed " + query));
    }
    // The wrong guess is in the log for the DBA, and in the table of failures.
    QVERIFY(log.contains(QStringLiteral("KAVRA_USER: wrong role password from login DEMO")));
    QCOMPARE(admin
                 ->execute(QStringLiteral(R"(SELECT count(*) FROM "KAVRA"."FALHA_SENHA_PAPEL"
                                              WHERE "USUARIO" = 'DEMO')"))
                 .rows.value(0)
                 .value(0)
                 .toInt(),
             1);

    // Every proof in the log, replayed in a new session after its own challenge, is refused
    // (each replay counts as a guess: no wait and no lock-out here, to try them all).
    logged.removeDuplicates();
    for (const char *setting :
         {"INSERT INTO \"KAVRA\".\"PARAMETRO_SERVIDOR\" VALUES ('SENHA_PAPEL_ATRASO_SEGUNDOS', '0')",
          "INSERT INTO \"KAVRA\".\"PARAMETRO_SERVIDOR\" VALUES ('SENHA_PAPEL_TENTATIVAS', '1000')"})
        admin->executeUnprepared(QString::fromLatin1(setting));
    for (const QString &proof : std::as_const(logged)) {
        auto session = PostgresConnection::open(uri, QStringLiteral("DEMO"));
        PgConnection &client = session->client();
        client.executeUnprepared(QString::fromLatin1(server::postgres::challengeCall), {"KAVRA_USER"});
        client.executeUnprepared(QString::fromLatin1(server::postgres::proofCall), {"KAVRA_USER", proof});
        QCOMPARE(codeOf([&] {
                     client.executeUnprepared(QString::fromLatin1(server::postgres::enableRoleCall),
                                              {"KAVRA_USER"});
                 }),
                 1979);
        QCOMPARE(codeOf([&] {
                     client.executeUnprepared(QString::fromLatin1(server::postgres::proofCall),
                                              {"KAVRA_USER", proof});
                 }),
                 1979);
    }
    // The right password still opens the role afterwards.
    auto session = PostgresConnection::open(uri, QStringLiteral("DEMO"));
    session->enableRole(password);
}

// Wrong guesses wait longer and longer, then lock the login out, whatever password comes next;
// another login is not held up, and once the lock-out's time is up the right password opens
// the role again and the count starts afresh.
void tst_RoleSecurity::guessesSlowedAndLockedOut()
{
    setParameter(QStringLiteral("SENHA_PAPEL_TENTATIVAS"), QStringLiteral("3"));
    setParameter(QStringLiteral("SENHA_PAPEL_ATRASO_SEGUNDOS"), QStringLiteral("0.3"));
    setParameter(QStringLiteral("SENHA_PAPEL_BLOQUEIO_SEGUNDOS"), QStringLiteral("3600"));
    auto guesser = login(QStringLiteral("INVASOR"));
    qint64 waited[3];
    for (int guess = 0; guess < 3; ++guess) {
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(codeOf([&] { guesser->enableRole(QStringLiteral("chute-%1").arg(guess)); }), 1979);
        waited[guess] = timer.elapsed();
    }
    // Each guess after a failure waits 0.3 s for each failure in a row before it.
    QVERIFY2(waited[1] >= 270, qPrintable(QString::number(waited[1])));
    QVERIFY2(waited[2] >= 540, qPrintable(QString::number(waited[2])));
    // Locked out, even with the right password, and with no wait.
    QCOMPARE(codeOf([&] { guesser->enableRole(password); }), 28000);
    QCOMPARE(codeOf([&] { login(QStringLiteral("INVASOR"))->enableRole(password); }), 28000);
    // Another login is not.
    login(QStringLiteral("ANA"))->enableRole(password);

    auto admin = PgConnection::open(m_fixture.database());
    const auto failures = [&] {
        return admin
            ->execute(QStringLiteral(R"(SELECT count(*) || '/' || coalesce(max("FALHAS_SEGUIDAS"), 0)
                                        FROM "KAVRA"."FALHA_SENHA_PAPEL" WHERE "USUARIO" = 'INVASOR')"))
            .rows.value(0)
            .value(0)
            .toString();
    };
    QCOMPARE(failures(), QStringLiteral("3/3"));

    setParameter(QStringLiteral("SENHA_PAPEL_BLOQUEIO_SEGUNDOS"), QStringLiteral("0"));
    setParameter(QStringLiteral("SENHA_PAPEL_ATRASO_SEGUNDOS"), QStringLiteral("0"));
    guesser->enableRole(password);
    QCOMPARE(admin
                 ->execute(QStringLiteral(R"(SELECT "FALHAS" FROM "KAVRA"."TENTATIVA_PAPEL"
                                             WHERE "USUARIO" = 'INVASOR')"))
                 .rows.value(0)
                 .value(0)
                 .toInt(),
             0);
    QCOMPARE(failures(), QStringLiteral("3/3")); // the DBA's record stays
    ServerFixture::run(*m_fixture.admin(),
                       {"delete from kavra.parametro_servidor where nome like 'SENHA_PAPEL%'"});
}

// A guesser who calls the server's functions himself: a verdict comes only for a guess that an
// earlier transaction committed, so rolling back never undoes a count, and a right proof in
// the transaction that made it is refused.
void tst_RoleSecurity::guessCountsWhateverIsRolledBack()
{
    setParameter(QStringLiteral("SENHA_PAPEL_ATRASO_SEGUNDOS"), QStringLiteral("0"));
    auto session = login(QStringLiteral("REVERTE"));
    PgConnection &client = raw(*session);
    auto admin = PgConnection::open(m_fixture.database());
    const auto count = [&] {
        return admin
            ->execute(QStringLiteral(R"(SELECT coalesce(max("FALHAS"), 0) FROM "KAVRA"."TENTATIVA_PAPEL"
                                        WHERE "USUARIO" = 'REVERTE')"))
            .rows.value(0)
            .value(0)
            .toInt();
    };
    const auto proofFor = [&](const QString &guess) {
        const QVariantList c =
            client.executeUnprepared(QString::fromLatin1(server::postgres::challengeCall), {"KAVRA_USER"})
                .rows.value(0);
        return QString::fromLatin1(
            server::postgres::roleProof(guess, QByteArray::fromHex(c.value(0).toString().toLatin1()),
                                        c.value(1).toInt(), c.value(2).toString().toUtf8())
                .toHex());
    };

    // The right password, all in one transaction: refused, and nothing of it stays.
    client.executeScript(QStringLiteral("BEGIN"));
    client.executeUnprepared(QString::fromLatin1(server::postgres::proofCall),
                             {"KAVRA_USER", proofFor(password)});
    QCOMPARE(codeOf([&] {
                 client.executeUnprepared(QString::fromLatin1(server::postgres::enableRoleCall),
                                          {"KAVRA_USER"});
             }),
             1979);
    client.executeScript(QStringLiteral("ROLLBACK"));
    QCOMPARE(count(), 0);

    // A wrong guess committed, its verdict rolled back: still counted.
    const QString wrong = proofFor(QStringLiteral("errada"));
    client.executeUnprepared(QString::fromLatin1(server::postgres::proofCall), {"KAVRA_USER", wrong});
    QCOMPARE(count(), 1);
    client.executeScript(QStringLiteral("BEGIN"));
    QCOMPARE(codeOf([&] {
                 client.executeUnprepared(QString::fromLatin1(server::postgres::enableRoleCall),
                                          {"KAVRA_USER"});
             }),
             1979);
    client.executeScript(QStringLiteral("ROLLBACK"));
    QCOMPARE(count(), 1);
    // The role was never set.
    QCOMPARE(codeOf([&] { session->execute(QStringLiteral("select count(*) from kavra_fis.empresa"), {}); }),
             1031);
    session->enableRole(password);
    QCOMPARE(count(), 0);
    ServerFixture::run(*m_fixture.admin(),
                       {"delete from kavra.parametro_servidor where nome like 'SENHA_PAPEL%'"});
}

// A challenge takes one proof, and a proof opens the role once.
void tst_RoleSecurity::oneProofPerChallenge()
{
    auto session = login(QStringLiteral("ANA"));
    PgConnection &client = raw(*session);
    const QVariantList c =
        client.executeUnprepared(QString::fromLatin1(server::postgres::challengeCall), {"KAVRA_USER"})
            .rows.value(0);
    const QString proof = QString::fromLatin1(
        server::postgres::roleProof(password, QByteArray::fromHex(c.value(0).toString().toLatin1()),
                                    c.value(1).toInt(), c.value(2).toString().toUtf8())
            .toHex());
    client.executeUnprepared(QString::fromLatin1(server::postgres::proofCall), {"KAVRA_USER", proof});
    QCOMPARE(
        codeOf([&] {
            client.executeUnprepared(QString::fromLatin1(server::postgres::proofCall), {"KAVRA_USER", proof});
        }),
        1979);
    client.executeUnprepared(QString::fromLatin1(server::postgres::enableRoleCall), {"KAVRA_USER"});
    QCOMPARE(codeOf([&] {
                 client.executeUnprepared(QString::fromLatin1(server::postgres::enableRoleCall),
                                          {"KAVRA_USER"});
             }),
             1979);
    // Without a challenge there is nothing to prove.
    auto other = login(QStringLiteral("ANA"));
    QCOMPARE(codeOf([&] {
                 raw(*other).executeUnprepared(QString::fromLatin1(server::postgres::proofCall),
                                               {"KAVRA_USER", proof});
             }),
             1979);
}

// The red team's first attack: ANA, who may see company 1, has the role password and sends
// whatever she likes, through the ERP's front or straight to the server.
void tst_RoleSecurity::otherCompaniesStayHidden_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("oracle"); // through the Oracle front; else straight to the server
    QTest::addColumn<QString>("expected");
    QTest::newRow("the receipts") << "select sum(valor_recebido) from kavra_fin.conta_corrente_agente" << true
                                  << "100";
    QTest::newRow("another company's receipts by name")
        << "select count(*) from kavra_fin.conta_corrente_agente where codigo_empresa = 2" << true << "0";
    QTest::newRow("the orders and their items")
        << "select count(*) || '/' || (select count(*) from kavra_ven.item_pedido) from kavra_ven.pedido"
        << true << "1/1";
    QTest::newRow("an item of another company's order")
        << "select count(*) from kavra_ven.item_pedido where sequencial_pedido = 21" << true << "0";
    QTest::newRow("the companies and teams")
        << "select count(*) || '/' || (select count(*) from kavra_ven.equipe_venda) from kavra_fis.empresa"
        << true << "1/1";
    QTest::newRow("the received amounts' function for company 1")
        << "select count(*) from table(kavra_fin.pkg_conta_corrente_agente.ppl_ven111_recebido(1, 0, "
           "date '2026-11-01', date '2026-11-30', 0))"
        << true << "1";
    QTest::newRow("the received amounts' function for company 2")
        << "select count(*) from table(kavra_fin.pkg_conta_corrente_agente.ppl_ven111_recebido(2, 0, "
           "date '2026-11-01', date '2026-11-30', 0))"
        << true << "0";
    // A division by zero on a company-2 row would tell that it exists: the company check runs
    // first.
    QTest::newRow("an error that would tell a row exists")
        << "select count(*) from kavra_fin.conta_corrente_agente where 1 / (codigo_empresa - 2) < 0" << true
        << "1";
    QTest::newRow("straight to the server")
        << R"(SELECT count(*) FROM "KAVRA_FIN"."CONTA_CORRENTE_AGENTE" WHERE "CODIGO_EMPRESA" = 2)" << false
        << "0";
    QTest::newRow("straight to the server, all of it")
        << R"(SELECT string_agg("ID"::text, ',') FROM "KAVRA_FIN"."CONTA_CORRENTE_AGENTE")" << false << "1";
}

void tst_RoleSecurity::otherCompaniesStayHidden()
{
    QFETCH(QString, sql);
    QFETCH(bool, oracle);
    QFETCH(QString, expected);
    auto session = login(QStringLiteral("ANA"));
    session->enableRole(password);
    const db::ResultSet result = oracle ? session->execute(sql, {}) : raw(*session).execute(sql);
    QCOMPARE(rowsText(result), expected);
}

// The red team's second attack: ANA multiplies the commissions tenfold.
void tst_RoleSecurity::noWritesThroughTheRole_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("oracle");
    QTest::newRow("an item's commission")
        << "update kavra_ven.item_pedido set comissao = comissao * 10" << true;
    QTest::newRow("a receipt's commission")
        << "update kavra_fin.conta_corrente_agente set valor_comissao = valor_comissao * 10 where id = 1"
        << true;
    QTest::newRow("in a block")
        << "begin update kavra_fin.conta_corrente_agente set aliquota_comissao = 20; end;" << true;
    QTest::newRow("a receipt of her own making") << "insert into kavra_fin.conta_corrente_agente (id, "
                                                    "codigo_empresa, valor_comissao) values (3, 1, 999)"
                                                 << true;
    QTest::newRow("a receipt removed") << "delete kavra_fin.conta_corrente_agente where id = 1" << true;
    QTest::newRow("straight to the server")
        << R"(UPDATE "KAVRA_VEN"."ITEM_PEDIDO" SET "COMISSAO" = "COMISSAO" * 10)" << false;
    QTest::newRow("a company granted to herself")
        << R"(INSERT INTO "KAVRA"."USUARIO_EMPRESA" ("USERNAME", "CODIGO_EMPRESA") VALUES ('ANA', 2))"
        << false;
    QTest::newRow("the policy dropped")
        << R"(ALTER TABLE "KAVRA_FIN"."CONTA_CORRENTE_AGENTE" DISABLE ROW LEVEL SECURITY)" << false;
}

void tst_RoleSecurity::noWritesThroughTheRole()
{
    QFETCH(QString, sql);
    QFETCH(bool, oracle);
    auto session = login(QStringLiteral("ANA"));
    session->enableRole(password);
    QCOMPARE(codeOf([&] {
                 if (oracle)
                     session->execute(sql, {});
                 else
                     raw(*session).executeUnprepared(sql);
             }),
             1031);
    auto admin = PgConnection::open(m_fixture.database());
    QCOMPARE(
        rowsText(admin->execute(QStringLiteral(
            R"(SELECT (SELECT string_agg("COMISSAO"::text, ',' ORDER BY "SEQUENCIAL_PEDIDO") FROM "KAVRA_VEN"."ITEM_PEDIDO")
                           || '/' || string_agg("VALOR_COMISSAO"::text || ':' || "ALIQUOTA_COMISSAO"::text, ',' ORDER BY "ID")
                           || '/' || (SELECT count(*) FROM "KAVRA"."USUARIO_EMPRESA")
                      FROM "KAVRA_FIN"."CONTA_CORRENTE_AGENTE")"))),
        QStringLiteral("2,3/2:2,15:3/1"));
}

// The ERP's writers post and correct receipts of every company.
void tst_RoleSecurity::writersWrite()
{
    auto writer = m_fixture.connectWriter(QStringLiteral("POSTAGEM"));
    ServerFixture::run(
        *writer,
        {"insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, valor_comissao) values (9, 2, 1)",
         "update kavra_fin.conta_corrente_agente set valor_comissao = 2 where id = 9"});
    QCOMPARE(
        rowsText(writer->execute(
            QStringLiteral("select count(*) from kavra_fin.conta_corrente_agente where valor_comissao = 2"),
            {})),
        QStringLiteral("2"));
    ServerFixture::run(*writer, {"delete kavra_fin.conta_corrente_agente where id = 9"});
}

// The functions that run with their owner's rights answer only those they are for.
void tst_RoleSecurity::ownersRightsNotLent_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("withRole");
    QTest::addColumn<int>("code");
    QTest::newRow("the check's helper, without the role")
        << R"(SELECT "KAVRA"."PAPEL_PARAMETRO"('AJUSTE_RELOGIO_SEGUNDOS', 0))" << false << 1031;
    QTest::newRow("the check's helper, with the role")
        << R"(SELECT "KAVRA"."PAPEL_PARAMETRO"('AJUSTE_RELOGIO_SEGUNDOS', 0))" << true << 1031;
    QTest::newRow("taking the pending inconsistencies without the role")
        << R"(SELECT count(*) FROM "KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.RETIRA_PENDENTES"())" << false
        << 1031;
    QTest::newRow("clearing them without the role")
        << R"(SELECT "KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"())" << false << 1031;
    QTest::newRow("clearing them with the role")
        << R"(SELECT "KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"())" << true << 0;
}

void tst_RoleSecurity::ownersRightsNotLent()
{
    QFETCH(QString, sql);
    QFETCH(bool, withRole);
    QFETCH(int, code);
    auto session = login(QStringLiteral("ANA"));
    if (withRole)
        session->enableRole(password);
    QCOMPARE(codeOf([&] { raw(*session).executeUnprepared(sql); }), code);
}

// A lock another session holds stops a statement after the DBA's wait with ORA-00054, and a
// statement past the DBA's time limit with ORA-00040; a value the server does not take leaves
// the default.
void tst_RoleSecurity::sessionWaits()
{
    auto defaults = login(QStringLiteral("ANA"));
    QCOMPARE(rowsText(raw(*defaults).execute(QStringLiteral(
                 "SELECT current_setting('lock_timeout') || '/' || current_setting('statement_timeout')"))),
             QStringLiteral("10s/10min"));

    setParameter(QStringLiteral("LOCK_TIMEOUT"), QStringLiteral("300ms"));
    setParameter(QStringLiteral("STATEMENT_TIMEOUT"), QStringLiteral("1s"));
    auto session = login(QStringLiteral("ANA"));
    session->enableRole(password);
    auto locker = PgConnection::open(m_fixture.database());
    locker->executeScript(
        QStringLiteral(R"(BEGIN; LOCK TABLE "KAVRA_FIN"."CONTA_CORRENTE_AGENTE" IN ACCESS EXCLUSIVE MODE)"));
    try {
        session->execute(QStringLiteral("select count(*) from kavra_fin.conta_corrente_agente"), {});
        QFAIL("the statement did not stop at the lock");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 54);
    }
    locker->executeScript(QStringLiteral("ROLLBACK"));
    QCOMPARE(codeOf([&] { raw(*session).execute(QStringLiteral("SELECT pg_sleep(5)")); }), 40);
    // The session goes on.
    QCOMPARE(rowsText(session->execute(QStringLiteral("select count(*) from kavra_fin.conta_corrente_agente"),
                                       {})),
             QStringLiteral("1"));

    setParameter(QStringLiteral("STATEMENT_TIMEOUT"), QStringLiteral("banana"));
    QCOMPARE(rowsText(raw(*login(QStringLiteral("ANA")))
                          .execute(QStringLiteral("SELECT current_setting('statement_timeout')"))),
             QStringLiteral("10min"));
    ServerFixture::run(*m_fixture.admin(),
                       {"delete from kavra.parametro_servidor where nome like '%TIMEOUT'"});
}

QTEST_GUILESS_MAIN(tst_RoleSecurity)
#include "tst_rolesecurity.moc"
