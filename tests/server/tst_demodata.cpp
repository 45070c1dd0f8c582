// SPDX-License-Identifier: MIT
#include "sqlite/embeddeddemo.h"
#include "sqlite/functions.h"
#include "sqlite/schema.h"
#include "sqlite/sessionstate.h"
#include "sqlite/sqliteutil.h"

#include "db/databaseerror.h"

#include <QCryptographicHash>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace server;

namespace {

const QDate today(2026, 12, 15);

// An in-memory database with the schema and the server's SQL functions.
class DemoDb
{
public:
    DemoDb()
    {
        if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
            qFatal("cannot open an in-memory database");
        registerOracleFunctions(m_db, &m_state);
        createSchema(m_db);
    }
    ~DemoDb() { sqlite3_close(m_db); }
    DemoDb(const DemoDb &) = delete;
    DemoDb &operator=(const DemoDb &) = delete;

    sqlite3 *handle() const { return m_db; }

    DemoSummary load(int scale = 1, quint64 seed = 20261215)
    {
        return loadDemoData(m_db, DemoOptions{scale, seed, today});
    }

    QStringList rows(const char *sql) const { return sqliteutil::queryStrings(m_db, QString::fromUtf8(sql)); }
    int count(const char *sql) const { return rows(sql).value(0).toInt(); }

    // Every row of every table, with the type of each value, in storage order.
    QByteArray digest() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &table :
             rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            hash.addData(table.toUtf8());
            const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY rowid";
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                qFatal("cannot read %s", sql.constData());
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
                    const char type = char('0' + sqlite3_column_type(stmt, i));
                    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, i));
                    hash.addData(QByteArrayView(&type, 1));
                    hash.addData(QByteArrayView(bytes, sqlite3_column_bytes(stmt, i)));
                }
            }
            sqlite3_finalize(stmt);
        }
        return hash.result().toHex();
    }

private:
    sqlite3 *m_db = nullptr;
    SessionState m_state;
};

quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

} // namespace

class tst_DemoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sameSeedSameRows();
    void summaryCountsRows_data();
    void summaryCountsRows();
    void invoicingDatesAreDaysOfTheLastThreeMonths();
    void aYearAtTheSameDensity();
    void ordersFollowTheirTeams();
    void receiptsCoverTheCases();
    void nonNumericTeamOnlyForErroDemo();
    void logosAreBitmaps();
    void managerSeesSeveralLinesPerAgent();
    void agentUserSeesOnlyHisOrders();
    void refusesAFilledDatabase();

private:
    std::unique_ptr<DemoDb> m_demo; // scale 1, default seed: read by the invariant tests
};

void tst_DemoData::initTestCase()
{
    m_demo = std::make_unique<DemoDb>();
    m_demo->load();
}

void tst_DemoData::sameSeedSameRows()
{
    DemoDb again;
    again.load();
    QCOMPARE(again.digest(), m_demo->digest());

    DemoDb other;
    other.load(1, 20261216);
    QVERIFY(other.digest() != m_demo->digest());
}

void tst_DemoData::summaryCountsRows_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 3") << 3;
}

void tst_DemoData::summaryCountsRows()
{
    QFETCH(int, scale);
    DemoDb demo;
    const DemoSummary s = demo.load(scale);
    QCOMPARE(s.companies, demo.count(R"(SELECT COUNT(*) FROM "KAVRA_FIS.EMPRESA")"));
    QCOMPARE(s.users, demo.count(R"(SELECT COUNT(*) FROM "KAVRA.USUARIO")"));
    QCOMPARE(s.teams, demo.count(R"(SELECT COUNT(*) FROM "KAVRA_VEN.EQUIPE_VENDA")"));
    QCOMPARE(s.agents, demo.count(R"(SELECT COUNT(*) FROM "KAVRA_FIN.REPRESENTANTE")"));
    QCOMPARE(s.orders, demo.count(R"(SELECT COUNT(*) FROM "KAVRA_VEN.PEDIDO")"));
    QCOMPARE(s.invoices, demo.count(R"(SELECT COUNT(*) FROM "KAVRA_MAT.NOTA_SAIDA")"));
    QCOMPARE(s.invoiceItems, demo.count(R"(SELECT COUNT(*) FROM "KAVRA_VEN.ITEM_SAIDA_PRODUTO")"));
    QCOMPARE(s.receipts, demo.count(R"(SELECT COUNT(*) FROM "KAVRA_FIN.CONTA_CORRENTE_AGENTE")"));
    QVERIFY2(qAbs(s.invoiceItems - 1000 * scale) <= 100 * scale, qPrintable(QString::number(s.invoiceItems)));
    QVERIFY(s.agents >= 8 && s.agents <= 12);
}

void tst_DemoData::invoicingDatesAreDaysOfTheLastThreeMonths()
{
    const QStringList range = m_demo->rows(R"(
        SELECT COUNT(*), MIN(DATA_FATURAMENTO), MAX(DATA_FATURAMENTO),
               SUM(substr(DATA_FATURAMENTO, 12) <> '00:00:00'), SUM(typeof(DATA_FATURAMENTO) <> 'text')
          FROM "KAVRA_VEN.PEDIDO" WHERE DATA_FATURAMENTO IS NOT NULL)");
    QVERIFY(range.value(0).toInt() > 100);
    QVERIFY(range.value(1) > QStringLiteral("2026-09-15 00:00:00"));
    QCOMPARE(range.value(2), QStringLiteral("2026-12-15 00:00:00"));
    QCOMPARE(range.value(3), QStringLiteral("0"));
    QCOMPARE(range.value(4), QStringLiteral("0"));
    // Orders that are not invoiced yet have neither date nor invoice.
    QCOMPARE(m_demo->count(R"(SELECT COUNT(*) FROM "KAVRA_VEN.PEDIDO" p JOIN "KAVRA_MAT.NOTA_SAIDA" n
                                 ON n.SEQUENCIAL_PEDIDO = p.SEQUENCIAL_PEDIDO
                               WHERE p.DATA_FATURAMENTO IS NULL)"),
             0);
}

// Twelve months hold four times the items of three, spread over the whole year.
void tst_DemoData::aYearAtTheSameDensity()
{
    DemoDb demo;
    DemoOptions options{1, 20261215, today};
    options.months = 12;
    const DemoSummary s = loadDemoData(demo.handle(), options);
    QVERIFY2(qAbs(s.invoiceItems - 4000) <= 400, qPrintable(QString::number(s.invoiceItems)));
    const QStringList range = demo.rows(R"(
        SELECT MIN(DATA_FATURAMENTO), MAX(DATA_FATURAMENTO) FROM "KAVRA_VEN.PEDIDO"
         WHERE DATA_FATURAMENTO IS NOT NULL)");
    QVERIFY2(range.value(0) > QStringLiteral("2025-12-15 00:00:00") &&
                 range.value(0) < QStringLiteral("2026-01-15 00:00:00"),
             qPrintable(range.value(0)));
    QCOMPARE(range.value(1), QStringLiteral("2026-12-15 00:00:00"));
}

void tst_DemoData::ordersFollowTheirTeams()
{
    QCOMPARE(m_demo->count(R"(SELECT COUNT(*) FROM "KAVRA_VEN.PEDIDO" p
        WHERE NOT EXISTS (SELECT 1 FROM "KAVRA_VEN.EQUIPE_VENDA_MEMBRO" m
                           WHERE m.ID_EQUIPE_VENDA = p.ID_EQUIPE_VENDA
                             AND m.CODIGO_REPRESENTANTE = p.CODIGO_REPRESENTANTE)
           OR NOT EXISTS (SELECT 1 FROM "KAVRA_VEN.EQUIPE_VENDA" e
                           WHERE e.ID_EQUIPE_VENDA = p.ID_EQUIPE_VENDA AND e.CODIGO_EMPRESA = p.CODIGO_EMPRESA)
           OR NOT EXISTS (SELECT 1 FROM "KAVRA_VEN.TABELA_PRECO" t
                           WHERE t.SEQUENCIAL_TABELA_PRECO = p.SEQUENCIAL_TABELA_PRECO
                             AND t.CODIGO_EMPRESA = p.CODIGO_EMPRESA))"),
             0);
    // Invoice items repeat the order's items: product, unit type and price.
    QCOMPARE(m_demo->count(R"(SELECT COUNT(*) FROM "KAVRA_VEN.ITEM_SAIDA_PRODUTO" isp
        JOIN "KAVRA_MAT.NOTA_SAIDA" ns ON ns.SEQUENCIAL_NOTA_SAIDA = isp.SEQUENCIAL_NOTA_SAIDA
        JOIN "KAVRA_VEN.PRODUTO" pr ON pr.SEQUENCIAL_PRODUTO = isp.SEQUENCIAL_PRODUTO
        LEFT JOIN "KAVRA_VEN.ITEM_PEDIDO" ip ON ip.SEQUENCIAL_PEDIDO = ns.SEQUENCIAL_PEDIDO
                                          AND ip.SEQUENCIAL_PRODUTO = isp.SEQUENCIAL_PRODUTO
        WHERE ip.SEQUENCIAL_PEDIDO IS NULL OR pr.TIPO_UNIDADE_MEDIDA <> isp.TIPO_UNIDADE_MEDIDA
           OR ip.VALOR_UNITARIO <> isp.VALOR_UNITARIO OR round(isp.VALOR_UNITARIO, 2) <> isp.VALOR_UNITARIO)"),
             0);
    QVERIFY(m_demo->count(
                R"(SELECT COUNT(*) FROM "KAVRA_VEN.ITEM_PEDIDO" WHERE SEQUENCIAL_TABELA_PRECO IS NULL)") > 0);
    QVERIFY(m_demo->count(
                R"(SELECT COUNT(*) FROM "KAVRA_VEN.ITEM_PEDIDO" WHERE SEQUENCIAL_TABELA_PRECO IS NOT NULL)") >
            0);
    const QStringList situations =
        m_demo->rows(R"(SELECT DISTINCT SITUACAO FROM "KAVRA_MAT.NOTA_SAIDA" ORDER BY 1)");
    QCOMPARE(situations, (QStringList{QStringLiteral("C"), QStringLiteral("N"), QStringLiteral("R")}));
}

void tst_DemoData::receiptsCoverTheCases()
{
    // The commission is the rounded share of the received value, to the cent.
    QCOMPARE(m_demo->count(R"(SELECT COUNT(*) FROM "KAVRA_FIN.CONTA_CORRENTE_AGENTE"
        WHERE abs(VALOR_COMISSAO - round(VALOR_RECEBIDO * ALIQUOTA_COMISSAO / 100.0 + 1e-9, 2)) > 1e-9
           OR round(VALOR_RECEBIDO, 2) <> VALOR_RECEBIDO)"),
             0);
    const QStringList cases = m_demo->rows(R"(
        SELECT SUM(c.ALIQUOTA_COMISSAO <> ip.COMISSAO),
               SUM(NOT EXISTS (SELECT 1 FROM "KAVRA_MAT.NOTA_SAIDA" ns
                               WHERE ns.SEQUENCIAL_PEDIDO = c.SEQUENCIAL_PEDIDO AND ns.SITUACAO = 'N')),
               SUM(c.CODIGO_REPRESENTANTE <> p.CODIGO_REPRESENTANTE OR c.CODIGO_EMPRESA <> p.CODIGO_EMPRESA)
          FROM "KAVRA_FIN.CONTA_CORRENTE_AGENTE" c
          JOIN "KAVRA_VEN.ITEM_PEDIDO" ip ON ip.SEQUENCIAL_PEDIDO = c.SEQUENCIAL_PEDIDO
                                        AND ip.SEQUENCIAL_PRODUTO = c.SEQUENCIAL_PRODUTO
          JOIN "KAVRA_VEN.PEDIDO" p ON p.SEQUENCIAL_PEDIDO = c.SEQUENCIAL_PEDIDO)");
    QVERIFY2(cases.value(0).toInt() > 0, "no receipt at another rate than the order item's");
    QVERIFY2(cases.value(1).toInt() > 0, "no receipt on a cancelled invoice");
    QCOMPARE(cases.value(2), QStringLiteral("0"));

    // Per normally invoiced item: none, partial (one or two instalments) and full receipts.
    const QStringList coverage = m_demo->rows(R"(
        SELECT SUM(r IS NULL), SUM(r < v - 0.005), SUM(abs(r - v) <= 0.011), SUM(n = 2)
          FROM (SELECT round(isp.QUANTIDADE * isp.VALOR_UNITARIO, 2) v,
                       (SELECT SUM(VALOR_RECEBIDO) FROM "KAVRA_FIN.CONTA_CORRENTE_AGENTE" c
                         WHERE c.SEQUENCIAL_PEDIDO = ns.SEQUENCIAL_PEDIDO
                           AND c.SEQUENCIAL_PRODUTO = isp.SEQUENCIAL_PRODUTO) r,
                       (SELECT COUNT(*) FROM "KAVRA_FIN.CONTA_CORRENTE_AGENTE" c
                         WHERE c.SEQUENCIAL_PEDIDO = ns.SEQUENCIAL_PEDIDO
                           AND c.SEQUENCIAL_PRODUTO = isp.SEQUENCIAL_PRODUTO) n
                  FROM "KAVRA_MAT.NOTA_SAIDA" ns
                  JOIN "KAVRA_VEN.ITEM_SAIDA_PRODUTO" isp ON isp.SEQUENCIAL_NOTA_SAIDA = ns.SEQUENCIAL_NOTA_SAIDA
                 WHERE ns.SITUACAO = 'N' AND isp.TIPO_UNIDADE_MEDIDA = 'U'))");
    QCOMPARE(coverage.size(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(coverage[i].toInt() > 0, qPrintable(coverage.join(QLatin1Char(' '))));
    QVERIFY(coverage[2].toInt() > coverage[1].toInt()); // most items are paid in full
}

void tst_DemoData::nonNumericTeamOnlyForErroDemo()
{
    const QStringList codes = m_demo->rows(
        R"(SELECT CODIGO_EQUIPE_VENDA FROM "KAVRA_VEN.EQUIPE_VENDA" WHERE CODIGO_EQUIPE_VENDA GLOB '*[^0-9]*')");
    QVERIFY(!codes.isEmpty());
    const QStringList members = m_demo->rows(R"(SELECT DISTINCT evu.USERNAME
        FROM "KAVRA_VEN.EQUIPE_VENDA" e JOIN "KAVRA_VEN.EQUIPE_VENDA_USUARIO" evu ON evu.ID_EQUIPE_VENDA = e.ID_EQUIPE_VENDA
        WHERE e.CODIGO_EQUIPE_VENDA GLOB '*[^0-9]*')");
    QCOMPARE(members, QStringList{QStringLiteral("ERRO_DEMO")});
    const QStringList companyUsers = m_demo->rows(R"(SELECT DISTINCT ue.USERNAME
        FROM "KAVRA_VEN.EQUIPE_VENDA" e JOIN "KAVRA.USUARIO_EMPRESA" ue ON ue.CODIGO_EMPRESA = e.CODIGO_EMPRESA
        WHERE e.CODIGO_EQUIPE_VENDA GLOB '*[^0-9]*')");
    QCOMPARE(companyUsers, QStringList{QStringLiteral("ERRO_DEMO")});
    // It has invoiced orders, or the failing sort would never be reached.
    QVERIFY(m_demo->count(R"(SELECT COUNT(*) FROM "KAVRA_VEN.PEDIDO" p
        JOIN "KAVRA_VEN.EQUIPE_VENDA" e ON e.ID_EQUIPE_VENDA = p.ID_EQUIPE_VENDA
        JOIN "KAVRA_MAT.NOTA_SAIDA" ns ON ns.SEQUENCIAL_PEDIDO = p.SEQUENCIAL_PEDIDO AND ns.SITUACAO = 'N'
        WHERE e.CODIGO_EQUIPE_VENDA GLOB '*[^0-9]*')") > 0);
    // Every user with teams is an employee, found by his login.
    QCOMPARE(m_demo->count(R"(SELECT COUNT(DISTINCT evu.USERNAME) FROM "KAVRA_VEN.EQUIPE_VENDA_USUARIO" evu
        WHERE NOT EXISTS (SELECT 1 FROM "KAVRA_RH.FUNCIONARIO" f JOIN "KAVRA_VEN.V_ENTIDADE" v
                            ON v.ID_ENTIDADE = f.ID_ENTIDADE WHERE f.USERNAME = evu.USERNAME))"),
             0);
}

void tst_DemoData::logosAreBitmaps()
{
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(m_demo->handle(),
                                R"(SELECT LOGOTIPO FROM "KAVRA_FIS.EMPRESA" ORDER BY CODIGO_EMPRESA)", -1,
                                &stmt, nullptr),
             SQLITE_OK);
    int nulls = 0, withHeader = 0, plain = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
            ++nulls;
            continue;
        }
        QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                         sqlite3_column_bytes(stmt, 0));
        if (bytes.size() > 7 && bytes.startsWith(QByteArray("\x01\x00\x00\x01", 4)) &&
            le32(bytes, 4) == quint32(bytes.size() - 8)) {
            ++withHeader;
            bytes.remove(0, 8);
        } else {
            ++plain;
        }
        QVERIFY(bytes.size() > 54);
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        QCOMPARE(le32(bytes, 2), quint32(bytes.size()));
        const quint32 width = le32(bytes, 18), height = le32(bytes, 22);
        QCOMPARE(quint8(bytes[28]), quint8(24));
        QVERIFY(width > 0 && height > 0);
        QCOMPARE(quint32(bytes.size()), le32(bytes, 10) + height * ((width * 3 + 3) & ~3u));
    }
    sqlite3_finalize(stmt);
    QCOMPARE(nulls, 1);
    QVERIFY(withHeader > 0);
    QVERIFY(plain > 0);
}

// The invoiced half of the report for DEMO in company 1 over the last month, grouped as the
// report groups it: several teams, agents with several lines and agents with one.
void tst_DemoData::managerSeesSeveralLinesPerAgent()
{
    const QStringList lines = m_demo->rows(R"(
        SELECT e.CODIGO_EQUIPE_VENDA, pd.CODIGO_REPRESENTANTE, COUNT(DISTINCT ip.COMISSAO || '/' || tp.NUMERO_TABELA)
          FROM "KAVRA_MAT.NOTA_SAIDA" ns
          JOIN "KAVRA_VEN.ITEM_SAIDA_PRODUTO" isp ON isp.SEQUENCIAL_NOTA_SAIDA = ns.SEQUENCIAL_NOTA_SAIDA
          JOIN "KAVRA_VEN.PEDIDO" pd ON pd.SEQUENCIAL_PEDIDO = ns.SEQUENCIAL_PEDIDO
          JOIN "KAVRA_VEN.ITEM_PEDIDO" ip ON ip.SEQUENCIAL_PEDIDO = pd.SEQUENCIAL_PEDIDO
                                        AND ip.SEQUENCIAL_PRODUTO = isp.SEQUENCIAL_PRODUTO
          JOIN "KAVRA_VEN.TABELA_PRECO" tp
            ON tp.SEQUENCIAL_TABELA_PRECO = coalesce(ip.SEQUENCIAL_TABELA_PRECO, pd.SEQUENCIAL_TABELA_PRECO)
          JOIN "KAVRA_VEN.EQUIPE_VENDA_USUARIO" evu ON evu.ID_EQUIPE_VENDA = pd.ID_EQUIPE_VENDA
                                                  AND evu.USERNAME = 'DEMO' AND evu.VISUALIZA_PEDIDO_EQUIPE = 1
          JOIN "KAVRA_VEN.EQUIPE_VENDA" e ON e.ID_EQUIPE_VENDA = pd.ID_EQUIPE_VENDA
         WHERE ns.SITUACAO NOT IN ('C', 'R') AND pd.CODIGO_EMPRESA = 1
           AND pd.DATA_FATURAMENTO BETWEEN '2026-11-15 00:00:00' AND '2026-12-15 00:00:00'
         GROUP BY 1, 2)");
    QSet<QString> teams;
    int single = 0, several = 0, total = 0;
    for (int i = 0; i + 2 < lines.size(); i += 3) {
        teams.insert(lines[i]);
        const int n = lines[i + 2].toInt();
        total += n;
        if (n == 1)
            ++single;
        else if (n >= 3)
            ++several;
    }
    QVERIFY2(teams.size() >= 3, qPrintable(lines.join(QLatin1Char(' '))));
    QVERIFY2(single > 0 && several > 0, qPrintable(lines.join(QLatin1Char(' '))));
    QVERIFY2(total >= 20, qPrintable(QString::number(total)));
}

// VENDEDOR's team is flagged 0: he sees his own orders and those he typed for agents who are
// not employees, and nothing of the team's other employee agents.
void tst_DemoData::agentUserSeesOnlyHisOrders()
{
    const QStringList seen = m_demo->rows(R"(
        SELECT SUM(f.USERNAME = 'VENDEDOR'), SUM(f.USERNAME IS NULL), COUNT(*)
          FROM "KAVRA_VEN.PEDIDO" pd
          JOIN "KAVRA_FIN.REPRESENTANTE" rp ON rp.CODIGO_REPRESENTANTE = pd.CODIGO_REPRESENTANTE
          LEFT JOIN "KAVRA_RH.FUNCIONARIO" f ON f.ID_ENTIDADE = rp.ID_ENTIDADE
          JOIN "KAVRA_VEN.EQUIPE_VENDA_USUARIO" evu ON evu.ID_EQUIPE_VENDA = pd.ID_EQUIPE_VENDA
                                                  AND evu.USERNAME = 'VENDEDOR'
         WHERE coalesce(f.USERNAME, pd.USUARIO_DIGITACAO) =
               CASE evu.VISUALIZA_PEDIDO_EQUIPE WHEN 1 THEN coalesce(f.USERNAME, pd.USUARIO_DIGITACAO) ELSE 'VENDEDOR' END)");
    QVERIFY2(seen.value(0).toInt() > 0, "VENDEDOR sees none of his own orders");
    QVERIFY2(seen.value(1).toInt() > 0, "VENDEDOR typed no order of another agent");
    QVERIFY(seen.value(2).toInt() <
            m_demo->count(R"(SELECT COUNT(*) FROM "KAVRA_VEN.PEDIDO" WHERE ID_EQUIPE_VENDA = 502)"));
}

void tst_DemoData::refusesAFilledDatabase()
{
    DemoDb demo;
    demo.load();
    const QByteArray before = demo.digest();
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, demo.load(1, 7));
    QCOMPARE(demo.digest(), before);
}

QTEST_GUILESS_MAIN(tst_DemoData)
#include "tst_demodata.moc"
