// SPDX-License-Identifier: MIT
// The Oracle behaviours of the embedded server, as (statement, expected rows) cases.
#include "conformancecases.h"
#include "serverfixture.h"

#include "db/databaseerror.h"

#include <QDateTime>
#include <QTest>

class tst_OracleFront : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void conformance_data();
    void conformance();
    void columnNames_data();
    void columnNames();
    void fieldTypes();
    void boundValues_data();
    void boundValues();
    void boundNumbersOfEveryType_data();
    void boundNumbersOfEveryType();
    void textConvertedOnInsert_data();
    void textConvertedOnInsert();
    void blocksAndCompany();
    void blockIsAtomic();
    void blockHandlers_data();
    void blockHandlers();
    void rolePassword();
    void roleGuardsTheData();
    void sessionPrivacy();
    void sysdateHasTimeOfDay();
    void statementsRunAgain();

private:
    ServerFixture m_fixture;
    std::unique_ptr<db::Connection> m_db;
};

void tst_OracleFront::initTestCase()
{
    ServerFixture::run(
        *m_fixture.admin(),
        {
            QStringLiteral("insert into kavra.usuario (username, nome) values ('TESTER', 'Tester')"),
            QStringLiteral(
                "insert into kavra.usuario_empresa (username, codigo_empresa) values ('TESTER', 2)"),
            QStringLiteral("insert into kavra_fis.empresa (codigo_empresa, razao_social, uf, cidade) "
                           "values (1, 'Comércio Ação Ltda', 'SP', 'São Paulo')"),
            QStringLiteral(
                "insert into kavra_fis.empresa (codigo_empresa, razao_social, uf) values (2, 'Beta', 'RJ')"),
            QStringLiteral(
                "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) "
                "values (7, 'Agente Sete', 70)"),
            QStringLiteral(
                "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) "
                "values (8, 'Agente Oito', 80)"),
            QStringLiteral("insert into kavra_rh.funcionario (codigo_funcionario, username, id_entidade) "
                           "values (1, 'OITO', 80)"),
            QStringLiteral(
                "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) "
                "values (1, '10', 'Dez')"),
            QStringLiteral(
                "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) "
                "values (2, '9', 'Nove')"),
            QStringLiteral(
                "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) "
                "values (3, 'X1', 'Letras')"),
            QStringLiteral(
                "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, situacao, "
                "numero_nota, data_emissao) values (1, 2, 'N', 15, "
                "to_date('05/11/2026 10:30', 'dd/mm/yyyy hh24:mi'))"),
            QStringLiteral(
                "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, situacao, "
                "numero_nota, data_emissao) values (2, 2, 'C', 16, to_date('20/12/2026', 'dd/mm/yyyy'))"),
        });
    // The cases write business tables too: on PostgreSQL that takes the ERP's writer role,
    // since the application role only reads them.
    m_db = m_fixture.connectWriter(QStringLiteral("tester"));
}

void tst_OracleFront::statements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // rows, or the Oracle error code

    // The empty string is NULL, and || treats NULL as empty.
    QTest::newRow("empty literal is null") << "select count(*) from dual where '' is null"
                                           << "1";
    QTest::newRow("nvl of empty literal") << "select nvl('', 'vazio') from dual"
                                          << "vazio";
    QTest::newRow("concat skips null") << "select 'a' || null || 'b' from dual"
                                       << "ab";
    QTest::newRow("concat of nulls is null") << "select null || '' from dual"
                                             << "NULL";
    QTest::newRow("concat of a number uses the session's decimal comma")
        << "select 'x' || 1.5 || 'y' from dual"
        << "x1,5y";
    QTest::newRow("concat and addition on one level, from the left") << "select 1 + 2 || 'z' from dual"
                                                                     << "3z";
    QTest::newRow("concat of columns with alias")
        << "select codigo_empresa || ' - ' || uf sigla from kavra_fis.empresa order by 1"
        << "1 - SP;2 - RJ";
    QTest::newRow("concat with null column")
        << "select cidade || '/' || uf from kavra_fis.empresa order by codigo_empresa"
        << "São Paulo/SP;/RJ";

    // Identifiers and names.
    QTest::newRow("unknown quoted identifier is an error, not a string") << "select \"nada\" from dual"
                                                                         << "ORA-00904";
    QTest::newRow("quoted alias keeps its spelling in order by")
        << "select * from (select codigo_empresa \"Código\" from kavra_fis.empresa) order by \"Código\" desc"
        << "2;1";
    QTest::newRow("unknown table") << "select * from kavra.nao_existe"
                                   << "ORA-00942";
    QTest::newRow("package function without parentheses")
        << "select kavra.pkg_kavra.get_empresa empresa from dual"
        << "1";
    QTest::newRow("package function with parentheses")
        << "select KAVRA.PKG_KAVRA.Get_Empresa() EMPRESA from dual"
        << "1";
    QTest::newRow("unknown package member") << "select kavra.pkg_kavra.nao_existe from dual"
                                            << "ORA-00904";
    QTest::newRow("user is the session user") << "select user, trim(user) from dual"
                                              << "TESTER|TESTER";
    QTest::newRow("company permission") << "select codigo_empresa from kavra_fis.empresa "
                                           "where kavra.permissao_empresa(codigo_empresa) = 1"
                                        << "2";

    // Comparisons and arithmetic.
    QTest::newRow("like is case-sensitive") << "select count(*) from dual where 'ABC' like 'a%'"
                                            << "0";
    QTest::newRow("like matches same case") << "select count(*) from dual where 'abc' like 'a%'"
                                            << "1";
    QTest::newRow("like on accented text")
        << "select razao_social from kavra_fis.empresa where razao_social like '%Ação%'"
        << "Comércio Ação Ltda";
    QTest::newRow("division never truncates") << "select 7 / 2, 1 / 4 * 2 from dual"
                                              << "3.5|0.5";
    QTest::newRow("upper converts accented letters") << "select upper('ação é'), lower('ÇÃO') from dual"
                                                     << "AÇÃO É|ção";
    QTest::newRow("substr and trim of blanks give null") << "select substr('abc', 5), trim('   ') from dual"
                                                         << "NULL|NULL";
    QTest::newRow("decode with null search") << "select decode(null, null, 'nulo', 'outro') from dual"
                                             << "nulo";
    QTest::newRow("decode with number and float") << "select decode(0.0, 0, 'zero', 'outro') from dual"
                                                  << "zero";
    QTest::newRow("to_char with sign position") << "select to_char(1, '09'), to_char(7, 'FM00000') from dual"
                                                << " 01|00007";
    QTest::newRow("to_char of a text code")
        << "select to_char(codigo_equipe_venda, 'FM00000') from kavra_ven.equipe_venda "
           "where id_equipe_venda < 3 order by 1"
        << "00009;00010";
    QTest::newRow("to_number of a text that is not a number")
        << "select to_number(codigo_equipe_venda) from kavra_ven.equipe_venda order by 1"
        << "ORA-01722";
    QTest::newRow("to_number orders numerically")
        << "select codigo_equipe_venda from kavra_ven.equipe_venda where id_equipe_venda < 3 "
           "order by to_number(codigo_equipe_venda)"
        << "9;10";
    QTest::newRow("trunc of a date")
        << "select trunc(to_date('15/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS')) from dual"
        << "2026-12-15 00:00:00";
    QTest::newRow("date literal")
        << "select count(*) from dual where date '2026-12-15' = to_date('15/12/2026', 'DD/MM/YYYY')"
        << "1";

    // Joins, analytics, set operators.
    QTest::newRow("old-style outer join keeps unmatched rows")
        << "select r.codigo_representante, f.username from kavra_fin.representante r, kavra_rh.funcionario f "
           "where r.id_entidade = f.id_entidade (+) order by r.codigo_representante"
        << "7|NULL;8|OITO";
    QTest::newRow("outer join with a later condition on the joined table")
        << "select r.codigo_representante from kavra_fin.representante r, kavra_rh.funcionario f "
           "where r.id_entidade = f.id_entidade(+) and nvl(f.username, 'X') = 'X'"
        << "7";
    QTest::newRow("analytic count over a partition, all peers")
        << "select x, count(*)over(partition by x order by x) n from "
           "(select 1 x from dual union all select 1 from dual union all select 2 from dual) order by x"
        << "1|2;1|2;2|1";
    QTest::newRow("nulls sort last when ascending") << "select cidade from kavra_fis.empresa order by cidade"
                                                    << "São Paulo;NULL";
    QTest::newRow("nulls sort first when descending, in every item")
        << "select uf, cidade from kavra_fis.empresa order by uf desc, cidade desc"
        << "SP|São Paulo;RJ|NULL";
    QTest::newRow("explicit nulls first kept")
        << "select cidade from kavra_fis.empresa order by cidade nulls first"
        << "NULL;São Paulo";
    QTest::newRow("minus") << "select codigo_empresa from kavra_fis.empresa minus select 1 from dual"
                           << "2";
    QTest::newRow("delete without from") << "delete kavra.clausula_in where chave = 99"
                                         << "";
}

void tst_OracleFront::statements()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    try {
        const db::ResultSet result = m_db->execute(sql, {});
        QCOMPARE(rowsText(result), expected);
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.message().left(9), expected);
    }
}

void tst_OracleFront::conformance_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    for (const ConformanceCase &c : conformanceCases())
        QTest::newRow(c.name) << QString::fromUtf8(c.sql) << QString::fromUtf8(c.expected);
}

void tst_OracleFront::conformance()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // A case named for the administrator runs in the administrator's session.
    const bool asAdministrator =
        QString::fromUtf8(QTest::currentDataTag()).endsWith(QLatin1String("(administrator)"));
    const std::unique_ptr<db::Connection> admin = asAdministrator ? m_fixture.admin() : nullptr;
    db::Connection &connection = asAdministrator ? *admin : *m_db;
    try {
        const db::ResultSet result = connection.execute(sql, {});
        QCOMPARE(rowsText(result), expected);
    } catch (const db::DatabaseError &e) {
        QCOMPARE(expected.size() == 9 ? e.message().left(9) : e.message(), expected);
    }
}

void tst_OracleFront::columnNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("unquoted names fold to upper case")
        << "select codigo_empresa, razao_social nome, 1 as um from kavra_fis.empresa"
        << QStringList{"CODIGO_EMPRESA", "NOME", "UM"};
    QTest::newRow("quoted names keep their spelling")
        << "SELECT SYSDATE \"Data\", 1 \"Código\" FROM DUAL" << QStringList{"Data", "Código"};
    QTest::newRow("star from a schema table")
        << "select * from kavra.usuario" << QStringList{"USERNAME", "NOME"};
    QTest::newRow("count star") << "select count(*) from dual" << QStringList{"COUNT(*)"};
    QTest::newRow("expressions keep the text they were written with")
        << "select 1 + 2, nvl(uf, 'x'), a.codigo_empresa * 2, decode(uf, 'SP', 1, 2), user from "
           "kavra_fis.empresa a"
        << QStringList{"1 + 2", "NVL(UF, 'x')", "A.CODIGO_EMPRESA * 2", "DECODE(UF, 'SP', 1, 2)", "USER"};
    QTest::newRow("names differing in case only")
        << "select 1 \"a\", 2 \"A\", 3 \"Aa\" from dual" << QStringList{"a", "A", "Aa"};
    QTest::newRow("a conversion the server adds leaves the name as written")
        << "select data_emissao || 'x', upper(data_emissao) from kavra_mat.nota_saida"
        << QStringList{"DATA_EMISSAO || 'x'", "UPPER(DATA_EMISSAO)"};
    QTest::newRow("LISTAGG keeps its name")
        << "select listagg(uf, ',') within group (order by uf) from kavra_fis.empresa"
        << QStringList{"LISTAGG(UF, ',') WITHIN GROUP (ORDER BY UF)"};
    QTest::newRow("lower-case names through a subquery")
        << "select * from (select 1 \"total\", 2 \"Total\" from dual)" << QStringList{"total", "Total"};
}

void tst_OracleFront::columnNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QStringList got;
    for (const auto &c : m_db->execute(sql, {}).columns)
        got << c.name;
    QCOMPARE(got, names);
}

void tst_OracleFront::fieldTypes()
{
    const auto r = m_db->execute(
        QStringLiteral("select codigo_empresa, razao_social, sysdate, "
                       "sum(codigo_empresa), logotipo, nvl(cidade, 'x') "
                       "from kavra_fis.empresa group by codigo_empresa, razao_social, logotipo, cidade"),
        {});
    const QList<db::FieldType> expected = {db::FieldType::Float,    db::FieldType::String,
                                           db::FieldType::DateTime, db::FieldType::Float,
                                           db::FieldType::Blob,     db::FieldType::String};
    QCOMPARE(r.columns.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(r.columns[i].type, expected[i]);
    QCOMPARE(r.columns[1].size, 100);
    QCOMPARE(r.rows[0][0].typeId(), int(QMetaType::Double));
    QCOMPARE(r.rows[0][2].typeId(), int(QMetaType::QDateTime));
}

void tst_OracleFront::boundValues_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bound empty string is null")
        << "select nvl(:v, 'nulo') from dual" << QVariant(QString()) << "nulo";
    QTest::newRow("bound empty but not null string is null")
        << "select nvl(:v, 'nulo') from dual" << QVariant(QStringLiteral("")) << "nulo";
    QTest::newRow("repeated name takes one value")
        << "select decode(:v, 0, 'todos', :V) from dual" << QVariant(7.0) << "7";
    QTest::newRow("text zero chooses all, as a number")
        << "select decode(:v, 0, 'todos', :v) from dual" << QVariant(QStringLiteral("0")) << "todos";
    QTest::newRow("float zero chooses all")
        << "select decode(:v, 0, 'todos', :v) from dual" << QVariant(0.0) << "todos";
    QTest::newRow("date parameter compares with date column")
        << "select count(*) from dual where to_date('15/12/2026', 'DD/MM/YYYY') between :v and :v"
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(0, 0))) << "1";
    // A typed search value always travels as text; Oracle compares it with a number column
    // as a number (so '10' is greater than 2).
    QTest::newRow("text value against a number column, equal")
        << "select count(*) from (select codigo_empresa \"Código\" from kavra_fis.empresa) where \"Código\" "
           "= :v"
        << QVariant(QStringLiteral("1")) << "1";
    QTest::newRow("text value against a number column, ordered numerically")
        << "select count(*) from (select codigo_empresa \"Código\" from kavra_fis.empresa) where \"Código\" "
           "< :v"
        << QVariant(QStringLiteral("10")) << "2";
    QTest::newRow("upper of a number column compares as text")
        << "select count(*) from (select codigo_empresa \"Código\" from kavra_fis.empresa) where "
           "upper(\"Código\") like :v"
        << QVariant(QStringLiteral("%2%")) << "1";
    // A typed date travels as text too, and Oracle reads it with the session's date format.
    QTest::newRow("text value against a date column")
        << "select numero_nota from kavra_mat.nota_saida where data_emissao = :v"
        << QVariant(QStringLiteral("20/12/2026")) << "16";
    QTest::newRow("text value ordered against a date column")
        << "select count(*) from kavra_mat.nota_saida where data_emissao < :v"
        << QVariant(QStringLiteral("01/12/2026")) << "1";
    QTest::newRow("date value against a date column")
        << "select numero_nota from kavra_mat.nota_saida where data_emissao = :v"
        << QVariant(QDateTime(QDate(2026, 12, 20), QTime(0, 0))) << "16";
    QTest::newRow("a lookup's contains search on a date column")
        << "select count(*) from (select data_emissao \"Emissão\" from kavra_mat.nota_saida) where "
           "upper(\"Emissão\") like :v"
        << QVariant(QStringLiteral("%05/11%")) << "1";
    QTest::newRow("a lookup's search on a number column with text that is no number")
        << "select count(*) from (select codigo_empresa \"Código\" from kavra_fis.empresa) where \"Código\" "
           "= :v"
        << QVariant(QStringLiteral("um")) << "ORA-01722";
    // ROWNUM against a bound value follows the rules it follows against a literal: a count
    // below one, or Null, passes no row (the comparison is false or unknown for the first row).
    const QString upTo =
        QStringLiteral("select count(*) from (select 1 from kavra_fis.empresa where rownum <= :v)");
    QTest::newRow("rownum up to a bound number") << upTo << QVariant(1) << "1";
    QTest::newRow("rownum up to a bound fraction") << upTo << QVariant(1.5) << "1";
    QTest::newRow("rownum up to more than there are") << upTo << QVariant(5) << "2";
    QTest::newRow("rownum up to a bound zero") << upTo << QVariant(0) << "0";
    QTest::newRow("rownum up to a bound negative") << upTo << QVariant(-1) << "0";
    QTest::newRow("rownum up to a bound null") << upTo << QVariant() << "0";
    QTest::newRow("rownum up to a bound text, as a number") << upTo << QVariant(QStringLiteral("1")) << "1";
    QTest::newRow("rownum below a bound number")
        << "select count(*) from (select 1 from kavra_fis.empresa where rownum < :v)" << QVariant(2) << "1";
    QTest::newRow("rownum below a bound one")
        << "select count(*) from (select 1 from kavra_fis.empresa where rownum < :v)" << QVariant(1) << "0";
    QTest::newRow("rownum equal to a bound one")
        << "select count(*) from (select 1 from kavra_fis.empresa where rownum = :v)" << QVariant(1) << "1";
    QTest::newRow("rownum equal to a bound two")
        << "select count(*) from (select 1 from kavra_fis.empresa where rownum = :v)" << QVariant(2) << "0";
    QTest::newRow("rownum above a bound zero")
        << "select count(*) from (select 1 from kavra_fis.empresa where rownum > :v)" << QVariant(0) << "2";
    QTest::newRow("rownum above a bound null")
        << "select count(*) from (select 1 from kavra_fis.empresa where rownum > :v)" << QVariant() << "0";
    QTest::newRow("rownum up to arithmetic on a bound value") << "select count(*) from (select 1 from "
                                                                 "kavra_fis.empresa where rownum <= :v + 1)"
                                                              << QVariant(0) << "1";
    QTest::newRow("bound number at least rownum")
        << "select count(*) from (select 1 from kavra_fis.empresa where :v >= rownum)" << QVariant(1) << "1";
    QTest::newRow("rownum up to a bound number, counted in the block")
        << "select count(*) from kavra_fis.empresa where rownum <= :v" << QVariant(1) << "1";
    QTest::newRow("search value with quotes stays data")
        << "select count(*) from kavra_fis.empresa where razao_social like :v"
        << QVariant(QStringLiteral("%' or '1'='1")) << "0";
}

void tst_OracleFront::boundValues()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    db::ParamValues params;
    params.insert(QStringLiteral("V"), value);
    try {
        QCOMPARE(rowsText(m_db->execute(sql, params)), expected);
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.message().left(9), expected);
    }
}

void tst_OracleFront::boundNumbersOfEveryType_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    // Every integer type travels as a number, whatever its width or sign (char types are
    // numbers in a variant); one of them used to travel as its text on one backend or the
    // other, and came back as a text column.
    QTest::newRow("char") << QVariant::fromValue(char(5)) << 5.0;
    QTest::newRow("signed char") << QVariant::fromValue<signed char>(-5) << -5.0;
    QTest::newRow("unsigned char") << QVariant::fromValue<uchar>(200) << 200.0;
    QTest::newRow("short") << QVariant::fromValue<short>(-300) << -300.0;
    QTest::newRow("unsigned short") << QVariant::fromValue<ushort>(60000) << 60000.0;
    QTest::newRow("int") << QVariant(-7) << -7.0;
    QTest::newRow("unsigned int") << QVariant(4000000000u) << 4000000000.0;
    QTest::newRow("long") << QVariant::fromValue(-5000000000L) << -5000000000.0;
    QTest::newRow("unsigned long") << QVariant::fromValue(5000000000UL) << 5000000000.0;
    QTest::newRow("long long") << QVariant(qlonglong(-5000000000LL)) << -5000000000.0;
    QTest::newRow("unsigned long long") << QVariant(qulonglong(5000000000ULL)) << 5000000000.0;
    QTest::newRow("float") << QVariant(2.5f) << 2.5;
    QTest::newRow("double") << QVariant(2.5) << 2.5;
    QTest::newRow("bool") << QVariant(true) << 1.0;
}

void tst_OracleFront::boundNumbersOfEveryType()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    db::ParamValues params;
    params.insert(QStringLiteral("V"), value);
    db::ResultSet result;
    try {
        result = m_db->execute(QStringLiteral("select :v, :v + 1 from dual"), params);
    } catch (const db::DatabaseError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(result.columns.value(0).type, db::FieldType::Float);
    QCOMPARE(result.rows.value(0).value(0).typeId(), int(QMetaType::Double));
    QCOMPARE(result.rows.value(0).value(0).toDouble(), expected);
    QCOMPARE(result.rows.value(0).value(1).toDouble(), expected + 1);
}

void tst_OracleFront::textConvertedOnInsert_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text into number") << "NUMERO"
                                      << "123"
                                      << "123";
    QTest::newRow("decimal comma into number") << "NUMERO"
                                               << "1,5"
                                               << "1.5";
    QTest::newRow("bad text into number") << "NUMERO"
                                          << "abc"
                                          << "ORA-01722";
    QTest::newRow("text into date") << "DATA"
                                    << "15/12/2026"
                                    << "2026-12-15 00:00:00";
    QTest::newRow("text stays text") << "CARACTER"
                                     << "010"
                                     << "010";
}

void tst_OracleFront::textConvertedOnInsert()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    m_db->execute(QStringLiteral("DELETE KAVRA.CLAUSULA_IN WHERE CHAVE = :Chave"),
                  {{QStringLiteral("CHAVE"), 10}});
    db::ParamValues params{{QStringLiteral("CHAVE"), 10}, {QStringLiteral("DADOS"), text}};
    try {
        m_db->execute(
            QStringLiteral("INSERT INTO KAVRA.CLAUSULA_IN ( CHAVE , \n%1 ) \nVALUES ( :CHAVE , :DADOS )")
                .arg(column),
            params);
        QCOMPARE(rowsText(m_db->execute(
                     QStringLiteral("select %1 from kavra.clausula_in where chave = 10").arg(column), {})),
                 expected);
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.message().left(9), expected);
    }
}

void tst_OracleFront::blocksAndCompany()
{
    m_db->execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"),
                  {{QStringLiteral("EMPRESA"), 2.0}});
    QCOMPARE(
        rowsText(m_db->execute(QStringLiteral("select KAVRA.PKG_KAVRA.Get_Empresa EMPRESA from dual"), {})),
        QStringLiteral("2"));
    m_db->execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError,
                             m_db->execute(QStringLiteral("BEGIN KAVRA.NAO_EXISTE; END;"), {}));
    m_db->execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(1); END;"), {});
}

void tst_OracleFront::blockIsAtomic()
{
    // The second statement fails, so the first one's insert must not stay.
    const QString block =
        QStringLiteral("BEGIN INSERT INTO kavra.clausula_in (chave, caracter) VALUES (77, 'a'); "
                       "INSERT INTO kavra.clausula_in (chave, numero) VALUES (77, 'x'); END;");
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, m_db->execute(block, {}));
    QCOMPARE(rowsText(m_db->execute(QStringLiteral("select count(*) from kavra.clausula_in where chave = 77"),
                                    {})),
             QStringLiteral("0"));
}

void tst_OracleFront::blockHandlers_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("error"); // of the block, empty when it succeeds
    QTest::addColumn<QString>("rows");  // the block's rows under key 55, sorted
    const QString insert =
        QStringLiteral("INSERT INTO kavra.clausula_in (chave, caracter) VALUES (55, '%1');");
    const QString bad = QStringLiteral("INSERT INTO kavra.clausula_in (chave, numero) VALUES (55, 'x');");
    QTest::newRow("a handler catches the error and the block goes on")
        << "BEGIN " + insert.arg('a') + " BEGIN " + bad + " EXCEPTION WHEN OTHERS THEN NULL; END; " +
               insert.arg('b') + " END;"
        << ""
        << "a;b";
    QTest::newRow("a handler by the exception's name")
        << "BEGIN " + bad + " EXCEPTION WHEN ZERO_DIVIDE OR INVALID_NUMBER THEN " + insert.arg("tratado") +
               " END;"
        << ""
        << "tratado";
    QTest::newRow("division by zero is ZERO_DIVIDE")
        << "BEGIN INSERT INTO kavra.clausula_in (chave, numero) SELECT 55, 1 / 0 FROM dual; "
           "EXCEPTION WHEN ZERO_DIVIDE THEN " +
               insert.arg("zero") + " END;"
        << ""
        << "zero";
    QTest::newRow("an error no handler names leaves the block and undoes it")
        << "BEGIN " + insert.arg('a') + " BEGIN " + bad + " EXCEPTION WHEN ZERO_DIVIDE THEN NULL; END; END;"
        << "ORA-01722"
        << "";
    QTest::newRow("a handler that nothing raises is skipped")
        << "BEGIN " + insert.arg('a') + " EXCEPTION WHEN OTHERS THEN NULL; END;"
        << ""
        << "a";
    QTest::newRow("RAISE in a handler raises the error again")
        << "BEGIN " + bad + " EXCEPTION WHEN OTHERS THEN " + insert.arg('h') + " RAISE; END;"
        << "ORA-01722"
        << "";
    QTest::newRow("the outer block's handler takes an inner block's error")
        << "BEGIN " + insert.arg('a') + " BEGIN " + bad + " END; " + insert.arg('c') +
               " EXCEPTION WHEN OTHERS THEN " + insert.arg('h') + " END;"
        << ""
        << "a;h";
    QTest::newRow("RAISE_APPLICATION_ERROR")
        << "BEGIN RAISE_APPLICATION_ERROR(-20001, 'Equipe inválida'); END;"
        << "ORA-20001: Equipe inválida"
        << "";
    QTest::newRow("a CASE inside a statement of a block")
        << "BEGIN " + insert.arg('a') +
               " UPDATE kavra.clausula_in SET caracter = CASE WHEN caracter = 'a' THEN 'b' END WHERE chave = "
               "55; END;"
        << ""
        << "b";
    QTest::newRow("a handler for an unknown exception")
        << "BEGIN NULL; EXCEPTION WHEN NAO_EXISTE THEN NULL; END;"
        << "ORA-06550"
        << "";
}

void tst_OracleFront::blockHandlers()
{
    QFETCH(QString, block);
    QFETCH(QString, error);
    QFETCH(QString, rows);
    m_db->execute(QStringLiteral("delete kavra.clausula_in where chave = 55"), {});
    QString got;
    try {
        m_db->execute(block, {});
    } catch (const db::DatabaseError &e) {
        got = error.size() == 9 ? e.message().left(9) : e.message();
    }
    QCOMPARE(got, error);
    QCOMPARE(
        rowsText(m_db->execute(
            QStringLiteral("select caracter from kavra.clausula_in where chave = 55 order by caracter"), {})),
        rows);
}

void tst_OracleFront::rolePassword()
{
    m_fixture.setRolePassword(QStringLiteral("Segredo#1"));
    auto session = m_fixture.connectWithoutRole(QStringLiteral("tester"));
    session->execute(QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY \"Segredo#1\""), {});
    // On PostgreSQL the role shows TESTER only company 2, the one he may see.
    QCOMPARE(rowsText(session->execute(QStringLiteral("select count(*) from kavra_fis.empresa"), {})),
             ServerFixture::onPostgres() ? QStringLiteral("1") : QStringLiteral("2"));
    const QString refused[] = {
        QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY errada"),
        QStringLiteral("SET ROLE KAVRA_USER"),
    };
    for (const QString &setRole : refused) {
        try {
            m_fixture.connectWithoutRole(QStringLiteral("tester"))->execute(setRole, {});
            QFAIL(qPrintable(QStringLiteral("accepted: ") + setRole));
        } catch (const db::DatabaseError &e) {
            QCOMPARE(e.code(), 1979);
        }
    }
    try {
        session->execute(QStringLiteral("SET ROLE OUTRO_PAPEL IDENTIFIED BY \"Segredo#1\""), {});
        QFAIL("an unknown role was accepted");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 1919);
    }
    // The password is not stored in the clear (the embedded server keeps its hash among the
    // server parameters, PostgreSQL in a table no session may read).
    const auto stored = m_fixture.admin()->execute(
        ServerFixture::onPostgres() ? QStringLiteral("select * from kavra.senha_papel")
                                    : QStringLiteral("select valor from kavra.parametro_servidor"),
        {});
    QCOMPARE(stored.rows.size(), 1);
    QVERIFY(!rowsText(stored).contains(QStringLiteral("Segredo")));
    m_fixture.setRolePassword(QString());
}

void tst_OracleFront::roleGuardsTheData()
{
    if (!ServerFixture::onPostgres())
        QSKIP("A database file has no roles: whoever can read the file can read its data.");
    // On PostgreSQL a session has the business data only once the role is enabled, and only
    // the session that enabled it: the role's membership does not outlive the transaction
    // that checked the password.
    m_fixture.setRolePassword(QStringLiteral("Segredo#1"));
    auto without = m_fixture.connectWithoutRole(QStringLiteral("tester"));
    const QString read = QStringLiteral("select count(*) from kavra_fis.empresa");
    try {
        without->execute(read, {});
        QFAIL("a session without the role read the data");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 1031);
    }
    auto with = m_fixture.connectWithoutRole(QStringLiteral("tester"));
    with->execute(QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY \"Segredo#1\""), {});
    // Company 2 only, the one TESTER may see.
    QCOMPARE(rowsText(with->execute(read, {})), QStringLiteral("1"));
    try {
        without->execute(QStringLiteral("SET ROLE KAVRA_USER"), {});
        QFAIL("the role was set without its password after another session enabled it");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 1979);
    }
    try {
        without->execute(read, {});
        QFAIL("a session without the role read the data after another session enabled it");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 1031);
    }
    // The administration tables are the administrator's: a session reads them, never writes.
    try {
        with->execute(QStringLiteral("insert into kavra.usuario (username, nome) values ('X', 'X')"), {});
        QFAIL("a session wrote an administration table");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 1031);
    }
    m_fixture.setRolePassword(QString());
}

void tst_OracleFront::sessionPrivacy()
{
    auto a = m_fixture.connect(QStringLiteral("A"));
    auto b = m_fixture.connect(QStringLiteral("B"));
    a->execute(QStringLiteral("insert into kavra.clausula_in (chave, caracter) values (10, '1')"), {});
    a->execute(
        QStringLiteral(
            "insert into kavra.kavra_session (name, n_value, c_value) values ('*BDE*LANGUAGE', 1, '2')"),
        {});
    b->execute(QStringLiteral("insert into kavra.clausula_in (chave, caracter) values (10, '2')"), {});
    a->execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(5); END;"), {});

    QCOMPARE(
        rowsText(a->execute(QStringLiteral("select caracter from kavra.clausula_in where chave = 10"), {})),
        QStringLiteral("1"));
    QCOMPARE(
        rowsText(b->execute(QStringLiteral("select caracter from kavra.clausula_in where chave = 10"), {})),
        QStringLiteral("2"));
    QCOMPARE(rowsText(b->execute(QStringLiteral("select count(*) from kavra.kavra_session"), {})),
             QStringLiteral("0"));
    QCOMPARE(rowsText(b->execute(QStringLiteral("select kavra.pkg_kavra.get_empresa from dual"), {})),
             QStringLiteral("1"));
    b->execute(QStringLiteral("delete kavra.kavra_session where name like '*BDE*%'"), {});
    QCOMPARE(rowsText(a->execute(QStringLiteral("select c_value from kavra.kavra_session"), {})),
             QStringLiteral("2"));
}

void tst_OracleFront::sysdateHasTimeOfDay()
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto r = m_db->execute(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"), {});
    const QDateTime now = r.rows.value(0).value(0).toDateTime();
    QVERIFY2(now >= before && now <= QDateTime::currentDateTime().addSecs(1), qPrintable(now.toString()));
}

void tst_OracleFront::statementsRunAgain()
{
    // The session keeps what it parsed; the values, the rows and the failures stay each
    // run's own.
    const QString byCode =
        QStringLiteral("select razao_social from kavra_fin.representante where codigo_representante = :v");
    QStringList names;
    for (const int code : {7, 8, 7}) {
        db::ParamValues params;
        params.insert(QStringLiteral("V"), code);
        names.append(rowsText(m_db->execute(byCode, params)));
    }
    QCOMPARE(names, QStringList({"Agente Sete", "Agente Oito", "Agente Sete"}));

    QList<int> codes;
    for (int i = 0; i < 2; ++i) {
        try {
            m_db->execute(QStringLiteral("select from dual where"), {});
        } catch (const db::DatabaseError &e) {
            codes.append(e.code());
        }
    }
    QCOMPARE(codes.size(), 2);
    QCOMPARE(codes.at(1), codes.at(0));

    // Many texts made up as the session goes (literals instead of binds): each gives its own
    // answer, and so do the earlier ones afterwards.
    for (int n = 0; n < 600; n += 3)
        QCOMPARE(rowsText(m_db->execute(QStringLiteral("select %1 + 1 from dual").arg(n), {})),
                 QString::number(n + 1));
    db::ParamValues eight;
    eight.insert(QStringLiteral("V"), 8);
    QCOMPARE(rowsText(m_db->execute(byCode, eight)), QStringLiteral("Agente Oito"));
}

QTEST_GUILESS_MAIN(tst_OracleFront)
#include "tst_oraclefront.moc"
