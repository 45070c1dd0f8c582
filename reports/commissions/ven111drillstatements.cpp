// SPDX-License-Identifier: MIT
#include "ven111statements.h"

namespace ven111 {

namespace {

// The clicked figure's keys. A NULL key takes every value of its level, so that one statement
// serves a detail line (all four keys), an agent's and a team's subtotal, a price table of the
// summary (the table alone) and the grand total (none). The team is compared as text, which
// its code is, whether the key comes as text or as a number.
const QString chaveEquipe =
    QStringLiteral(" and (:drill_equipe is null or fu.codigo_equipe_venda = to_char(:drill_equipe))");
const QString chaveRepresentante =
    QStringLiteral(" and (:drill_representante is null or pd.codigo_representante = :drill_representante)");
const QString chaveTabela =
    QStringLiteral(" and (:drill_tabela is null or tp.numero_tabela = :drill_tabela)");

// The invoiced branch of the report's statement, one row per invoice item, with what tells the
// item apart: the same tables, joins and conditions, so the same rows. Unordered.
const QStringList &faturadoLinhas()
{
    static const QStringList lines = [] {
        QStringList sql = {
            QStringLiteral("select fu.codigo_equipe_venda"),
            QStringLiteral("      ,pd.codigo_representante||' '||rp.razao_social agente"),
            QStringLiteral("      ,pd.sequencial_pedido pedido"),
            QStringLiteral("      ,ns.numero_nota"),
            QStringLiteral("      ,ns.data_emissao"),
            QStringLiteral("      ,c.razao_social cliente"),
            QStringLiteral("      ,pr.descricao produto"),
            QStringLiteral("      ,isp.quantidade quantidade_faturado"),
            QStringLiteral("      ,isp.peso peso_faturado"),
            QStringLiteral("      ,nvl((decode(isp.tipo_unidade_medida,'U', isp.quantidade, isp.peso) * "
                           "isp.valor_unitario),0) valor_faturado"),
            QStringLiteral("      ,ip.comissao aliquota_comissao"),
            QStringLiteral("      ,tp.numero_tabela"),
        };
        sql += faturadoFromWhere();
        sql += QStringList{
            chaveEquipe,
            chaveRepresentante,
            QStringLiteral(" and (:drill_aliquota is null or ip.comissao = :drill_aliquota)"),
            chaveTabela,
        };
        return sql;
    }();
    return lines;
}

// One row per current-account entry, read as the server's received amounts for the report
// (kavra_fin.pkg_conta_corrente_agente.ppl_ven111_recebido) read them: orders invoiced in the
// period, with the user's teams, their visibility flag, the agent and the team list. Unordered.
const QStringList &recebidoLinhas()
{
    static const QStringList lines = {
        QStringLiteral("select fu.codigo_equipe_venda"),
        QStringLiteral("      ,pd.codigo_representante||' '||rp.razao_social agente"),
        QStringLiteral("      ,cca.sequencial_pedido pedido"),
        QStringLiteral("      ,cca.sequencial_produto item"),
        QStringLiteral("      ,pr.descricao produto"),
        QStringLiteral("      ,cca.data_liquidacao"),
        QStringLiteral("      ,cca.quantidade_recebido"),
        QStringLiteral("      ,cca.peso_recebido"),
        QStringLiteral("      ,cca.valor_recebido"),
        QStringLiteral("      ,cca.aliquota_comissao"),
        QStringLiteral("      ,cca.valor_comissao"),
        QStringLiteral("      ,tp.numero_tabela"),
        QStringLiteral("  from kavra_ven.pedido pd"),
        QStringLiteral("  join kavra_fin.conta_corrente_agente cca"),
        QStringLiteral("    on cca.sequencial_pedido = pd.sequencial_pedido"),
        QStringLiteral("  join kavra_fin.representante rp"),
        QStringLiteral("    on rp.codigo_representante = pd.codigo_representante"),
        QStringLiteral("  join (select evu.id_equipe_venda"),
        QStringLiteral("             , evu.visualiza_pedido_equipe"),
        QStringLiteral("             , e.codigo_equipe_venda"),
        QStringLiteral("          from kavra_rh.funcionario f"),
        QStringLiteral("             , kavra_ven.equipe_venda_usuario evu"),
        QStringLiteral("             , kavra_ven.equipe_venda e"),
        QStringLiteral("         where f.username = user"),
        QStringLiteral("           and evu.username = f.username"),
        QStringLiteral("           and e.id_equipe_venda = evu.id_equipe_venda) fu"),
        QStringLiteral("    on fu.id_equipe_venda = pd.id_equipe_venda"),
        QStringLiteral("  left join kavra_ven.item_pedido ip"),
        QStringLiteral("    on ip.sequencial_pedido = cca.sequencial_pedido"),
        QStringLiteral("   and ip.sequencial_produto = cca.sequencial_produto"),
        QStringLiteral("  join kavra_ven.tabela_preco tp"),
        QStringLiteral("    on tp.sequencial_tabela_preco = nvl(ip.sequencial_tabela_preco, "
                       "pd.sequencial_tabela_preco)"),
        QStringLiteral("  left join kavra_rh.funcionario f"),
        QStringLiteral("    on f.id_entidade = rp.id_entidade"),
        QStringLiteral("  left join kavra_ven.produto pr"),
        QStringLiteral("    on pr.sequencial_produto = cca.sequencial_produto"),
        QStringLiteral(" where pd.codigo_empresa = :codigo_empresa"),
        QStringLiteral(
            "   and pd.codigo_representante = decode(:codigo_representante, 0, pd.codigo_representante, "
            ":codigo_representante)"),
        QStringLiteral("   and pd.data_faturamento between :data_inicial and :data_final"),
        QStringLiteral("   and nvl(f.username, pd.usuario_digitacao) ="),
        QStringLiteral(
            "       decode(fu.visualiza_pedido_equipe, 1, nvl(f.username, pd.usuario_digitacao), user)"),
        QStringLiteral(
            "   and ((:filtrar_equipe = 0) or ((:filtrar_equipe = 1) and (fu.codigo_equipe_venda in"),
        QStringLiteral("       (select c.caracter from kavra.clausula_in c where c.chave = 10))))"),
        chaveEquipe,
        chaveRepresentante,
        QStringLiteral(" and (:drill_aliquota is null or cca.aliquota_comissao = :drill_aliquota)"),
        chaveTabela,
    };
    return lines;
}

// The rows of `linhas` counted (LINHAS) and the columns `somas` summed, each under its own
// name: the totals of exactly the rows the list shows.
QStringList totais(const QStringList &linhas, const QStringList &somas)
{
    QStringList sql = {QStringLiteral("select count(*) linhas")};
    for (const QString &coluna : somas)
        sql << QStringLiteral("      ,sum(%1) %1").arg(coluna);
    sql << QStringLiteral("  from (");
    sql += linhas;
    sql << QStringLiteral("       )");
    return sql;
}

// The orders of the first rows: those among the period's first thousand orders (by number) of
// the company, a few percent of a month's on a large database. Both lists are in order of
// the order's number first, so their rows on those orders begin them.
QString primeirosPedidos(const char *pedido)
{
    return QStringLiteral(" and %1 <= (select max(ate.sequencial_pedido)"
                          " from (select pp.sequencial_pedido from kavra_ven.pedido pp"
                          " where pp.codigo_empresa = :codigo_empresa"
                          " and pp.data_faturamento between :data_inicial and :data_final"
                          " order by pp.sequencial_pedido) ate"
                          " where rownum <= 1000)")
        .arg(QLatin1String(pedido));
}

const QStringList ordemFaturado = {
    QStringLiteral("order by pd.sequencial_pedido"),
    QStringLiteral("      ,ns.numero_nota"),
    QStringLiteral("      ,isp.sequencial_nota_saida"),
    QStringLiteral("      ,isp.sequencial_produto"),
};

const QStringList ordemRecebido = {
    QStringLiteral(" order by cca.sequencial_pedido"),
    QStringLiteral("      ,cca.sequencial_produto"),
    QStringLiteral("      ,cca.data_liquidacao"),
    QStringLiteral("      ,cca.id"),
};

} // namespace

const QStringList &drillFaturadoSql()
{
    static const QStringList lines = faturadoLinhas() + ordemFaturado;
    return lines;
}

const QStringList &drillRecebidoSql()
{
    static const QStringList lines = recebidoLinhas() + ordemRecebido;
    return lines;
}

const QStringList &drillFaturadoPrimeirasSql()
{
    static const QStringList lines =
        faturadoLinhas() + QStringList{primeirosPedidos("pd.sequencial_pedido")} + ordemFaturado;
    return lines;
}

const QStringList &drillRecebidoPrimeirasSql()
{
    static const QStringList lines =
        recebidoLinhas() + QStringList{primeirosPedidos("cca.sequencial_pedido")} + ordemRecebido;
    return lines;
}

const QStringList &drillFaturadoTotaisSql()
{
    static const QStringList lines =
        totais(faturadoLinhas(), {QStringLiteral("quantidade_faturado"), QStringLiteral("peso_faturado"),
                                  QStringLiteral("valor_faturado")});
    return lines;
}

const QStringList &drillRecebidoTotaisSql()
{
    static const QStringList lines =
        totais(recebidoLinhas(), {QStringLiteral("quantidade_recebido"), QStringLiteral("peso_recebido"),
                                  QStringLiteral("valor_recebido"), QStringLiteral("valor_comissao")});
    return lines;
}

} // namespace ven111
