// SPDX-License-Identifier: MIT
// The commission report's statements, run on a small hand-made fixture whose figures are
// worked out by hand below.
#include "serverfixture.h"
#include "ven111statements.h"

#include "db/databaseerror.h"

#include <QDateTime>
#include <QTest>

namespace {

// Two teams ('10' and '9', so that text order and numeric order differ), two agents (201 is
// not an employee; 202 is the employee VEND), price tables 1 and 2, orders P1..P6 invoiced in
// November 2026 unless said otherwise.
const char *const fixture[] = {
    "insert into kavra_fis.empresa (codigo_empresa, razao_social, uf, cidade) values (1, 'Empresa Um', 'SP', "
    "'Campinas')",
    "insert into kavra_ven.parametros (codigo_empresa) values (1)",
    "insert into kavra.usuario (username, nome) values ('GERENTE', 'Gerente')",
    "insert into kavra.usuario (username, nome) values ('VEND', 'Vendedor')",
    "insert into kavra.usuario (username, nome) values ('ERRO', 'Equipe com letras')",
    // Each user may see company 1 (on PostgreSQL, the server shows a session no other
    // company's rows).
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('GERENTE', 1)",
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('VEND', 1)",
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('ERRO', 1)",
    "insert into kavra_rh.funcionario (codigo_funcionario, nome, username, id_entidade) values (1, "
    "'Gerente', 'GERENTE', 100)",
    "insert into kavra_rh.funcionario (codigo_funcionario, nome, username, id_entidade) values (2, "
    "'Vendedor', 'VEND', 202)",
    "insert into kavra_rh.funcionario (codigo_funcionario, nome, username, id_entidade) values (3, 'Erro', "
    "'ERRO', 300)",
    "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (1, '10', "
    "'Equipe Dez')",
    "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (2, '9', "
    "'Equipe Nove')",
    "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (3, 'X1', "
    "'Equipe X')",
    "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) values "
    "(1, 'GERENTE', 1)",
    "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) values "
    "(2, 'GERENTE', 1)",
    "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) values "
    "(1, 'VEND', 0)",
    "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) values "
    "(3, 'ERRO', 1)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (201, "
    "'Agente Um', 201)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (202, "
    "'Agente Dois', 202)",
    "insert into kavra_fin.cliente (codigo_cliente, razao_social) values (1, 'Cliente')",
    "insert into kavra_fin.regiao_venda (sequencial_regiao_venda, descricao) values (1, 'Região')",
    "insert into kavra_ven.produto (sequencial_produto, descricao, tipo_unidade_medida) values (1, 'Caixa', "
    "'U')",
    "insert into kavra_ven.produto (sequencial_produto, descricao, tipo_unidade_medida) values (2, 'Granel', "
    "'KG')",
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (11, 1)",
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (12, 2)",
    // Orders: (order, team, agent, price table, invoicing date)
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (1, 1, 201, 1, 1, 11, 1, 'GERENTE', date '2026-11-05')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (2, 1, 201, 1, 1, 11, 1, 'GERENTE', date '2026-11-30')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (3, 1, 202, 1, 1, 12, 2, 'GERENTE', date '2026-11-15')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (4, 1, 202, 1, 1, 12, 2, 'GERENTE', date '2026-12-01')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (5, 1, 202, 1, 1, 11, 1, 'GERENTE', date '2026-11-10')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (6, 1, 201, 1, 1, 11, 3, 'ERRO', date '2026-11-10')",
    // Order items: rate, and a price table only on P1's second product.
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (1, 1, 2)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao, "
    "sequencial_tabela_preco) values (1, 2, 3, 12)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (2, 1, 2)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (3, 1, 5)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (4, 1, 5)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (5, 2, 1.5)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (6, 1, 2)",
    // Invoices: P3's is cancelled.
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (1, 1, 1, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (2, 1, 2, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (3, 1, 3, 1, 'C')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (4, 1, 4, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (5, 1, 5, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (6, 1, 6, 1, 'N')",
    // Invoice items: units (value = quantity x price) and weight (value = weight x price).
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (1, 1, 10, 5, 12.5, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (1, 2, 4, 20, 3, 'KG')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (2, 1, 2, 1, 12.5, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (3, 1, 8, 0, 10, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (4, 1, 1, 0, 100, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (5, 2, 1, 10, 2, 'KG')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (6, 1, 1, 1, 50, 'U')",
    // Receipts: P1 in full for product 1 and partly for product 2, P2 in full, P3 (cancelled
    // invoice) at another rate than the order's, P4 outside the period.
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (1, 1, 201, 1, 1, 10, 5, 125, 2, 2.5)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (2, 1, 201, 1, 2, 2, 10, 30, 3, 0.9)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (3, 1, 201, 2, 1, 2, 1, 25, 2, 0.5)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (4, 1, 202, 3, 1, 8, 0, 80, 4, 3.2)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (5, 1, 202, 4, 1, 1, 0, 100, 5, 5)",
    // December: agent 201 on tables 3 and 4 at rate 10, with receipts that binary floating point
    // does not add up exactly. P7 received 0,10 and 0,20 and had the 0,30 reversed (the
    // commission only in part): nothing received, commission 0,01. P8 received 0,70 + 0,10 +
    // 0,20 = 1,00, commission 0,07 + 0,01 + 0,02 = 0,10.
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (13, 3)",
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (14, 4)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (7, 1, 201, 1, 1, 13, 1, 'GERENTE', date '2026-12-03')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (8, 1, 201, 1, 1, 14, 1, 'GERENTE', date '2026-12-04')",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (7, 1, 10)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (8, 1, 10)",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (7, 1, 7, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (8, 1, 8, 1, 'N')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (7, 1, 3, 1, 0.1, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (8, 1, 1, 1, 1, 'U')",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (6, 1, 201, 7, 1, 1, 0, 0.1, 10, 0.01)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (7, 1, 201, 7, 1, 2, 0, 0.2, 10, 0.02)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (8, 1, 201, 7, 1, -3, 0, -0.3, 10, -0.02)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (9, 1, 201, 8, 1, 1, 0, 0.7, 10, 0.07)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (10, 1, 201, 8, 1, 0, 0, 0.1, 10, 0.01)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (11, 1, 201, 8, 1, 0, 0, 0.2, 10, 0.02)",
};

// Money and quantities compared in hundredths, so that 3.2 + 0.9 reads as 4.10.
QString hundredths(const QVariant &v)
{
    // Scaling comes first and rounding last, so the binary noise of a sum disappears: 3.2 + 0.9
    // gives "410" and 12.5 gives "1250". The text is a whole number without a decimal point. A
    // null converts to 0 and so reads as "0"; use exact() where null and zero must differ.
    return QString::number(qRound64(v.toDouble() * 100));
}

// A value to the last bit: 1 and 0.99999999999999989 differ here.
QString exact(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toDouble(), 'g', 17);
}

// One detail row as "team|agent|rate|table|inv qty|inv weight|inv value|rec qty|rec weight|rec
// value|commission|count", numbers in hundredths.
QString detailRow(const db::ResultSet &r, int row)
{
    // Cells are found by column name, so the expected rows do not depend on the order of the
    // result's columns; detailColumns() checks that order separately. The comparison is
    // case-sensitive and the names must be in upper case.
    auto col = [&](const char *name) {
        for (int c = 0; c < r.columns.size(); ++c)
            if (r.columns[c].name == QLatin1String(name))
                return r.rows[row][c];
        // qFatal() ends the whole test program and never returns, which is why the lambda needs no
        // value after it. A misspelt or missing column therefore stops the run instead of failing
        // one data row.
        qFatal("no column %s", name);
    };
    // The team code and the agent are text and go in as they are; hundredths() would turn them
    // into numbers.
    QStringList cells{col("CODIGO_EQUIPE_VENDA").toString(), col("AGENTE").toString()};
    // The order of this list fixes the order of the cells in detail_data(). Price table numbers
    // and counts are scaled as well, so table 2 reads "200" and a count of 1 reads "100".
    for (const char *name :
         {"ALIQUOTA_COMISSAO", "NUMERO_TABELA", "QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO",
          "QUANTIDADE_RECEBIDO", "PESO_RECEBIDO", "VALOR_RECEBIDO", "VALOR_COMISSAO", "QUANTIDADE_ALIQUOTAS"})
        cells << hundredths(col(name));
    return cells.join(QLatin1Char('|'));
}

} // namespace

// Runs the report, summary and drill statements as three different users and compares them with
// figures from the fixture rows. initTestCase() loads those rows once, and the tests afterwards
// only read them, so they do not depend on each other's order. They all go through run(), which
// opens a session of its own for each statement and writes that session's list of teams first. The
// default period is November; the tests of reversals ask for December, where P4, P7 and P8 are.
class tst_Ven111Statements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void detail_data();
    void detail();
    void detailColumns();
    void summary_data();
    void summary();
    void teamCodeNotMadeOfDigits();
    void reversalsNetToZero_data();
    void reversalsNetToZero();
    void drillAddsUpToEveryFigure_data();
    void drillAddsUpToEveryFigure();
    void drillRowsByHand_data();
    void drillRowsByHand();
    void drillColumns();
    void drillTotalsAndFirstRows_data();
    void drillTotalsAndFirstRows();
    void drillReversalShowsEveryEntry();

private:
    // Agent 0 stands for all agents and an empty team list for all teams. The default keys suit
    // the report and summary statements, which run without the drill parameters; the drill
    // statements are given all four, with null for a level that is left open.
    db::ResultSet run(const QStringList &sql, const QString &user, double agent, const QStringList &teams,
                      QDate first = QDate(2026, 11, 1), QDate last = QDate(2026, 11, 30),
                      const db::ParamValues &keys = {});
    ServerFixture m_fixture;
};

void tst_Ven111Statements::initTestCase()
{
    // The rows go in as the admin, in the order of the array, so a new row must come after the
    // rows it refers to.
    auto admin = m_fixture.admin();
    // The text holds letters outside ASCII, as in 'Região', hence fromUtf8() and not a Latin-1
    // conversion.
    for (const char *statement : fixture)
        admin->execute(QString::fromUtf8(statement), {});
}

// Prepares a session the way the statements need it and returns the rows: connect as the user,
// replace the team list under key 10, bind the parameters, execute. The list is written in the
// same session that runs the statement, and the session closes when this returns.
db::ResultSet tst_Ven111Statements::run(const QStringList &sql, const QString &user, double agent,
                                        const QStringList &teams, QDate first, QDate last,
                                        const db::ParamValues &keys)
{
    auto session = m_fixture.connect(user);
    // Clearing comes before the inserts so that teams left under key 10 cannot widen the filter of
    // this call. It runs even when no teams are given.
    session->execute(QStringLiteral("DELETE KAVRA.CLAUSULA_IN WHERE CHAVE = :Chave"),
                     {{QStringLiteral("CHAVE"), 10}});
    // One row for each team code, stored as text under the same key 10 that was just cleared. An
    // empty list inserts nothing.
    for (const QString &team : teams)
        session->execute(
            QStringLiteral(
                "INSERT INTO KAVRA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"),
            {{QStringLiteral("CHAVE"), 10}, {QStringLiteral("DADOS"), team}});
    // Both dates are bound as midnight at the start of their day, and the last day still belongs
    // to the period: P2, dated 30 November, is found when first and last are both that day.
    // FILTRAR_EQUIPE is what separates "no filter" from "a filter that matches nothing": with 0
    // all the user's teams come back although the list is empty.
    db::ParamValues params{
        {QStringLiteral("CODIGO_EMPRESA"), 1.0},
        {QStringLiteral("CODIGO_REPRESENTANTE"), agent},
        {QStringLiteral("DATA_INICIAL"), first.startOfDay()},
        {QStringLiteral("DATA_FINAL"), last.startOfDay()},
        {QStringLiteral("FILTRAR_EQUIPE"), teams.isEmpty() ? 0 : 1},
    };
    // A key whose value is a null QVariant is still added, so the statement sees the parameter as
    // NULL. That is different from passing no keys, where the drill parameters are not bound at
    // all.
    for (auto key = keys.begin(); key != keys.end(); ++key)
        params.insert(key.key(), key.value());
    // The statements are kept as lists of lines; joining them with line breaks keeps the last word
    // of one line apart from the first word of the next.
    return session->execute(sql.join(QLatin1Char('\n')), params);
}

void tst_Ven111Statements::detail_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<double>("agent");
    QTest::addColumn<QStringList>("teams");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // The expected rows are in the order the report must return them, because detail() compares
    // the two lists position by position.
    QTest::addColumn<QStringList>("rows");

    // By hand, for GERENTE in November (P3's invoice is cancelled and P4 is in December):
    //  team 9,  agent 202, rate 4, table 2: receipt of P3 only: 8 / 0 / 80.00, commission 3.20
    //  team 10, agent 201, rate 2, table 1: invoiced P1 10 x 12.50 + P2 2 x 12.50 = 150.00
    //           (qty 12, weight 6); received 125 + 25 = 150.00, commission 2.50 + 0.50 = 3.00
    //  team 10, agent 201, rate 3, table 2: invoiced 20 kg x 3.00 = 60.00 (qty 4); received
    //           30.00 (qty 2, weight 10), commission 0.90
    //  team 10, agent 202, rate 1.5, table 1: invoiced P5 10 kg x 2.00 = 20.00; nothing received
    const QStringList all = {
        "9|202 Agente Dois|400|200|0|0|0|800|0|8000|320|100",
        "10|201 Agente Um|200|100|1200|600|15000|1200|600|15000|300|200",
        "10|201 Agente Um|300|200|400|2000|6000|200|1000|3000|90|200",
        "10|202 Agente Dois|150|100|100|1000|2000|0|0|0|0|100",
    };
    const QDate nov1(2026, 11, 1), nov30(2026, 11, 30);
    // Team 9 stands before team 10, which text order would reverse. P6 is missing because it
    // belongs to team X1, of which GERENTE is not a member.
    QTest::newRow("all teams and agents") << "GERENTE" << 0.0 << QStringList() << nov1 << nov30 << all;
    // Agent 202 has lines in both teams, so the agent filter must cut across teams and keep their
    // order.
    QTest::newRow("one agent") << "GERENTE" << 202.0 << QStringList() << nov1 << nov30
                               << QStringList{all[0], all[3]};
    // The filter holds the team's code '9', not its id, which is 2.
    QTest::newRow("team filter") << "GERENTE" << 0.0 << QStringList{"9"} << nov1 << nov30
                                 << QStringList{all[0]};
    // Codes are compared as text: "09" would find team 9 if they were compared as numbers. A code
    // that matches nothing gives an empty report, not an unfiltered one.
    QTest::newRow("team filter with an unknown code")
        << "GERENTE" << 0.0 << QStringList{"09"} << nov1 << nov30 << QStringList();
    // Only P2 falls on 30 November: 2 x 12.50 = 25.00 invoiced and received, commission 0.50. The
    // last cell drops from 200 to 100 because agent 201's line at rate 3, which comes from P1, is
    // gone.
    QTest::newRow("one day, the last of the period")
        << "GERENTE" << 0.0 << QStringList() << nov30 << nov30
        << QStringList{"10|201 Agente Um|200|100|200|100|2500|200|100|2500|50|100"};
    // VEND sees team 10 with the flag 0: only orders of his own agent (202).
    QTest::newRow("user who sees only his own orders")
        << "VEND" << 0.0 << QStringList() << nov1 << nov30 << QStringList{all[3]};
}

void tst_Ven111Statements::detail()
{
    QFETCH(QString, user);
    QFETCH(double, agent);
    QFETCH(QStringList, teams);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, rows);
    const db::ResultSet r = run(ven111::qRelatorioSql(), user, agent, teams, first, last);
    QStringList got;
    // The rows are collected without sorting, so a change in the statement's ORDER BY fails here
    // even when all the figures are right.
    for (int i = 0; i < r.rows.size(); ++i)
        got << detailRow(r, i);
    QCOMPARE(got, rows);
}

void tst_Ven111Statements::detailColumns()
{
    const db::ResultSet r = run(ven111::qRelatorioSql(), QStringLiteral("GERENTE"), 0, {});
    QStringList names;
    for (const auto &c : r.columns)
        names << c.name;
    // Names and positions are both checked. The checks below read columns by number, and other
    // tests look them up by these exact names.
    QCOMPARE(names,
             (QStringList{"CODIGO_EQUIPE_VENDA", "ID_EQUIPE_VENDA", "EQUIPE", "CODIGO_REPRESENTANTE",
                          "AGENTE", "ALIQUOTA_COMISSAO", "SEQUENCIAL_TABELA_PRECO", "NUMERO_TABELA",
                          "QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO", "QUANTIDADE_RECEBIDO",
                          "PESO_RECEBIDO", "VALOR_RECEBIDO", "VALOR_COMISSAO", "QUANTIDADE_ALIQUOTAS"}));
    // The team code stays text in the result, although the rows are ordered by its numeric value.
    // That is what lets a code such as X1 exist at all.
    QCOMPARE(r.columns[0].type, db::FieldType::String);
    // Column 10 is VALOR_FATURADO; it must arrive as a floating-point field and not as text or an
    // integer.
    QCOMPARE(r.columns[10].type, db::FieldType::Float);
    // Row 0 is team 9, the first in numeric order, so its description also confirms the sorting.
    QCOMPARE(r.rows[0][2].toString(), QStringLiteral("Equipe Nove"));
}

void tst_Ven111Statements::summary_data()
{
    QTest::addColumn<QString>("user");
    // The other cells add up from the same orders. Table 1: quantity 10 + 2 + 1 = 13 and weight 5
    // + 1 + 10 = 16 invoiced. Table 2: quantity 8 + 2 = 10 and weight 0 + 10 = 10 received, from
    // P3 and from P1's second product.
    QTest::addColumn<QStringList>("rows");
    // table|inv qty|inv weight|inv value|rec qty|rec weight|rec value|commission|rate, hundredths.
    // Table 1: 150.00 + 20.00 invoiced, 150.00 received, commission 3.00: rate 2.00 %.
    // Table 2: 60.00 invoiced, 80.00 + 30.00 received, commission 4.10: rate 3.7272... %.
    QTest::newRow("ordered by received value") << "GERENTE"
                                               << QStringList{"100|1300|1600|17000|1200|600|15000|300|200",
                                                              "200|400|2000|6000|1000|1000|11000|410|373"};
    // VEND sees only P5, 10 kg x 2.00 = 20.00, with no receipt. The rate is commission over
    // received value, so a received value of zero must give 0 and not a division error or NULL; a
    // NULL would also read as "0" here, since hundredths() does not tell them apart.
    QTest::newRow("nothing received gives rate 0") << "VEND" << QStringList{"100|100|1000|2000|0|0|0|0|0"};
}

void tst_Ven111Statements::summary()
{
    QFETCH(QString, user);
    QFETCH(QStringList, rows);
    // Agent 0, no teams and the default dates: the summary covers all that the user may see in
    // November.
    const db::ResultSet r = run(ven111::qResumoSql(), user, 0, {});
    QStringList names;
    for (const auto &c : r.columns)
        names << c.name;
    // This comes before the rows are read, because the loop below takes the cells by position and
    // a moved column would otherwise show up as a wrong figure.
    QCOMPARE(names, (QStringList{"NUMERO_TABELA", "QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO",
                                 "QUANTIDADE_RECEBIDO", "PESO_RECEBIDO", "VALOR_RECEBIDO", "VALOR_COMISSAO",
                                 "ALIQUOTA_COMISSAO"}));
    QStringList got;
    // All nine columns are numbers, so every cell can go through hundredths(), the price table's
    // number included.
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << hundredths(v);
        got << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(got, rows);
    // The row list shows this rate only as 373, so the unrounded value is checked too. Row 1 is
    // table 2: 4.10 / 110.00 x 100 = 3.7272..., taken from the two sums. Averaging the rates of
    // its lines, 4 and 3, would give 3.5.
    if (user == QLatin1String("GERENTE"))
        QVERIFY(qAbs(r.rows[1][8].toDouble() - 4.1 / 110 * 100) < 1e-9);
}

void tst_Ven111Statements::teamCodeNotMadeOfDigits()
{
    try {
        // ERRO belongs to team X1 alone, and P6 puts an order of that team in November. Without
        // that row there would be no code to convert and no error to catch.
        run(ven111::qRelatorioSql(), QStringLiteral("ERRO"), 0, {});
        // Reached only when the statement did not throw. QFAIL records the failure and leaves the
        // test.
        QFAIL("the team code X1 was sorted as a number");
    } catch (const db::DatabaseError &e) {
        // The number and the whole text are compared, so nothing may be added to Oracle's message,
        // such as the statement or a position.
        QCOMPARE(e.code(), 1722);
        QCOMPARE(e.message(), QStringLiteral("ORA-01722: invalid number"));
    }
}

void tst_Ven111Statements::reversalsNetToZero_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("rows");
    // Every figure to the last bit. Detail: "team|agent|table|inv value|rec qty|rec value|
    // commission"; summary: "table|inv value|rec qty|rec value|commission|rate".
    QTest::newRow("detail") << ven111::qRelatorioSql()
                            << QStringList{"9|202 Agente Dois|2|100|1|100|5",
                                           "10|201 Agente Um|3|0.29999999999999999|0|0|0.01",
                                           "10|201 Agente Um|4|1|1|1|0.10000000000000001"};
    // Table 3's rate is 0 because nothing was received: the guard sees the exact zero (a
    // binary sum leaves 5.5E-17 there, and the rate becomes 18 quadrillion per cent).
    QTest::newRow("summary") << ven111::qResumoSql()
                             << QStringList{"2|100|1|100|5|5", "4|1|1|1|0.10000000000000001|10",
                                            "3|0.29999999999999999|0|0|0.01|0"};
}

void tst_Ven111Statements::reversalsNetToZero()
{
    QFETCH(QStringList, sql);
    QFETCH(QStringList, rows);
    // December holds three orders for GERENTE. P4, on the first day of the period, is plain:
    // 100.00 received at 5 %. P7 nets to nothing, 0.10 + 0.20 - 0.30, and P8 adds 0.70 + 0.10 +
    // 0.20 to exactly 1. The summary is ordered by received value, so table 3 with its zero comes
    // last there, while the detail has it before table 4.
    const db::ResultSet r =
        run(sql, QStringLiteral("GERENTE"), 0, {}, QDate(2026, 12, 1), QDate(2026, 12, 31));
    // The detail has 16 columns and the summary 9, so the count tells which statement this data
    // row ran.
    const bool detail = r.columns.size() > 10;
    // Only the columns where exactness matters, plus those that identify the line. Their order
    // here is the order of the cells in the expected rows.
    const QStringList names =
        detail ? QStringList{"CODIGO_EQUIPE_VENDA", "AGENTE",         "NUMERO_TABELA", "VALOR_FATURADO",
                             "QUANTIDADE_RECEBIDO", "VALOR_RECEBIDO", "VALOR_COMISSAO"}
               : QStringList{"NUMERO_TABELA",  "VALOR_FATURADO", "QUANTIDADE_RECEBIDO",
                             "VALOR_RECEBIDO", "VALOR_COMISSAO", "ALIQUOTA_COMISSAO"};
    QStringList got;
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const QString &name : names) {
            int c = 0;
            while (c < r.columns.size() && r.columns[c].name != name)
                ++c;
            // Unlike the qFatal() in the lookup helpers, this fails only the current data row and
            // names the missing column. It must come before the cell is read, since c is then one
            // past the last column.
            QVERIFY2(c < r.columns.size(), qPrintable(name));
            // The agent's text starts with a number and the team code looks like one, so both are
            // kept as text; all the other cells are printed to the last bit.
            cells << (name == QLatin1String("AGENTE") || name == QLatin1String("CODIGO_EQUIPE_VENDA")
                          ? row[c].toString()
                          : exact(row[c]));
        }
        got << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(got, rows);
}

namespace {

// Looks a cell up by its column name, as detailRow() does for its own cells. The row must exist:
// only the name is checked, and an unknown one ends the program.
QVariant column(const db::ResultSet &r, int row, const QString &name)
{
    for (int c = 0; c < r.columns.size(); ++c)
        if (r.columns[c].name == name)
            return r.rows[row][c];
    qFatal("no column %s", qPrintable(name));
}

// The figure's keys; a null QVariant takes every value of its level.
db::ParamValues drillKeys(const QVariant &team, const QVariant &agent, const QVariant &rate,
                          const QVariant &table)
{
    // All four names are present in the result, whatever the values. The values keep the type the
    // caller gave, so a team may be passed as text or as a number.
    return {{QStringLiteral("DRILL_EQUIPE"), team},
            {QStringLiteral("DRILL_REPRESENTANTE"), agent},
            {QStringLiteral("DRILL_ALIQUOTA"), rate},
            {QStringLiteral("DRILL_TABELA"), table}};
}

// The sums of the drilled rows, in hundredths: "inv qty|inv weight|inv value|rec qty|rec
// weight|rec value|commission".
QString drilledSums(const db::ResultSet &invoiced, const db::ResultSet &received)
{
    // The invoiced and received rows come from two statements, and this puts their sums side by
    // side in the order of the measures in drillAddsUpToEveryFigure(). The two lists must agree,
    // or equal figures would be compared under different names.
    QStringList cells;
    for (const auto &[r, names] :
         {std::pair{&invoiced, QStringList{"QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO"}},
          std::pair{&received, QStringList{"QUANTIDADE_RECEBIDO", "PESO_RECEBIDO", "VALOR_RECEBIDO",
                                           "VALOR_COMISSAO"}}}) {
        for (const QString &name : names) {
            // The doubles are added first and rounded once at the end, so rounding errors of
            // single rows do not pile up. A result without rows gives "0" for each of its columns,
            // which matches a figure of zero in the report.
            double sum = 0;
            for (int i = 0; i < r->rows.size(); ++i)
                sum += column(*r, i, name).toDouble();
            cells << hundredths(sum);
        }
    }
    return cells.join(QLatin1Char('|'));
}

} // namespace

void tst_Ven111Statements::drillAddsUpToEveryFigure_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("teams");
    QTest::newRow("the manager, all teams") << "GERENTE" << QStringList();
    // With the filter set, the drill has to apply the team list as the report does; otherwise the
    // price table and grand total figures would also take in P3 of team 9.
    QTest::newRow("the manager, team 10 listed") << "GERENTE" << QStringList{"10"};
    // VEND has one line, P5, so his team, agent and grand totals are all the same 20.00. Anything
    // of agent 201 in the drill would raise them.
    QTest::newRow("a user who sees only his own orders") << "VEND" << QStringList();
}

// Every figure the report prints, drilled: a detail line by its four keys, an agent's and a
// team's subtotal, a price table of the summary and the grand total with NULL for the
// levels above them. Each sum of the drilled rows is the figure.
void tst_Ven111Statements::drillAddsUpToEveryFigure()
{
    QFETCH(QString, user);
    QFETCH(QStringList, teams);
    const db::ResultSet detail = run(ven111::qRelatorioSql(), user, 0, teams);
    const db::ResultSet summary = run(ven111::qResumoSql(), user, 0, teams);
    // With no detail rows the loop below would check nothing and the test would still pass.
    QVERIFY(!detail.rows.isEmpty());
    const QStringList measures = {"QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO",
                                  "QUANTIDADE_RECEBIDO", "PESO_RECEBIDO", "VALOR_RECEBIDO",
                                  "VALOR_COMISSAO"};
    // The expected side: adds up the report's own rows that the predicate accepts, in the same
    // seven columns and the same form as drilledSums(), so that the two texts can be compared
    // directly.
    auto figure = [&](const db::ResultSet &r, auto &&belongs) {
        QStringList cells;
        for (const QString &name : measures) {
            double sum = 0;
            for (int i = 0; i < r.rows.size(); ++i)
                if (belongs(i))
                    sum += column(r, i, name).toDouble();
            cells << hundredths(sum);
        }
        return cells.join(QLatin1Char('|'));
    };
    // The drilled side: both drill statements run with the same user, teams and month as the
    // report, so only the keys narrow the rows.
    auto drilled = [&](const db::ParamValues &keys) {
        return drilledSums(
            run(ven111::drillFaturadoSql(), user, 0, teams, QDate(2026, 11, 1), QDate(2026, 11, 30), keys),
            run(ven111::drillRecebidoSql(), user, 0, teams, QDate(2026, 11, 1), QDate(2026, 11, 30), keys));
    };
    // Three figures are checked from each detail line: the line itself, its agent's subtotal
    // within the team and its team's subtotal. Lines that share an agent or a team repeat the same
    // subtotal.
    for (int row = 0; row < detail.rows.size(); ++row) {
        const QVariant team = column(detail, row, "ID_EQUIPE_VENDA");
        const QVariant agent = column(detail, row, "CODIGO_REPRESENTANTE");
        const QVariant rate = column(detail, row, "ALIQUOTA_COMISSAO");
        const QVariant table = column(detail, row, "NUMERO_TABELA");
        const QString line = QStringLiteral("line %1 of team %2").arg(row).arg(team.toString());
        // The line's description is added to both sides. It cannot change the outcome, but it
        // makes the failure message say which line broke.
        QCOMPARE(drilled(drillKeys(team, agent, rate, table)) + line,
                 figure(detail, [&](int i) { return i == row; }) + line);
        // Rate and table are left open, so all the agent's lines in that team count. For agent 201
        // in team 10, that is 150.00 + 60.00 = 210.00 invoiced and 150.00 + 30.00 = 180.00
        // received.
        QCOMPARE(drilled(drillKeys(team, agent, {}, {})) + line,
                 figure(detail, [&](int i) {
                     return column(detail, i, "ID_EQUIPE_VENDA") == team &&
                            column(detail, i, "CODIGO_REPRESENTANTE") == agent;
                 }) + line);
        // The team alone: team 10 adds agent 202's 20.00 to the 210.00 of agent 201 and gives
        // 230.00 invoiced.
        QCOMPARE(drilled(drillKeys(team, {}, {}, {})) + line,
                 figure(detail, [&](int i) { return column(detail, i, "ID_EQUIPE_VENDA") == team; }) + line);
    }
    // The summary is grouped by price table across teams and agents, so the table is the only key.
    // For GERENTE, table 2 joins P1's second product from team 10 with P3's receipt from team 9.
    for (int row = 0; row < summary.rows.size(); ++row) {
        const QVariant table = column(summary, row, "NUMERO_TABELA");
        QCOMPARE(drilled(drillKeys({}, {}, {}, table)), figure(summary, [&](int i) { return i == row; }));
    }
    // With all keys null the drill lists everything behind the report. For GERENTE that is 230.00
    // invoiced, 260.00 received and 7.10 commission, the sums of the summary's two rows.
    QCOMPARE(drilled(drillKeys({}, {}, {}, {})), figure(summary, [](int) { return true; }));
}

void tst_Ven111Statements::drillRowsByHand_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<db::ParamValues>("keys");
    QTest::addColumn<QStringList>("invoiced"); // order|product|value
    QTest::addColumn<QStringList>("received"); // order|item|value|commission
    // Team 10, agent 201, rate 2, table 1: P1's and P2's boxes, both received in full.
    QTest::newRow("a detail line") << "GERENTE" << drillKeys(QStringLiteral("10"), 201.0, 2.0, 1.0)
                                   << QStringList{"1|Caixa|12500", "2|Caixa|2500"}
                                   << QStringList{"1|1|12500|250", "2|1|2500|50"};
    // Agent 202 of team 9 had only P3, whose invoice is cancelled: its receipt alone.
    QTest::newRow("an agent with nothing invoiced")
        << "GERENTE" << drillKeys(9.0, 202.0, {}, {}) << QStringList() << QStringList{"3|1|8000|320"};
    // Table 2: P1's bulk item (its own table) and P3's receipt (order on table 2).
    QTest::newRow("a price table") << "GERENTE" << drillKeys({}, {}, {}, 2.0) << QStringList{"1|Granel|6000"}
                                   << QStringList{"1|2|3000|90", "3|1|8000|320"};
    // VEND sees team 10 with the flag 0: his own agent 202 only, never agent 201 nor team 9.
    QTest::newRow("another agent of a team seen in part")
        << "VEND" << drillKeys(QStringLiteral("10"), 201.0, {}, {}) << QStringList() << QStringList();
    // VEND is not a member of team 9. Asking for it by key gives no rows and no error, although
    // agent 202's receipt for P3 exists there.
    QTest::newRow("a team the user may not see")
        << "VEND" << drillKeys(QStringLiteral("9"), {}, {}, {}) << QStringList() << QStringList();
    // Open keys do not widen what the user may see: of the November orders only P5 is left, 10 kg
    // x 2.00 = 20.00, and it has no receipt.
    QTest::newRow("everything the user may see")
        << "VEND" << drillKeys({}, {}, {}, {}) << QStringList{"5|Granel|2000"} << QStringList();
    // ERRO belongs to team X1 only, so another team's code gives two empty lists.
    QTest::newRow("a team of another user")
        << "ERRO" << drillKeys(QStringLiteral("10"), {}, {}, {}) << QStringList() << QStringList();
    // Team codes that are not numbers drill as text, with no sorting to trip over.
    QTest::newRow("a team whose code is not a number")
        << "ERRO" << drillKeys(QStringLiteral("X1"), {}, {}, {}) << QStringList{"6|Caixa|5000"}
        << QStringList();
}

void tst_Ven111Statements::drillRowsByHand()
{
    QFETCH(QString, user);
    QFETCH(db::ParamValues, keys);
    QFETCH(QStringList, invoiced);
    QFETCH(QStringList, received);
    const QDate nov1(2026, 11, 1), nov30(2026, 11, 30);
    // Agent 0 and an empty team list leave the narrowing to the drill keys and to what the user
    // may see.
    const db::ResultSet i = run(ven111::drillFaturadoSql(), user, 0, {}, nov1, nov30, keys);
    QStringList got;
    // The rows are compared in the order returned, so the expected lists also fix the sorting of
    // the drill: P1 before P2.
    for (int row = 0; row < i.rows.size(); ++row)
        got << QStringList{column(i, row, "PEDIDO").toString(), column(i, row, "PRODUTO").toString(),
                           hundredths(column(i, row, "VALOR_FATURADO"))}
                   .join(QLatin1Char('|'));
    QCOMPARE(got, invoiced);
    const db::ResultSet r = run(ven111::drillRecebidoSql(), user, 0, {}, nov1, nov30, keys);
    // The same list is used again for the receipts; without this the invoiced rows would stay at
    // its head.
    got.clear();
    // A receipt is identified by its order and item number, while the invoiced rows above use the
    // product's description. P1's bulk product is item 2.
    for (int row = 0; row < r.rows.size(); ++row)
        got << QStringList{column(r, row, "PEDIDO").toString(), column(r, row, "ITEM").toString(),
                           hundredths(column(r, row, "VALOR_RECEBIDO")),
                           hundredths(column(r, row, "VALOR_COMISSAO"))}
                   .join(QLatin1Char('|'));
    QCOMPARE(got, received);
}

void tst_Ven111Statements::drillTotalsAndFirstRows_data()
{
    // The same users and team filters as the test above, so both tests cover the same figures.
    drillAddsUpToEveryFigure_data();
}

// For every figure's keys, the totals statement of each list counts its rows and sums its value
// columns to the cent, and the statement of its first rows gives rows that begin the list (here,
// with fewer than a thousand orders in the period, all of them).
void tst_Ven111Statements::drillTotalsAndFirstRows()
{
    QFETCH(QString, user);
    QFETCH(QStringList, teams);
    const QDate nov1(2026, 11, 1), nov30(2026, 11, 30);
    const db::ResultSet detail = run(ven111::qRelatorioSql(), user, 0, teams);
    // Starts with the grand total, so there is one figure to check even if the report has no
    // lines.
    QList<db::ParamValues> figures = {drillKeys({}, {}, {}, {})};
    for (int row = 0; row < detail.rows.size(); ++row) {
        const QVariant team = column(detail, row, "ID_EQUIPE_VENDA");
        const QVariant agent = column(detail, row, "CODIGO_REPRESENTANTE");
        // Four figures for each line: the line, its agent, its team and its price table. GERENTE's
        // four lines give 1 + 4 x 4 = 17 figures, some of them the same.
        figures << drillKeys(team, agent, column(detail, row, "ALIQUOTA_COMISSAO"),
                             column(detail, row, "NUMERO_TABELA"))
                << drillKeys(team, agent, {}, {}) << drillKeys(team, {}, {}, {})
                << drillKeys({}, {}, {}, column(detail, row, "NUMERO_TABELA"));
    }
    // Groups the three statements that describe one list, all its rows, its totals and its first
    // rows, with the columns to add up. The loop below can then treat invoices and receipts alike.
    const struct
    {
        const QStringList &rows, &totals, &first;
        QStringList sums;
    } lists[] = {
        {ven111::drillFaturadoSql(),
         ven111::drillFaturadoTotaisSql(),
         ven111::drillFaturadoPrimeirasSql(),
         {"QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO"}},
        {ven111::drillRecebidoSql(),
         ven111::drillRecebidoTotaisSql(),
         ven111::drillRecebidoPrimeirasSql(),
         {"QUANTIDADE_RECEBIDO", "PESO_RECEBIDO", "VALOR_RECEBIDO", "VALOR_COMISSAO"}},
    };
    // Counts the lists that had rows. Empty ones are legitimate for some figures, but if all were
    // empty the comparisons below would prove nothing.
    int withRows = 0;
    for (const db::ParamValues &keys : figures) {
        // Names the figure in failure messages. A level left open prints as empty text after its
        // label.
        const QString figure =
            QStringLiteral(" team %1 agent %2 rate %3 table %4")
                .arg(keys.value("DRILL_EQUIPE").toString(), keys.value("DRILL_REPRESENTANTE").toString(),
                     keys.value("DRILL_ALIQUOTA").toString(), keys.value("DRILL_TABELA").toString());
        for (const auto &list : lists) {
            // The three statements run with the same user, teams, dates and keys, each in its own
            // session, so any difference between them comes from the statements.
            const db::ResultSet rows = run(list.rows, user, 0, teams, nov1, nov30, keys);
            const db::ResultSet totals = run(list.totals, user, 0, teams, nov1, nov30, keys);
            const db::ResultSet first = run(list.first, user, 0, teams, nov1, nov30, keys);
            withRows += !rows.rows.isEmpty();
            // The first entry is the number of rows and the sums follow. The count matters because
            // rows that cancel each other, or are zero, would not show in the sums.
            QStringList fromRows = {QString::number(rows.rows.size())};
            // LINHAS is the totals statement's own row count, converted to an integer so that it
            // prints like the size beside it.
            QStringList fromTotals = {QString::number(column(totals, 0, "LINHAS").toLongLong())};
            for (const QString &name : list.sums) {
                double sum = 0;
                for (int i = 0; i < rows.rows.size(); ++i)
                    sum += column(rows, i, name).toDouble();
                fromRows << hundredths(sum);
                // No row: the sum is Null, which the window shows as nothing summed.
                fromTotals << hundredths(column(totals, 0, name).toDouble());
            }
            // An empty list must still give one totals row, with a count of 0.
            QCOMPARE(totals.rows.size(), 1);
            QCOMPARE(fromTotals.join('|') + figure, fromRows.join('|') + figure);
            // Compares complete rows, in order, with the beginning of the full list. By itself
            // this would also accept a result with no rows at all.
            QCOMPARE(first.rows, rows.rows.mid(0, first.rows.size()));
            // Closes that gap for this small fixture: with equal sizes as well, the first rows are
            // the whole list. A fixture larger than the limit of the first rows would have to drop
            // this check.
            QCOMPARE(first.rows.size(), rows.rows.size());
        }
    }
    QVERIFY(withRows > 0);
}

void tst_Ven111Statements::drillColumns()
{
    // The keys are all null, but they are still passed, because the drill statements name these
    // parameters.
    const db::ParamValues keys = drillKeys({}, {}, {}, {});
    const QDate nov1(2026, 11, 1), nov30(2026, 11, 30);
    auto names = [](const db::ResultSet &r) {
        QStringList n;
        for (const auto &c : r.columns)
            n << c.name;
        return n;
    };
    // Names and order are both fixed. The list carries the order, note, date, client and product
    // behind a figure, with the rate and price table that placed it there.
    QCOMPARE(names(run(ven111::drillFaturadoSql(), "GERENTE", 0, {}, nov1, nov30, keys)),
             QStringList({"CODIGO_EQUIPE_VENDA", "AGENTE", "PEDIDO", "NUMERO_NOTA", "DATA_EMISSAO", "CLIENTE",
                          "PRODUTO", "QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO",
                          "ALIQUOTA_COMISSAO", "NUMERO_TABELA"}));
    // Receipts have an item number and a settlement date where the invoices have note, issue date
    // and client, and the commission appears in this list only.
    QCOMPARE(names(run(ven111::drillRecebidoSql(), "GERENTE", 0, {}, nov1, nov30, keys)),
             QStringList({"CODIGO_EQUIPE_VENDA", "AGENTE", "PEDIDO", "ITEM", "PRODUTO", "DATA_LIQUIDACAO",
                          "QUANTIDADE_RECEBIDO", "PESO_RECEBIDO", "VALOR_RECEBIDO", "ALIQUOTA_COMISSAO",
                          "VALOR_COMISSAO", "NUMERO_TABELA"}));
}

// P7's 0,10 and 0,20 and the reversal of both: all three entries show, and what they add up to
// on the server is exactly nothing received and a commission of 0,01.
void tst_Ven111Statements::drillReversalShowsEveryEntry()
{
    // Agent 201 has two December orders in team 10 at rate 10; the price table, 3, is the key that
    // separates P7 from P8.
    const db::ResultSet r = run(ven111::drillRecebidoSql(), "GERENTE", 0, {}, QDate(2026, 12, 1),
                                QDate(2026, 12, 31), drillKeys(QStringLiteral("10"), 201.0, 10.0, 3.0));
    QStringList values;
    for (int row = 0; row < r.rows.size(); ++row)
        values << exact(column(r, row, "VALOR_RECEBIDO"));
    // The reversal stays as its own negative entry after the two receipts. Printed to the last
    // bit, the values also show that each one arrives as the double nearest to its decimal amount.
    QCOMPARE(values, QStringList({"0.10000000000000001", "0.20000000000000001", "-0.29999999999999999"}));
    // The report's own figure for that line, from the same entries.
    const db::ResultSet detail =
        run(ven111::qRelatorioSql(), "GERENTE", 0, {}, QDate(2026, 12, 1), QDate(2026, 12, 31));
    // Row 0 is team 9's P4, so row 1 is the first line of team 10, the one on table 3. Adding
    // these three doubles would leave about 5.5E-17, which exact() would print; only a decimal sum
    // gives "0".
    QCOMPARE(exact(column(detail, 1, "VALOR_RECEBIDO")), QStringLiteral("0"));
    // Confirms that row 1 really is the line of table 3, so that the zero above is not read from
    // another line.
    QCOMPARE(column(detail, 1, "NUMERO_TABELA").toDouble(), 3.0);
}

// The guiless main creates a QCoreApplication, so the test runs on a machine without a display.
QTEST_GUILESS_MAIN(tst_Ven111Statements)
#include "tst_ven111statements.moc"
