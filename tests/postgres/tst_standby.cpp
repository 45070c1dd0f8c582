// SPDX-License-Identifier: MIT
// The ERP's session on a server that takes no writes: a session whose transactions are all
// read-only, and a hot standby of a primary. The session's private tables (the IN-clause list,
// the session table, the accounting inconsistencies) live in the session, so the module's own
// statements on them run there as on a primary, and the report printed on a standby is the
// primary's once the standby has replayed its changes.
#include "pgtestcluster.h"
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "postgres/postgresconnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using server::postgres::PostgresConnection;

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

// `uri` for a session whose every transaction is read-only.
QString readOnly(const QString &uri)
{
    return uri + (uri.contains(u'?') ? u'&' : u'?') +
           QStringLiteral("options=-c%20default_transaction_read_only%3Don");
}

struct Outcome
{
    int exitCode = -1;
    QString output; // standard output and error
};

Outcome runHost(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(ERP_HOST_FILE, args);
    if (!process.waitForFinished(600000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// The PDF's text, the print time taken out.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(process.readAllStandardError());
    static const QRegularExpression printTime(QStringLiteral(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"));
    return QString::fromUtf8(process.readAllStandardOutput()).replace(printTime, QStringLiteral("<hora>"));
}

} // namespace

class tst_Standby : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sessionTablesTakeNoWrite_data();
    void sessionTablesTakeNoWrite();
    void sharedTablesRefuseWrites();
    void reportOnStandbyIsThePrimarys();

private:
    QString m_uri;
};

void tst_Standby::initTestCase()
{
    try {
        m_uri = pgtest::withDatabase(
            pgtest::adminUri(), QStringLiteral("somente_leitura_%1").arg(QCoreApplication::applicationPid()));
        run(ERPDB_FILE, {"init", m_uri, "--demo", "--scale", "1", "--seed", "3", "--today", "2026-12-15"});
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
}

void tst_Standby::sessionTablesTakeNoWrite_data()
{
    QTest::addColumn<QStringList>("statements"); // each run in turn; the last one's rows are compared
    QTest::addColumn<QList<int>>("affected");    // rows each statement reports
    QTest::addColumn<QString>("rows");
    QTest::newRow("the IN-clause list as the module writes it")
        << QStringList{"DELETE KAVRA.CLAUSULA_IN WHERE CHAVE = 10",
                       "INSERT INTO KAVRA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( 10 , '501' )",
                       "INSERT INTO KAVRA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( 10 , '502' )",
                       "INSERT INTO KAVRA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( 11 , '2,5' )",
                       "select chave, numero, caracter from kavra.clausula_in order by chave, caracter"}
        << QList<int>{0, 1, 1, 1, -1} << "10|NULL|501;10|NULL|502;11|2.5|NULL";
    QTest::newRow("update and delete by a condition")
        << QStringList{"insert into kavra.clausula_in (chave, caracter) select 20, 'x' from dual",
                       "insert into kavra.clausula_in (chave, caracter, data) values (20, 'y', '05/11/2026')",
                       "update kavra.clausula_in c set caracter = c.caracter || 'z', numero = 7 where "
                       "c.caracter = 'y'",
                       "delete from kavra.clausula_in where caracter = 'x'",
                       "select chave, numero, data, caracter from kavra.clausula_in"}
        << QList<int>{1, 1, 1, 1, -1} << "20|7|2026-11-05 00:00:00|yz";
    QTest::newRow("the session table")
        << QStringList{"insert into kavra.kavra_session (name, n_value, c_value) values ('*BDE*LANGUAGE', 1, "
                       "'pt')",
                       "insert into kavra.kavra_session (name, n_value, c_value) values ('OUTRA', 2, 'x')",
                       "delete kavra.kavra_session where name like '*BDE*%'",
                       "select name, n_value, c_value from kavra.kavra_session"}
        << QList<int>{1, 1, 1, -1} << "OUTRA|2|x";
}

void tst_Standby::sessionTablesTakeNoWrite()
{
    QFETCH(QStringList, statements);
    QFETCH(QList<int>, affected);
    QFETCH(QString, rows);
    auto session = PostgresConnection::open(readOnly(m_uri), QStringLiteral("postgres"));
    session->execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
    db::ResultSet last;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        try {
            last = session->execute(statements[i], {});
        } catch (const db::DatabaseError &e) {
            QFAIL(qPrintable(statements[i] + u": " + e.message()));
        }
        QCOMPARE(last.rowsAffected, affected[i]);
    }
    QCOMPARE(rowsText(last), rows);
    // Another session sees none of them.
    auto other = PostgresConnection::open(readOnly(m_uri), QStringLiteral("postgres"));
    QCOMPARE(rowsText(other->execute(QStringLiteral("select count(*) from kavra.clausula_in"), {})), "0");
}

void tst_Standby::sharedTablesRefuseWrites()
{
    auto session = PostgresConnection::open(readOnly(m_uri), QStringLiteral("postgres"));
    try {
        session->execute(QStringLiteral("delete kavra_fin.conta_corrente_agente where 1 = 0"), {});
        QFAIL("a read-only session wrote a shared table");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 16000);
        QVERIFY2(e.message().contains(u"servidor principal"), qPrintable(e.message()));
    }
}

void tst_Standby::reportOnStandbyIsThePrimarys()
{
    std::unique_ptr<pgtest::PrivateCluster> primary;
    std::unique_ptr<pgtest::StandbyCluster> standby;
    QString primaryUri, standbyUri;
    try {
        primary = std::make_unique<pgtest::PrivateCluster>();
        // Started before the ERP exists: all of it reaches the standby through replication.
        standby = std::make_unique<pgtest::StandbyCluster>(*primary);
        primaryUri = pgtest::withDatabase(primary->uri(), QStringLiteral("erp"));
        standbyUri = pgtest::withDatabase(standby->uri(), QStringLiteral("erp"));
        run(ERPDB_FILE,
            {"init", primaryUri, "--demo", "--scale", "1", "--seed", "5", "--today", "2026-12-15"});
        run(ERPDB_FILE, {"user", primaryUri, "SEM_PAPEL", "--company", "1", "--team", "501:1"});
        // On a standby the role is its members' only (nothing there can grant it for a
        // transaction): the DBA makes the report's user one, on the primary.
        db::postgres::PgConnection::open(primaryUri)
            ->execute(QStringLiteral("GRANT \"KAVRA_USER\" TO \"DEMO\""));
        standby->waitForReplay(primary->uri());
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }

    QTemporaryDir folder;
    const QStringList report{"--user", "DEMO",       "--batch", "ven111",     "--empresa", "1",
                             "--de",   "15/09/2026", "--ate",   "15/12/2026", "--pdf"};
    const QString onPrimary = folder.filePath(QStringLiteral("primario.pdf"));
    const QString onStandby = folder.filePath(QStringLiteral("replica.pdf"));
    Outcome outcome = runHost(QStringList{"--db", primaryUri} + report + QStringList{onPrimary});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.output));
    QVERIFY2(!outcome.output.contains(u"réplica"), qPrintable(outcome.output));
    // Nothing is written on the primary from here on: the standby's last replayed change stays.
    const QString replayed =
        QDateTime::fromMSecsSinceEpoch(
            qRound64(db::postgres::PgConnection::open(standbyUri)
                         ->execute(QStringLiteral(
                             "SELECT extract(epoch FROM pg_last_xact_replay_timestamp())::text"))
                         .rows.value(0)
                         .value(0)
                         .toString()
                         .toDouble() *
                     1000))
            .toLocalTime()
            .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The workbook too: the export reads the same rows.
    const QString workbook = folder.filePath(QStringLiteral("replica.xlsx"));
    outcome = runHost(QStringList{"--db", standbyUri} + report + QStringList{onStandby, "--xlsx", workbook});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.output));
    // The status line: read on a standby, with the time of the last change it replayed.
    static const QRegularExpression readOnStandby(
        QStringLiteral(R"(Lido numa réplica do banco de dados \(servidor em espera\), com os dados até )"
                       R"((\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)\.)"));
    const auto shown = readOnStandby.match(outcome.output);
    QVERIFY2(shown.hasMatch(), qPrintable(outcome.output));
    QCOMPARE(shown.captured(1), replayed);
    const QString primaryText = pdfText(onPrimary);
    QVERIFY2(primaryText.contains(u"Total Geral"), qPrintable(primaryText.left(400)));
    QCOMPARE(pdfText(onStandby), primaryText);
    QVERIFY2(outcome.output.contains(u"Planilha gravada: " + workbook), qPrintable(outcome.output));
    QVERIFY(QFileInfo(workbook).size() > 0);

    // Both servers in one URI, as libpq takes them: prefer-standby reads on the standby.
    const auto hostOf = [](const QString &uri) {
        return QUrlQuery(QUrl(uri).query()).queryItemValue(QStringLiteral("host"));
    };
    const QString both =
        QStringLiteral(
            "postgresql://postgres@/erp?host=%1,%2&port=5432,5432&target_session_attrs=prefer-standby")
            .arg(hostOf(primaryUri), hostOf(standbyUri));
    const QString onEither = folder.filePath(QStringLiteral("qualquer.pdf"));
    outcome = runHost(QStringList{"--db", both} + report + QStringList{onEither});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.output));
    QCOMPARE(pdfText(onEither), primaryText);
    {
        auto session = PostgresConnection::open(both, QStringLiteral("DEMO"));
        QVERIFY(session->isHotStandby());
        session->enableRole(QString());
        // The accounting review's clearing writes the shared table of pending inconsistencies.
        try {
            session->execute(
                QStringLiteral("BEGIN KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; "
                               "DELETE KAVRA_FIS.INCONSISTENCIA_CONTABILIZACAO; END;"),
                {});
            QFAIL("the clearing ran on a standby");
        } catch (const db::DatabaseError &e) {
            QCOMPARE(e.code(), 16000);
            QVERIFY2(e.message().contains(u"servidor principal"), qPrintable(e.message()));
        }
    }

    // A user who is not a member is told why the standby refuses the role.
    outcome = runHost(QStringList{"--db", standbyUri, "--user", "SEM_PAPEL", "--batch", "ven111", "--empresa",
                                  "1", "--de", "15/09/2026", "--ate", "15/12/2026", "--pdf",
                                  folder.filePath(QStringLiteral("sem.pdf"))});
    QVERIFY(outcome.exitCode != 0);
    QVERIFY2(outcome.output.contains(u"réplica somente para leitura") &&
                 outcome.output.contains(u"ORA-16000"),
             qPrintable(outcome.output));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("sem.pdf"))));

    // The DBA's administration writes: on the standby it says it needs the primary.
    QProcess erpdb;
    erpdb.start(ERPDB_FILE, {"user", standbyUri, "OUTRO", "--company", "1", "--team", "501:1"});
    QVERIFY(erpdb.waitForFinished(120000));
    const QString said = QString::fromUtf8(erpdb.readAllStandardError());
    QVERIFY(erpdb.exitCode() != 0);
    QVERIFY2(said.contains(u"ORA-16000") && said.contains(u"servidor principal"), qPrintable(said));
}

QTEST_GUILESS_MAIN(tst_Standby)
#include "tst_standby.moc"
