// SPDX-License-Identifier: MIT
// Grouping on keys and joining the names after: where the front proves it, and that the rows
// stay the same.
#include "serverfixture.h"
#include "ven111statements.h"

#include "front/catalog.h"
#include "front/dialect.h"
#include "front/groupbykeys.h"
#include "front/statementtranslator.h"
#include "postgres/pgdialect.h"
#include "postgres/pgschema.h"
#include "sqlite/embeddeddialect.h"

#include <QTest>

#include <algorithm>

namespace {

// Orders of agents 1 and 2, who share a name (so grouping by the name alone would merge them),
// agent 3 without a name, and agent 4, whose order has a price table that does not exist.
const char *const fixture[] = {
    "insert into kavra.usuario (username, nome) values ('TESTE', 'Teste')",
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('TESTE', 1)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (1, 'Ana', "
    "7)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (2, 'Ana', "
    "8)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (3, null, "
    "9)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (4, "
    "'Davi', 1)",
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (11, 1)",
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (12, 1)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, "
    "sequencial_tabela_preco) values (1, 1, 1, 11)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, "
    "sequencial_tabela_preco) values (2, 1, 1, 12)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, "
    "sequencial_tabela_preco) values (3, 1, 2, 11)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, "
    "sequencial_tabela_preco) values (4, 1, 3, 12)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, "
    "sequencial_tabela_preco) values (5, 1, 4, 99)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, "
    "sequencial_tabela_preco) values (6, 1, null, 11)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, "
    "valor_recebido) values (1, 1, 1, 1, 10.5)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, "
    "valor_recebido) values (2, 1, 2, 3, 4.25)",
};

// The grouping of orders by agent and name over the statement's FROM and WHERE.
QString byAgent(const char *fromWhere, const char *nameItem = "rp.razao_social nome")
{
    // Both markers are filled in one pass, so a percent sign inside a fragment would stay as it
    // is. The name item must end in the alias nome and the FROM must bring an alias pd, because
    // the outer block reads x.nome and the inner one reads pd's columns. The measure is the
    // order's own number, which makes the sums easy to check: agent 1 has orders 1 and 2 and so
    // sums to 3.
    return QStringLiteral("select x.codigo, x.nome, count(*) pedidos, sum(x.valor) valor from ("
                          "select pd.codigo_representante codigo, %1, pd.sequencial_pedido valor %2) x "
                          "group by x.codigo, x.nome")
        .arg(QLatin1String(nameItem), QLatin1String(fromWhere));
}

// The plain case that the proof accepts. Many refused rows below start from it and change one
// thing, so that a refusal can be put down to that change. The equality already leaves out an
// order without an agent before the grouping.
const char oldStyle[] = "from kavra_ven.pedido pd, kavra_fin.representante rp "
                        "where rp.codigo_representante = pd.codigo_representante";

} // namespace

// Checks the rewrite from two sides. The proof tests translate text with the two static dialect
// objects and look for the GBK_ names that the rewrite writes, while the row tests run statements
// in a session of the fixture with the rewrite off and on. The switch between the two is set by a
// free function and not held in this object, so it outlives a test function and has to be put
// back.
class tst_GroupByKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after a data row as well as after a test without data, so the next one
    // starts with the rewrite on. proof() depends on that, as its accepted rows look for GBK_G
    // without setting the switch themselves.
    void cleanup() { server::setGroupByOnKeys(true); }
    void proof_data();
    void proof();
    void ven111StatementOnBothBackends();
    void declaredKeysMatchTheEmbeddedTemplate();
    void primaryKeysAgreeOnBothBackends();
    void sameRowsWithAndWithout_data();
    void sameRowsWithAndWithout();

private:
    QString rows(const QString &sql, bool rewrite);

    // One fixture serves the whole run: the rows written through admin() are those that the
    // sessions from connect() read later.
    ServerFixture m_fixture;
};

void tst_GroupByKeys::initTestCase()
{
    auto admin = m_fixture.admin();
    // The statements hold their values as literals, hence the empty parameter list. They run in
    // the order of the array, which puts agents and price tables before the orders that name them.
    // The tests after this only read, so the expected counts do not depend on the order of the
    // tests.
    for (const char *statement : fixture)
        admin->execute(QString::fromUtf8(statement), {});
}

// Whether the rewrite applies to a statement, on each backend's dialect alike.
void tst_GroupByKeys::proof_data()
{
    QTest::addColumn<QString>("sql");
    // False still means a successful translation: the statement keeps its grouping as written, and
    // no error is expected.
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QString>("lookup"); // the name's column as the joined table gives it

    // In the expected lookup, GBK_N1 is the first table joined after the grouping, then come its
    // column and the alias that the statement gave the result.
    QTest::newRow("inner join on the primary key, comma list")
        << byAgent(oldStyle) << true << "GBK_N1.RAZAO_SOCIAL NOME";
    // The same equality as above, but found in the ON clause instead of WHERE.
    QTest::newRow("inner join on the primary key, JOIN ... ON")
        << byAgent("from kavra_ven.pedido pd join kavra_fin.representante rp "
                   "on rp.codigo_representante = pd.codigo_representante")
        << true << "GBK_N1.RAZAO_SOCIAL NOME";
    // The name has to be followed through two levels, from x.nome to t.nome to rp.razao_social,
    // and the equality has its sides swapped.
    QTest::newRow("key on the left, name through a derived table")
        << QStringLiteral(
               "select x.codigo, x.nome, sum(x.valor) valor from (select t.codigo, t.nome, t.valor "
               "from (select pd.codigo_representante codigo, rp.razao_social nome, 1 valor "
               "from kavra_ven.pedido pd, kavra_fin.representante rp "
               "where pd.codigo_representante = rp.codigo_representante) t) x "
               "group by x.codigo, x.nome")
        << true << "GBK_N1.RAZAO_SOCIAL NOME";
    // There is no join here: the grouped code is the primary key of the table that holds the name,
    // so a code cannot come with two names.
    QTest::newRow("the name's own table's key")
        << QStringLiteral("select x.codigo, x.nome, count(*) n from (select r.codigo_representante codigo, "
                          "r.razao_social nome from kavra_fin.representante r) x group by x.codigo, x.nome")
        << true << "GBK_N1.RAZAO_SOCIAL NOME";
    // Both branches must lead to the same table, column and key. The second one uses another alias
    // for the table and gives its columns no names, so they have to be matched to the first branch
    // by position.
    QTest::newRow("both branches of a union all")
        << QStringLiteral("select x.codigo, x.nome, sum(x.valor) valor from ("
                          "select pd.codigo_representante codigo, rp.razao_social nome, 1 valor %1 "
                          "union all select cca.codigo_representante, r.razao_social, cca.valor_recebido "
                          "from kavra_fin.conta_corrente_agente cca join kavra_fin.representante r "
                          "on r.codigo_representante = cca.codigo_representante) x "
                          "group by x.codigo, x.nome")
               .arg(QLatin1String(oldStyle))
        << true << "GBK_N1.RAZAO_SOCIAL NOME";
    QTest::newRow("a key through NVL, as the price table's")
        << QStringLiteral("select x.tabela, x.numero, sum(x.valor) valor from (select "
                          "nvl(pd.sequencial_tabela_preco, 0) tabela, tp.numero_tabela numero, 1 valor "
                          "from kavra_ven.pedido pd, kavra_ven.tabela_preco tp "
                          "where tp.sequencial_tabela_preco = nvl(pd.sequencial_tabela_preco, 0)) x "
                          "group by x.tabela, x.numero")
        << false << ""; // 0 is not a column: the key expression is not one the proof takes
    // The selected key is the same expression that is compared with the price table's key. The
    // outer join is on the order's items, not on the price table, so a missing item makes NVL fall
    // back to the order's column and adds no row with a Null number.
    QTest::newRow("a key through NVL of columns")
        << QStringLiteral(
               "select x.tabela, x.numero, sum(x.valor) valor from (select "
               "nvl(ip.sequencial_tabela_preco, pd.sequencial_tabela_preco) tabela, "
               "tp.numero_tabela numero, 1 valor from kavra_ven.pedido pd, kavra_ven.item_pedido ip, "
               "kavra_ven.tabela_preco tp where ip.sequencial_pedido (+) = pd.sequencial_pedido "
               "and tp.sequencial_tabela_preco = nvl(ip.sequencial_tabela_preco, "
               "pd.sequencial_tabela_preco)) x group by x.tabela, x.numero")
        << true << "GBK_N1.NUMERO_TABELA NUMERO";

    // Where it must not apply.
    QTest::newRow("join on a column that is not the key")
        << byAgent("from kavra_ven.pedido pd, kavra_fin.representante rp "
                   "where rp.id_entidade = pd.codigo_representante")
        << false << "";
    // The outer join keeps an order whose agent is not found. With a code of 50 and no such agent,
    // the row (50, Null) is a group of its own, and looking up the name afterwards would find
    // nothing to join it to.
    QTest::newRow("outer join (+) that may add a Null name")
        << byAgent("from kavra_ven.pedido pd, kavra_fin.representante rp "
                   "where rp.codigo_representante (+) = pd.codigo_representante")
        << false << "";
    // The same rows as with (+), but here the kind of join tells it and not a mark in the
    // condition.
    QTest::newRow("LEFT JOIN that may add a Null name")
        << byAgent("from kavra_ven.pedido pd left join kavra_fin.representante rp "
                   "on rp.codigo_representante = pd.codigo_representante")
        << false << "";
    // Order 6 has no agent: its row with a Null code and name would be lost by a join after.
    QTest::newRow("LEFT JOIN of a derived table")
        << QStringLiteral("select x.codigo, x.nome, count(*) n from (select t.codigo, t.nome "
                          "from kavra_ven.pedido pd left join (select r.codigo_representante codigo, "
                          "r.razao_social nome from kavra_fin.representante r) t on t.codigo = "
                          "pd.codigo_representante) x group by x.codigo, x.nome")
        << false << "";
    // The side that may be Null is the agent's table although it is written first, since a RIGHT
    // JOIN keeps the rows of the table on its right.
    QTest::newRow("RIGHT JOIN") << byAgent("from kavra_fin.representante rp right join kavra_ven.pedido pd "
                                           "on rp.codigo_representante = pd.codigo_representante")
                                << false << "";
    // The equality is in the text but does not hold for the rows: with 1 = 1 beside it, every
    // order meets every agent. Order 1 would give code 1 with Ana and also code 1 with Davi, which
    // grouping by the code alone would merge.
    QTest::newRow("join condition under OR")
        << byAgent("from kavra_ven.pedido pd, kavra_fin.representante rp "
                   "where (rp.codigo_representante = pd.codigo_representante or 1 = 1)")
        << false << "";
    // Adding 0 leaves a number as it is, yet the compared expression is not the selected one. The
    // proof does not reason about arithmetic, and refusing costs no more than keeping the grouping
    // as written.
    QTest::newRow("key compared with another expression")
        << byAgent("from kavra_ven.pedido pd, kavra_fin.representante rp "
                   "where rp.codigo_representante = pd.codigo_representante + 0")
        << false << "";
    // The key of ITEM_PEDIDO is the order together with the product. An order with two items may
    // have two commissions, say 2 and 3, which are two groups here and would become one if grouped
    // by the order alone.
    QTest::newRow("name from a table joined on part of its key")
        << QStringLiteral(
               "select x.pedido, x.comissao, sum(x.valor) valor from (select pd.sequencial_pedido "
               "pedido, ip.comissao comissao, 1 valor from kavra_ven.pedido pd, kavra_ven.item_pedido ip "
               "where ip.sequencial_pedido = pd.sequencial_pedido) x group by x.pedido, x.comissao")
        << false << "";
    // The code does determine this value, but the lookup takes a plain column of the joined table
    // and not an expression over it.
    QTest::newRow("name not a column of the joined table")
        << byAgent(oldStyle, "upper(rp.razao_social) nome") << false << "";
    // This column belongs to the order, not to the agent: two orders of agent 1 may hold different
    // users, so the code does not fix the value.
    QTest::newRow("name from the other table")
        << byAgent(oldStyle, "pd.usuario_digitacao nome") << false << "";
    // The second branch writes its name as a literal. The fixture has no agent 9, so a name joined
    // afterwards would lose that group.
    QTest::newRow("a branch of the union with a name of its own")
        << QStringLiteral("select x.codigo, x.nome, sum(x.valor) valor from ("
                          "select pd.codigo_representante codigo, rp.razao_social nome, 1 valor %1 "
                          "union all select 9, 'Outro', 1 from dual) x group by x.codigo, x.nome")
               .arg(QLatin1String(oldStyle))
        << false << "";
    // Each branch has a sound key, but for a different table. Code 1 may be an agent in one and a
    // customer in the other, so one lookup cannot name both and their groups must stay apart.
    QTest::newRow("a branch of the union with another table's name")
        << QStringLiteral("select x.codigo, x.nome, sum(x.valor) valor from ("
                          "select pd.codigo_representante codigo, rp.razao_social nome, 1 valor %1 "
                          "union all select c.codigo_cliente, c.razao_social, 1 from kavra_fin.cliente c, "
                          "kavra_ven.pedido p where c.codigo_cliente = p.codigo_cliente) x "
                          "group by x.codigo, x.nome")
               .arg(QLatin1String(oldStyle))
        << false << "";
    // MINUS compares whole rows and removes duplicates, so the name takes part in deciding which
    // rows reach the grouping.
    QTest::newRow("MINUS")
        << QStringLiteral(
               "select x.codigo, x.nome, count(*) n from (select pd.codigo_representante codigo, "
               "rp.razao_social nome %1 minus select 9, 'Outro' from dual) x group by x.codigo, x.nome")
               .arg(QLatin1String(oldStyle))
        << false << "";
    // The replaced text occurs once, in the outer block, as the inner one begins with
    // pd.codigo_representante.
    QTest::newRow("DISTINCT") << byAgent(oldStyle).replace(QLatin1String("select x.codigo"),
                                                           QLatin1String("select distinct x.codigo"))
                              << false << "";
    // ROLLUP adds subtotals: for agent 1 there is a row (1, Ana) and another (1, Null), besides
    // the grand total. Grouping by the code and joining the name after cannot give both.
    QTest::newRow("ROLLUP on the names")
        << byAgent(oldStyle).replace(QLatin1String("group by x.codigo, x.nome"),
                                     QLatin1String("group by rollup(x.codigo, x.nome)"))
        << false << "";
    // The condition reads the name while the groups are being filtered, which is before a name
    // joined later would be there.
    QTest::newRow("HAVING on the names")
        << byAgent(oldStyle) + QStringLiteral(" having x.nome like 'A%'") << false << "";
    // The sort needs the name inside the grouping block. This is also why the statements of the
    // row tests are wrapped in an outer select, which takes the ORDER BY instead.
    QTest::newRow("ORDER BY in the grouping block")
        << byAgent(oldStyle) + QStringLiteral(" order by x.nome") << false << "";
    // The window runs over the finished groups and divides them by name. Agents 1 and 2, both Ana,
    // fall into one partition and would each show 2, so the name must be present at that stage.
    QTest::newRow("analytic function over the groups")
        << byAgent(oldStyle).replace(QLatin1String(", count(*) pedidos"),
                                     QLatin1String(", count(*) over (partition by x.nome) pedidos"))
        << false << "";
    // The name is part of a concatenation here, not a select item by itself that a looked-up
    // column could replace.
    QTest::newRow("expression over the name")
        << byAgent(oldStyle).replace(QLatin1String("select x.codigo, x.nome,"),
                                     QLatin1String("select x.codigo, x.codigo || x.nome agente,"))
        << false << "";
    // Here the statement itself asks for agents 1 and 2 to be merged under Ana. Grouping by the
    // code would split them into two rows.
    QTest::newRow("key not grouped")
        << QStringLiteral("select x.nome, sum(x.valor) valor from (select pd.codigo_representante codigo, "
                          "rp.razao_social nome, 1 valor %1) x group by x.nome")
               .arg(QLatin1String(oldStyle))
        << false << "";
}

// Translates the statement once for each dialect and takes the name GBK_G in the result as the
// sign that the rewrite was done. No session is involved, so no kept translation can stand in for
// a new one.
void tst_GroupByKeys::proof()
{
    QFETCH(QString, sql);
    QFETCH(bool, applies);
    QFETCH(QString, lookup);
    const server::Dialect *dialects[] = {&server::EmbeddedDialect::instance(),
                                         &server::postgres::PostgresDialect::instance()};
    for (const server::Dialect *dialect : dialects) {
        const QString translated = server::translate(sql, *dialect).sql;
        QCOMPARE(translated.contains(QLatin1String("GBK_G")), applies);
        // A dialect may write its identifiers bare or in quotes, so both forms are accepted. The
        // lookup is cut at its first dot and first space: GBK_N1.RAZAO_SOCIAL NOME becomes
        // "GBK_N1"."RAZAO_SOCIAL" "NOME". The whole translation is printed on failure.
        if (applies)
            QVERIFY2(translated.contains(lookup) ||
                         translated.contains(
                             QStringLiteral("\"%1\".\"%2\" \"%3\"")
                                 .arg(lookup.section(QLatin1Char('.'), 0, 0),
                                      lookup.section(QLatin1Char('.'), 1).section(QLatin1Char(' '), 0, 0),
                                      lookup.section(QLatin1Char(' '), 1))),
                     qPrintable(translated));
    }
}

// The report's statement groups on the numeric keys on both backends: the agent's name and
// the price table's number are joined after, the team's code and description (which its key
// does not reach: the team's id is not in the rows) stay grouped.
void tst_GroupByKeys::ven111StatementOnBothBackends()
{
    const QString sql = ven111::qRelatorioSql().join(QLatin1Char('\n'));
    const server::Dialect *dialects[] = {&server::EmbeddedDialect::instance(),
                                         &server::postgres::PostgresDialect::instance()};
    for (const server::Dialect *dialect : dialects) {
        QString translated = server::translate(sql, *dialect).sql;
        // Dropping the quotes lets the same search text match identifiers written either way. The
        // result is only searched and not run, so it need not remain valid SQL.
        translated.remove(QLatin1Char('"'));
        QVERIFY2(translated.contains(QLatin1String("GBK_N1.RAZAO_SOCIAL NOME_REPRESENTANTE")),
                 qPrintable(translated));
        QVERIFY2(translated.contains(QLatin1String("GBK_N2.NUMERO_TABELA NUMERO_TABELA")),
                 qPrintable(translated));
        // A column read from GBK_G came through the grouping, whereas a GBK_N prefix would mean
        // that it was joined after.
        QVERIFY(translated.contains(QLatin1String("GBK_G.GBK_K2 DESCRICAO_EQUIPE_VENDA")));
    }
}

// PostgreSQL's pipelined function is opaque to the front, so its entry declares what the
// embedded server's template of the same function shows; the two must agree.
void tst_GroupByKeys::declaredKeysMatchTheEmbeddedTemplate()
{
    const QString name = QStringLiteral("KAVRA_FIN.PKG_CONTA_CORRENTE_AGENTE.PPL_VEN111_RECEBIDO");
    const server::CatalogEntry *embedded = server::EmbeddedDialect::instance().catalog().findEntry(name);
    const server::CatalogEntry *postgres =
        server::postgres::PostgresDialect::instance().catalog().findEntry(name);
    // Both pointers are dereferenced below, and QVERIFY leaves the test here if either entry is
    // missing.
    QVERIFY(embedded && postgres);
    // Turns an entry into text such as
    // NUMERO_TABELA=KAVRA_VEN.TABELA_PRECO.NUMERO_TABELA(SEQUENCIAL_TABELA_PRECO), so that lists
    // can be compared and printed. The return type is spelled out so that the lambda returns a
    // finished string even where Qt's + builds a lazy expression over temporaries.
    const auto key = [](const server::KeyedColumn &k) -> QString {
        return k.column + QLatin1Char('=') + k.table + QLatin1Char('.') + k.tableColumn + QLatin1Char('(') +
               k.key + QLatin1Char(')');
    };
    QStringList proven, declared;
    // The proof needs the dialect to read the template, while the declared columns below come from
    // the entry alone.
    for (const auto &k : server::provenKeyedColumns(*embedded, server::EmbeddedDialect::instance()))
        proven << key(k);
    for (const auto &k : server::declaredKeyedColumns(*postgres))
        declared << key(k);
    // QCOMPARE compares lists position by position, so sorting makes the order in which the
    // entries are found irrelevant. The expected list below is written in sorted order for the
    // same reason.
    proven.sort();
    declared.sort();
    QCOMPARE(declared,
             (QStringList{"NOME_REPRESENTANTE=KAVRA_FIN.REPRESENTANTE.RAZAO_SOCIAL(CODIGO_REPRESENTANTE)",
                          "NUMERO_TABELA=KAVRA_VEN.TABELA_PRECO.NUMERO_TABELA(SEQUENCIAL_TABELA_PRECO)"}));
    // What the entry declares, the template proves (it proves more: the order's columns by
    // the order's key, which the grouping of the report does not need).
    for (const QString &k : declared)
        QVERIFY2(proven.contains(k), qPrintable(proven.join(QLatin1Char(' '))));
    // The front does not read PostgreSQL's function itself.
    QVERIFY(server::provenKeyedColumns(*postgres, server::postgres::PostgresDialect::instance()).empty());
}

// The proof's keys: each backend reads them from its own schema, and they agree.
void tst_GroupByKeys::primaryKeysAgreeOnBothBackends()
{
    const server::Catalog &embedded = server::EmbeddedDialect::instance().catalog();
    const server::Catalog &postgres = server::postgres::PostgresDialect::instance().catalog();
    QCOMPARE(embedded.primaryKey(QStringLiteral("KAVRA_FIN"), QStringLiteral("REPRESENTANTE")),
             QStringList{QStringLiteral("CODIGO_REPRESENTANTE")});
    // A key of several columns is compared as a list, so the order of its columns counts too.
    QCOMPARE(embedded.primaryKey(QStringLiteral("KAVRA_VEN"), QStringLiteral("ITEM_PEDIDO")),
             (QStringList{QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("SEQUENCIAL_PRODUTO")}));
    // An unknown table gives an empty list instead of an error.
    QVERIFY(embedded.primaryKey(QStringLiteral("KAVRA_VEN"), QStringLiteral("NADA")).isEmpty());
    const QStringList tables = server::postgres::sharedTableNames();
    // Keeps the loop below from passing without having checked much, as it would with an empty
    // list of tables.
    QVERIFY(tables.size() > 15);
    for (const QString &table : tables) {
        // Splits at the first dot: KAVRA_VEN.PEDIDO gives the schema KAVRA_VEN and the name
        // PEDIDO.
        const QString schema = table.section(QLatin1Char('.'), 0, 0),
                      name = table.section(QLatin1Char('.'), 1);
        // Has to come before the comparison, since two empty lists would be equal and a table
        // whose key neither backend finds would pass.
        QVERIFY2(!postgres.primaryKey(schema, name).isEmpty(), qPrintable(table));
        QCOMPARE(embedded.primaryKey(schema, name), postgres.primaryKey(schema, name));
    }
}

// Runs a statement with the rewrite on or off and returns its rows as one text. The switch must be
// set before the statement runs, because the session translates it then, and it is turned on again
// before returning.
QString tst_GroupByKeys::rows(const QString &sql, bool rewrite)
{
    server::setGroupByOnKeys(rewrite);
    auto session = m_fixture.connect(); // a new session: translations are kept per session
    // The order is added at the end, so it applies to the outer select around the grouping block.
    // Sorting by code and then name gives both runs the same sequence whatever way the groups were
    // computed.
    const QString text = rowsText(session->execute(sql + QStringLiteral(" order by 1, 2"), {}));
    server::setGroupByOnKeys(true);
    return text;
}

// The expected rows are worked out from the fixture by hand. For the price tables, table 11 has
// orders 1, 3 and 6 and table 12 has orders 2 and 4, hence 3 and 2; order 6 counts there because
// no agent is joined.
void tst_GroupByKeys::sameRowsWithAndWithout_data()
{
    QTest::addColumn<QString>("sql");
    // Rows are separated by semicolons and columns by bars, with a Null written as NULL.
    QTest::addColumn<QString>("expected");
    // Agents 1 and 2 stay apart though they share a name; agent 3's Null name stays Null;
    // order 5's agent is there (4), order 6 without an agent is not.
    QTest::newRow("agents") << QStringLiteral("select * from (%1)").arg(byAgent(oldStyle))
                            << "1|Ana|2|3;2|Ana|1|3;3|NULL|1|4;4|Davi|1|5";
    // An order counts 1 and a receipt its amount. Agent 1 has two orders and a receipt of 10.5, so
    // 12.5 over 3 rows; agent 2 has one order and a receipt of 4.25, so 5.25 over 2 rows.
    QTest::newRow("orders and receipts")
        << QStringLiteral(
               "select * from (select x.codigo, x.nome, sum(x.valor) valor, count(*) n from ("
               "select pd.codigo_representante codigo, rp.razao_social nome, 1 valor %1 "
               "union all select cca.codigo_representante, r.razao_social, cca.valor_recebido "
               "from kavra_fin.conta_corrente_agente cca join kavra_fin.representante r "
               "on r.codigo_representante = cca.codigo_representante) x group by x.codigo, x.nome)")
               .arg(QLatin1String(oldStyle))
        << "1|Ana|12.5|3;2|Ana|5.25|2;3|NULL|1|1;4|Davi|1|1";
    // Tables 11 and 12 share the number 1 and stay apart; order 5's table 99 does not exist.
    QTest::newRow("price tables")
        << QStringLiteral(
               "select * from (select x.tabela, x.numero, count(*) n from (select "
               "pd.sequencial_tabela_preco tabela, tp.numero_tabela numero from kavra_ven.pedido pd "
               "join kavra_ven.tabela_preco tp on tp.sequencial_tabela_preco = pd.sequencial_tabela_preco"
               ") x group by x.tabela, x.numero)")
        << "11|1|3;12|1|2";
}

void tst_GroupByKeys::sameRowsWithAndWithout()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // Makes sure that the rewrite applies to this statement at all; otherwise the two runs below
    // would execute the same grouping and their agreement would show nothing.
    QCOMPARE(server::translate(sql, server::EmbeddedDialect::instance()).sql.contains(QLatin1String("GBK_G")),
             true);
    // Both runs are compared with the expected text and not just with each other, so a mistake
    // common to the two would show as well.
    QCOMPARE(rows(sql, false), expected);
    QCOMPARE(rows(sql, true), expected);
}

// The main function creates an application object without a GUI. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a .cpp file needs there.
QTEST_GUILESS_MAIN(tst_GroupByKeys)
#include "tst_groupbykeys.moc"
