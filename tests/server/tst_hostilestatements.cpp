// SPDX-License-Identifier: MIT
// Statements an attacker or an unlucky program sends: deep nesting, huge results, odd quoting,
// several statements in one text, operators Oracle does not have. Each gets Oracle's error (or
// its answer) at once, and the server stays up and unchanged.
#include "serverfixture.h"

#include "db/databaseerror.h"

#include <QTest>

class tst_HostileStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void severalStatementsChangeNothing();

private:
    ServerFixture m_fixture;
    std::unique_ptr<db::Connection> m_db;
};

namespace {

QString repeated(const QString &text, int times)
{
    QString out;
    out.reserve(text.size() * times);
    for (int k = 0; k < times; ++k)
        out += text;
    return out;
}

QString nested(const QString &open, const QString &inner, const QString &close, int depth)
{
    return repeated(open, depth) + inner + repeated(close, depth);
}

} // namespace

void tst_HostileStatements::initTestCase()
{
    // Some statements write a business table: on PostgreSQL that takes the ERP's writer role,
    // since the application role only reads them.
    m_db = m_fixture.connectWriter(QStringLiteral("TESTE"));
    ServerFixture::run(
        *m_db, {QStringLiteral("insert into kavra_fis.empresa (codigo_empresa, uf) values (1, 'SP')")});
}

void tst_HostileStatements::statements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // rows, or the error's code

    // Nesting: refused with ORA-03095 before any recursion runs out of stack.
    QTest::newRow("parentheses 10,000 deep") << "select " + nested("(", "1", ")", 10000) + " from dual"
                                             << "ORA-03095";
    QTest::newRow("parentheses 5,000 deep, unclosed") << "select " + repeated("(", 5000) + "1 from dual"
                                                      << "ORA-03095";
    QTest::newRow("NVL 10,000 deep") << "select " + nested("nvl(", "1", ", 2)", 10000) + " from dual"
                                     << "ORA-03095";
    QTest::newRow("subqueries 10,000 deep")
        << nested("select * from (", "select 1 from dual", ")", 10000) << "ORA-03095";
    QTest::newRow("CASE 10,000 deep")
        << "select " + nested("case when 1 = 1 then ", "1", " end", 10000) + " from dual"
        << "ORA-03095";
    QTest::newRow("blocks 10,000 deep") << nested("begin ", "null;", " end;", 10000) << "ORA-06550";
    QTest::newRow("parentheses 20 deep work") << "select " + nested("(", "1", ")", 20) + " from dual"
                                              << "1";
    // Each level of a call is translated once: 30 levels took minutes when each level did its
    // arguments twice.
    QTest::newRow("ABS 30 deep") << "select " + nested("abs(", "-1", ")", 30) + " from dual"
                                 << "1";
    QTest::newRow("NVL and ABS 12 deep each")
        << "select " + nested("nvl(abs(", "-1", "), 2)", 12) + " from dual"
        << "1";
    QTest::newRow("100,000 signs") << "select " + repeated("- ", 100001) + "1 from dual"
                                   << "-1";

    // Size: VARCHAR2 results stop at 4,000 bytes; long chains of operators take linear time.
    QTest::newRow("a pad is cut at 4,000 bytes") << "select length(rpad('a', 100000, 'a')) from dual"
                                                 << "4000";
    QTest::newRow("a pad of two-byte letters is cut between letters")
        << "select length(lpad('x', 5000, 'ç')) from dual"
        << "2000";
    QTest::newRow("a replacement of 16 MB")
        << "select replace(rpad('a', 100000, 'a'), 'a', rpad('b', 10000, 'b')) "
           "from dual"
        << "ORA-01489";
    QTest::newRow("a concatenation over 4,000 bytes") << "select rpad('x', 4000, 'x') || 'y' from dual"
                                                      << "ORA-01489";
    QTest::newRow("CONCAT over 4,000 bytes")
        << "select concat(rpad('x', 3000, 'x'), rpad('y', 3000, 'y')) from dual"
        << "ORA-01489";
    QTest::newRow("a string literal over 4,000 bytes")
        << "select '" + repeated(QStringLiteral("a"), 4001) + "' from dual"
        << "ORA-01704";
    QTest::newRow("100,000 chained divisions")
        << "select 1" + repeated(QStringLiteral(" / 1"), 100000) + " from dual"
        << "ORA-03095";
    QTest::newRow("100,000 chained sums")
        << "select 0" + repeated(QStringLiteral(" + 1"), 100000) + " from dual"
        << "ORA-03095";
    QTest::newRow("1,000 chained divisions")
        << "select 1" + repeated(QStringLiteral(" / 1"), 1000) + " from dual"
        << "1";
    QTest::newRow("1,000 alternating sums")
        << "select 0" + repeated(QStringLiteral(" + 2 - 1"), 500) + " from dual"
        << "500";

    // Quoting.
    QTest::newRow("a doubled quote in a string") << "select 'it''s' from dual"
                                                 << "it's";
    QTest::newRow("an unterminated string") << "select 'abc from dual"
                                            << "ORA-01756";
    QTest::newRow("an unterminated quoted name") << "select \"abc from dual"
                                                 << "ORA-01740";
    QTest::newRow("an empty quoted name") << "select \"\" from dual"
                                          << "ORA-01741";
    QTest::newRow("a quote inside q-quoting") << "select q'<'; drop table dual; '>' from dual"
                                              << "'; drop table dual; '";
    QTest::newRow("a comment hiding the rest") << "select 1 from dual -- ; drop table dual"
                                               << "1";

    // Several statements in one text: Oracle takes one.
    QTest::newRow("two queries") << "select 1 from dual; select 2 from dual"
                                 << "ORA-00911";
    QTest::newRow("a trailing semicolon is taken") << "select 1 from dual;"
                                                   << "1";
    QTest::newRow("two semicolons") << "select 1 from dual;;"
                                    << "ORA-00911";
    QTest::newRow("a block followed by a statement") << "begin null; end; select 1 from dual"
                                                     << "ORA-06550";

    // What SQLite would answer quietly.
    QTest::newRow("@ is not a parameter") << "select @x from dual"
                                          << "ORA-00911";
    QTest::newRow("% is not an operator") << "select 5 % 2 from dual"
                                          << "ORA-00911";
    QTest::newRow("|| and + from the left") << "select 'a' || 1 + 2 from dual"
                                            << "ORA-01722";
    QTest::newRow("CAST of text that is not a number") << "select cast('abc' as number) from dual"
                                                       << "ORA-01722";
    QTest::newRow("CAST rounds to the scale") << "select cast(123.456 as number(5, 2)) from dual"
                                              << "123.46";
    QTest::newRow("CAST beyond the precision") << "select cast(12345.6 as number(5, 2)) from dual"
                                               << "ORA-01438";
    QTest::newRow("CAST to text too short") << "select cast('12345' as varchar2(3)) from dual"
                                            << "ORA-25137";
    QTest::newRow("CAST to CHAR pads") << "select cast('ab' as char(4)) || '|' from dual"
                                       << "ab  |";
    QTest::newRow("a literal beyond NUMBER's range") << "select 1e400 from dual"
                                                     << "ORA-01426";
    QTest::newRow("a result beyond NUMBER's range") << "select 1e100 * 1e100 from dual"
                                                    << "ORA-01426";
    QTest::newRow("a value longer than its column")
        << "insert into kavra_fis.empresa (codigo_empresa, uf) values (2, rpad('x', 3000, 'x'))"
        << "ORA-12899";
}

void tst_HostileStatements::statements()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QString got;
    try {
        got = rowsText(m_db->execute(sql, {}));
    } catch (const db::DatabaseError &e) {
        got = e.message().left(9);
    }
    QCOMPARE(got, expected);
    // The session still answers.
    QCOMPARE(rowsText(m_db->execute(QStringLiteral("select count(*) from kavra_fis.empresa"), {})),
             QStringLiteral("1"));
}

void tst_HostileStatements::severalStatementsChangeNothing()
{
    QVERIFY_THROWS_EXCEPTION(
        db::DatabaseError,
        m_db->execute(QStringLiteral("delete kavra_fis.empresa where codigo_empresa = 1; drop table dual"),
                      {}));
    QCOMPARE(rowsText(m_db->execute(QStringLiteral("select uf from kavra_fis.empresa"), {})),
             QStringLiteral("SP"));
    QCOMPARE(rowsText(m_db->execute(QStringLiteral("select dummy from dual"), {})), QStringLiteral("X"));
}

QTEST_GUILESS_MAIN(tst_HostileStatements)
#include "tst_hostilestatements.moc"
