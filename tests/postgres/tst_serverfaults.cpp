// SPDX-License-Identifier: MIT
// The ERP host in batch mode on a PostgreSQL server that refuses, is not there, or goes away
// while the report's statement runs: each run ends with one clear message carrying the Oracle
// code, a failing exit status, and the PDF it was to replace exactly as it was, with nothing
// half-written beside it.
#include "pgtestcluster.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using db::postgres::PgConnection;

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        throw std::runtime_error(QString(program + u' ' + args.join(u' ') + u": " +
                                         QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// How the server goes away under the report.
enum class Fault { None, ShutDown, Crash, SessionKilled };

} // namespace

Q_DECLARE_METATYPE(Fault)

class tst_ServerFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void batchRun_data();
    void batchRun();

private:
    QString m_uri;
    QByteArray m_oldPdf; // a report the host printed earlier, which a failed run must keep

    std::unique_ptr<pgtest::PrivateCluster> m_cluster;
};

void tst_ServerFaults::initTestCase()
{
    try {
        m_cluster = std::make_unique<pgtest::PrivateCluster>();
        m_uri = pgtest::withDatabase(m_cluster->uri(), QStringLiteral("falhas"));
        run(ERPDB_FILE, {"init", m_uri, "--demo", "--scale", "1", "--seed", "5", "--today", "2026-12-15"});
        run(ERPDB_FILE, {"user", m_uri, "COM_SENHA", "--company", "1", "--team", "501:1"});
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    auto admin = PgConnection::open(m_uri);
    admin->execute(QStringLiteral("ALTER ROLE \"COM_SENHA\" PASSWORD 'Senha-Certa-9'"));
    admin->execute(QStringLiteral("GRANT password_login TO \"COM_SENHA\""));

    QTemporaryDir folder;
    const QString yesterday = folder.filePath(QStringLiteral("VEN111.pdf"));
    try {
        run(ERP_HOST_FILE, {"--db", m_uri, "--user", "DEMO", "--batch", "ven111", "--empresa", "1", "--de",
                            "15/09/2026", "--ate", "15/10/2026", "--pdf", yesterday});
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QFile file(yesterday);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_oldPdf = file.readAll();
}

void tst_ServerFaults::cleanupTestCase()
{
    m_cluster.reset();
}

void tst_ServerFaults::batchRun_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("password"); // PGPASSWORD; empty: none
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("says");
    // Refusals at the start are the host's, worded for the user with what to do.
    QTest::newRow("wrong password") << "COM_SENHA" << QByteArray("Senha-Errada") << true << Fault::None
                                    << "recusou a entrada do usuário COM_SENHA: a senha não confere";
    QTest::newRow("no password at hand") << "COM_SENHA" << QByteArray() << true << Fault::None
                                         << "recusou a entrada do usuário COM_SENHA: a senha não confere";
    QTest::newRow("no server listening") << "DEMO" << QByteArray() << false << Fault::None
                                         << "não responde: ele não está no ar, ou o servidor ou a porta";
    QTest::newRow("server shut down mid-report") << "DEMO" << QByteArray() << true << Fault::ShutDown
                                                 << "ORA-03113: end-of-file on communication channel";
    QTest::newRow("server crashed mid-report") << "DEMO" << QByteArray() << true << Fault::Crash
                                               << "ORA-03113: end-of-file on communication channel";
    QTest::newRow("session ended mid-report") << "DEMO" << QByteArray() << true << Fault::SessionKilled
                                              << "ORA-03113: end-of-file on communication channel";
}

void tst_ServerFaults::batchRun()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, password);
    QFETCH(bool, reachable);
    QFETCH(Fault, fault);
    QFETCH(QString, says);

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("VEN111.pdf"));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_oldPdf);
    }
    const QString uri = reachable ? m_uri : QStringLiteral("postgresql:///falhas?host=/nonexistent/ven111");

    // The report's statement reads the agents' current account: held by a lock, it waits there
    // until the fault comes.
    // The watcher looks from outside the locker's transaction, whose view of the server's
    // activity stays as it was when the transaction began.
    std::unique_ptr<PgConnection> locker, watcher;
    if (fault != Fault::None) {
        locker = PgConnection::open(m_uri);
        watcher = PgConnection::open(m_uri);
        locker->executeScript(QStringLiteral(
            "BEGIN; LOCK TABLE \"KAVRA_FIN\".\"CONTA_CORRENTE_AGENTE\" IN ACCESS EXCLUSIVE MODE"));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/nonexistent/pgpass"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(password));
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(ERP_HOST_FILE, {"--db", uri, "--user", user, "--batch", "ven111", "--empresa", "1", "--de",
                               "15/09/2026", "--ate", "15/12/2026", "--pdf", target});
    QVERIFY(host.waitForStarted());

    if (fault != Fault::None) {
        int waiting = 0;
        for (int i = 0; i < 3000 && waiting == 0 && host.state() == QProcess::Running; ++i) {
            // Within a transaction the server's activity reads as it was at the first look.
            watcher->execute(QStringLiteral("select pg_stat_clear_snapshot()"));
            waiting = watcher
                          ->execute(QStringLiteral("select pid from pg_stat_activity where usename = 'DEMO' "
                                                   "and wait_event_type = 'Lock'"))
                          .rows.value(0)
                          .value(0)
                          .toInt();
            if (waiting == 0)
                host.waitForFinished(20); // also notices a host that has ended
        }
        QVERIFY2(waiting != 0, qPrintable("the report never reached its statement: " +
                                          QString::fromUtf8(host.readAllStandardError())));
        switch (fault) {
        case Fault::ShutDown:
            m_cluster->halt(QStringLiteral("fast"));
            break;
        case Fault::Crash:
            m_cluster->halt(QStringLiteral("immediate"));
            break;
        case Fault::SessionKilled:
            watcher->execute(QStringLiteral("select pg_terminate_backend($1::int)"), {waiting});
            break;
        case Fault::None:
            break;
        }
    }
    QVERIFY(host.waitForFinished(120000));
    // What the window showed goes to standard output, the run's verdict to standard error.
    const QString err =
        QString::fromUtf8(host.readAllStandardOutput()) + QString::fromUtf8(host.readAllStandardError());
    locker.reset();
    watcher.reset();
    if (fault == Fault::ShutDown || fault == Fault::Crash)
        m_cluster->start();

    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() != 0, qPrintable(err));
    QVERIFY2(err.contains(says), qPrintable(err));
    QVERIFY2(err.count(says.left(9)) == 1, qPrintable(err)); // one message, not one per layer
    QVERIFY2(!err.contains(u"Senha-"), "a password was shown");

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_oldPdf);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"VEN111.pdf"});
}

QTEST_GUILESS_MAIN(tst_ServerFaults)
#include "tst_serverfaults.moc"
