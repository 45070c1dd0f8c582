// SPDX-License-Identifier: MIT
// Only the functions the Oracle front knows reach the server: SQLite's own (which leak
// addresses, allocate gigabytes or load code) and any other name are unknown to Oracle,
// ORA-00904, while the Oracle functions, aggregates and analytic functions still work.
#include "serverfixture.h"

#include "db/databaseerror.h"

#include <QTest>

// Sends SQL text through one session of user TESTE and compares what comes back, rows or error
// code, with a written expectation. initTestCase() opens that session and adds two companies, SP
// and RJ, through the admin connection; calls_data() lists the statements with their expected
// text, and Qt Test runs calls() once for each of them. The session and the company rows are
// shared by all the statements, so none may change the table, and calls() counts the companies
// again after each one.
class tst_UnknownFunctions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void calls_data();
    void calls();

private:
    ServerFixture m_fixture;
    // Declared after the fixture, so it is destroyed first and the session closes while the
    // fixture still exists.
    std::unique_ptr<db::Connection> m_db;
};

void tst_UnknownFunctions::initTestCase()
{
    m_db = m_fixture.connect(QStringLiteral("TESTE"));
    ServerFixture::run(
        *m_fixture.admin(),
        {QStringLiteral("insert into kavra_fis.empresa (codigo_empresa, uf) values (1, 'SP')"),
         QStringLiteral("insert into kavra_fis.empresa (codigo_empresa, uf) values (2, 'RJ')"),
         // TESTE may see both (on PostgreSQL the server shows a session no other company's rows).
         QStringLiteral("insert into kavra.usuario_empresa (username, codigo_empresa) values ('TESTE', 1)"),
         QStringLiteral("insert into kavra.usuario_empresa (username, codigo_empresa) values ('TESTE', 2)")});
}

void tst_UnknownFunctions::calls_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // rows, or the error's code

    QTest::newRow("the full-text tokenizer's address") << "select fts3_tokenizer('simple') from dual"
                                                       << "ORA-00904";
    QTest::newRow("two gigabytes of zeros") << "select length(zeroblob(2000000000)) from dual"
                                            << "ORA-00904";
    QTest::newRow("random bytes") << "select randomblob(16) from dual"
                                  << "ORA-00904";
    QTest::newRow("loading a library") << "select load_extension('/tmp/x.so') from dual"
                                       << "ORA-00904";
    QTest::newRow("the library's version") << "select sqlite_version() from dual"
                                           << "ORA-00904";
    QTest::newRow("a compile option") << "select sqlite_compileoption_used('THREADSAFE') from dual"
                                      << "ORA-00904";
    QTest::newRow("printf") << "select printf('%s', uf) from kavra_fis.empresa"
                            << "ORA-00904";
    QTest::newRow("hex") << "select hex(uf) from kavra_fis.empresa"
                         << "ORA-00904";
    QTest::newRow("quote") << "select quote(uf) from kavra_fis.empresa"
                           << "ORA-00904";
    QTest::newRow("unicode") << "select unicode(uf) from kavra_fis.empresa"
                             << "ORA-00904";
    QTest::newRow("likelihood") << "select likelihood(1, 0.5) from dual"
                                << "ORA-00904";
    QTest::newRow("an R-tree's node") << "select rtreenode(2, 'x') from dual"
                                      << "ORA-00904";
    QTest::newRow("in a WHERE clause")
        << "select count(*) from kavra_fis.empresa where randomblob(4) is not null"
        << "ORA-00904";
    // The unknown name sits inside MAX inside a scalar subquery, so the check has to reach nested
    // calls, not just the outer select list.
    QTest::newRow("in a subquery") << "select (select max(hex(uf)) from kavra_fis.empresa) from dual"
                                   << "ORA-00904";
    // The refusal must come before the block does any work: a delete that removed a company would
    // also show in the count calls() makes afterwards.
    QTest::newRow("inside a block") << "begin delete kavra_fis.empresa where hex(uf) = '5350'; end;"
                                    << "ORA-00904";
    // The front writes SQLite's TYPEOF itself for DECODE; a statement that names it calls a
    // function Oracle does not have.
    QTest::newRow("TYPEOF, which only the front may write") << "select typeof(uf) from kavra_fis.empresa"
                                                            << "ORA-00904";
    QTest::newRow("TYPEOF beside a DECODE")
        << "select decode(uf, 'SP', 1, 0) + length(typeof(uf)) from kavra_fis.empresa"
        << "ORA-00904";
    QTest::newRow("a name nobody has") << "select nenhuma(1) from dual"
                                       << "ORA-00904";

    // What Oracle has keeps working.
    QTest::newRow("Oracle functions") << "select upper('sp') || nvl(null, 'x') || substr('abc', 2) from dual"
                                      << "SPxbc";
    QTest::newRow("aggregates") << "select count(*) || max(uf) || min(uf) from kavra_fis.empresa"
                                << "2SPRJ";
    // COALESCE gives 3 and NULLIF(1, 1) gives NULL, which Oracle's || treats as empty text, so the
    // result is "3" and not NULL.
    QTest::newRow("COALESCE and NULLIF") << "select coalesce(null, null, 3) || nullif(1, 1) from dual"
                                         << "3";
    // By uf, RJ (company 2) comes before SP (company 1). Company 1 is therefore second in all
    // three rankings with RJ as its LAG, and company 2 is first with no LAG. The outer ORDER BY
    // then puts company 1 first again.
    QTest::newRow("analytic functions")
        << "select codigo_empresa, row_number() over (order by uf), rank() over (order by uf), "
           "dense_rank() over (order by uf), lag(uf) over (order by uf) from kavra_fis.empresa order by 1"
        << "1|2|2|2|RJ;2|1|1|1|NULL";
    QTest::newRow("DECODE and ROWNUM, which the front rewrites")
        << "select decode(uf, 'SP', 'paulista', 'outro') from kavra_fis.empresa where rownum = 1 and "
           "codigo_empresa = 1"
        << "paulista";
    QTest::newRow("a package function") << "select kavra.pkg_kavra.get_empresa from dual"
                                        << "1";
}

void tst_UnknownFunctions::calls()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QString got;
    try {
        got = rowsText(m_db->execute(sql, {}));
    } catch (const db::DatabaseError &e) {
        // Nine characters are the length of "ORA-00904", so only the code is compared. Any other
        // database error shows its own code in the failed comparison.
        got = e.message().left(9);
    }
    QCOMPARE(got, expected);
    // Run after refused and accepted statements alike: the session must still answer after an
    // error, and both companies must still be there.
    QCOMPARE(rowsText(m_db->execute(QStringLiteral("select count(*) from kavra_fis.empresa"), {})),
             QStringLiteral("2"));
}

QTEST_MAIN(tst_UnknownFunctions)
#include "tst_unknownfunctions.moc"
