// SPDX-License-Identifier: MIT
// The ERP's session on a server that takes no writes: a session whose transactions are all
// read-only, as every transaction on a hot standby is. The session's private tables (the
// IN-clause list, the session table, the accounting inconsistencies) live in the session, so
// the module's own statements on them run there as on a primary.
#include "pgtestcluster.h"
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "postgres/postgresconnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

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

} // namespace

class tst_Standby : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sessionTablesTakeNoWrite_data();
    void sessionTablesTakeNoWrite();
    void sharedTablesRefuseWrites();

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

QTEST_GUILESS_MAIN(tst_Standby)
#include "tst_standby.moc"
