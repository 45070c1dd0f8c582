// SPDX-License-Identifier: MIT
// The PostgreSQL dialect writes a FROM list of more than eight items as a chain of CROSS JOINs
// (planned in two smaller problems instead of one large one): which lists, in what order, and
// that a list of eight or fewer stays as written.
#include "ven111statements.h"

#include "front/statementtranslator.h"
#include "postgres/pgdialect.h"

#include <QRegularExpression>
#include <QTest>

namespace {

QString onPostgres(const QString &oracle)
{
    QString sql = server::translate(oracle, server::postgres::PostgresDialect::instance()).sql;
    return sql.remove(QLatin1Char('"')).simplified();
}

// The FROM items of the first FROM ... WHERE of `sql`, by their aliases in order (an item in
// parentheses by its first table's).
QStringList chainAliases(const QString &sql)
{
    const qsizetype from = sql.indexOf(QLatin1String("FROM ")) + 5;
    QStringList items{QString()};
    int depth = 0;
    for (qsizetype i = from; i < sql.size(); ++i) {
        const QChar c = sql[i];
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        if (depth == 0 && sql.mid(i, 7) == QLatin1String(" WHERE "))
            break;
        if (depth == 0 && sql.mid(i, 12) == QLatin1String(" CROSS JOIN ")) {
            items << QString();
            i += 11;
            continue;
        }
        items.last() += c;
    }
    QStringList aliases;
    for (QString item : items) {
        item = item.trimmed();
        if (item.startsWith(QLatin1String("(SELECT"))) // a subquery: its alias after the parenthesis
            aliases << item.section(QLatin1Char(' '), -1);
        else if (item.startsWith(QLatin1Char('('))) // (A a LEFT JOIN B b ON ...)
            aliases << item.mid(1).section(QLatin1String(" LEFT JOIN"), 0, 0).section(QLatin1Char(' '), -1);
        else
            aliases << item.section(QLatin1Char(' '), -1);
    }
    return aliases;
}

// Nine or eight tables, each joined to the one before, the first narrowed by a parameter.
QString tables(int count)
{
    const QStringList names = {"kavra_ven.pedido a",       "kavra_ven.item_pedido b",
                               "kavra_mat.nota_saida c",   "kavra_ven.item_saida_produto d",
                               "kavra_fin.cliente e",      "kavra_ven.produto f",
                               "kavra_fin.regiao_venda g", "kavra_fis.empresa h",
                               "kavra_ven.tabela_preco i"};
    const QStringList joins = {"b.sequencial_pedido = a.sequencial_pedido",
                               "c.sequencial_pedido = a.sequencial_pedido",
                               "d.sequencial_nota_saida = c.sequencial_nota_saida",
                               "e.codigo_cliente = c.codigo_cliente",
                               "f.sequencial_produto = b.sequencial_produto",
                               "g.sequencial_regiao_venda = a.sequencial_regiao_venda",
                               "h.codigo_empresa = c.codigo_empresa",
                               "i.sequencial_tabela_preco = b.sequencial_tabela_preco"};
    // Written with the lookups first, as the report writes its list.
    QStringList from = names.mid(0, count);
    std::reverse(from.begin(), from.end());
    return QStringLiteral("select count(*) from %1 where a.codigo_empresa = :e and %2")
        .arg(from.join(QStringLiteral(", ")), joins.mid(0, count - 1).join(QStringLiteral(" and ")));
}

} // namespace

class tst_JoinTree : public QObject
{
    Q_OBJECT

private slots:
    void reportsInvoicedBranch();
    void manyTablesStartAtTheNarrowedOne();
    void eightTablesStayAsWritten();
};

// The detail's invoiced branch: the orders first (company and period), then the user's teams,
// the agent with his employee record (one item, in parentheses), the items of the orders and
// the invoices, and the tables only read by their primary key at the end.
void tst_JoinTree::reportsInvoicedBranch()
{
    const QString sql = onPostgres(ven111::qRelatorioSql().join(QLatin1Char('\n')));
    QVERIFY2(sql.contains(QLatin1String(
                 " CROSS JOIN (KAVRA_FIN.REPRESENTANTE RP LEFT JOIN KAVRA_RH.FUNCIONARIO F ON")),
             qPrintable(sql));
    const QStringList order =
        chainAliases(sql.mid(sql.indexOf(QLatin1String("FROM KAVRA_VEN.PEDIDO PD")) - 1));
    QCOMPARE(order, (QStringList{"PD", "FU", "RP", "IP", "NS", "C", "ISP", "PR", "RV", "EMP", "TP"}));
    // Every condition stays in WHERE, none moved into the chain.
    QCOMPARE(sql.count(QLatin1String(" ON ")), 1);
}

void tst_JoinTree::manyTablesStartAtTheNarrowedOne()
{
    const QString sql = onPostgres(tables(9));
    QCOMPARE(sql.count(QLatin1String(" CROSS JOIN ")), 8);
    const QStringList order = chainAliases(sql);
    QCOMPARE(order.size(), 9);
    QCOMPARE(order.front(), QStringLiteral("A"));
    // b, c and d are joined by part of their key or none: right after a, before the tables
    // read only by their primary key (e to i), which keep their written order.
    QStringList next = order.mid(1, 3);
    next.sort();
    QCOMPARE(next, (QStringList{"B", "C", "D"}));
    QCOMPARE(order.mid(4), (QStringList{"I", "H", "G", "F", "E"}));
}

void tst_JoinTree::eightTablesStayAsWritten()
{
    const QString sql = onPostgres(tables(8));
    QVERIFY2(!sql.contains(QLatin1String("CROSS JOIN")), qPrintable(sql));
    QVERIFY2(sql.contains(
                 QLatin1String("FROM KAVRA_FIS.EMPRESA H, KAVRA_FIN.REGIAO_VENDA G, KAVRA_VEN.PRODUTO F,")),
             qPrintable(sql));
}

QTEST_GUILESS_MAIN(tst_JoinTree)
#include "tst_jointree.moc"
