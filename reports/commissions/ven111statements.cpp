// SPDX-License-Identifier: MIT
#include "ven111statements.h"

namespace ven111 {

const QStringList &faturadoFromWhere()
{
    static const QStringList lines = {
        QStringLiteral("from kavra_fin.cliente c,"),
        QStringLiteral("     kavra_ven.produto pr,"),
        QStringLiteral("     kavra_ven.item_saida_produto isp,"),
        QStringLiteral("     kavra_fin.regiao_venda rv,"),
        QStringLiteral("     kavra_ven.pedido pd,"),
        QStringLiteral("     kavra_ven.item_pedido ip,"),
        QStringLiteral("     kavra_fis.empresa emp,"),
        QStringLiteral("     kavra_mat.nota_saida ns,"),
        QStringLiteral("     kavra_fin.representante rp,"),
        QStringLiteral("     kavra_ven.tabela_preco tp,"),
        QStringLiteral("     kavra_rh.funcionario f,"),
        QStringLiteral("     (select evu.id_equipe_venda"),
        QStringLiteral("           , evu.visualiza_pedido_equipe"),
        QStringLiteral("           , e.codigo_equipe_venda"),
        QStringLiteral("           , e.descricao descricao_equipe_venda"),
        QStringLiteral("        from kavra_rh.funcionario f"),
        QStringLiteral("           , kavra_ven.equipe_venda_usuario evu"),
        QStringLiteral("           , kavra_ven.equipe_venda e"),
        QStringLiteral("       where f.username   = user"),
        QStringLiteral("         and evu.username = f.username"),
        QStringLiteral("         and e.id_equipe_venda = evu.id_equipe_venda) fu"),
        QStringLiteral("where ns.codigo_empresa           = emp.codigo_empresa"),
        QStringLiteral(" and ns.sequencial_nota_saida    = isp.sequencial_nota_saida"),
        QStringLiteral(" and ns.sequencial_pedido        = pd.sequencial_pedido"),
        QStringLiteral(" and ns.codigo_cliente           = c.codigo_cliente"),
        QStringLiteral(" and isp.sequencial_produto      = pr.sequencial_produto"),
        QStringLiteral(" and pd.sequencial_regiao_venda  = rv.sequencial_regiao_venda"),
        QStringLiteral(" and rp.codigo_representante     = pd.codigo_representante"),
        QStringLiteral(" and rp.id_entidade              = f.id_entidade (+)"),
        QStringLiteral(" and ip.sequencial_pedido        = pd.sequencial_pedido"),
        QStringLiteral(" and ip.sequencial_produto       = isp.sequencial_produto"),
        QStringLiteral(
            " and tp.sequencial_tabela_preco  = nvl(ip.sequencial_tabela_preco,pd.sequencial_tabela_preco)"),
        QStringLiteral(" and ns.situacao not in ('C','R')"),
        QStringLiteral(" and pd.id_equipe_venda          is not null"),
        QStringLiteral(" and pd.id_equipe_venda          = fu.id_equipe_venda"),
        QStringLiteral(" and nvl(f.username,pd.usuario_digitacao)        = "
                       "decode(fu.visualiza_pedido_equipe,1,nvl(f.username,pd.usuario_digitacao),user)"),
        QStringLiteral(" and pd.codigo_empresa = :codigo_empresa"),
        QStringLiteral(" and pd.codigo_representante = decode(:codigo_representante,0, "
                       "pd.codigo_representante, :codigo_representante)"),
        QStringLiteral(" and pd.data_faturamento between :data_inicial and :data_final"),
        QStringLiteral(" and ((:filtrar_equipe = 0) or ((:filtrar_equipe = 1) and (fu.codigo_equipe_venda in "
                       "(select c.caracter from kavra.clausula_in c where c.chave = 10))))"),
    };
    return lines;
}

const QStringList &qEmpresaSql()
{
    static const QStringList lines = {
        QStringLiteral("select * from("),
        QStringLiteral("select emp.codigo_empresa,"),
        QStringLiteral("       '('||to_char(emp.codigo_empresa,'09')||') '||emp.razao_social razao_social,"),
        QStringLiteral("       emp.uf,"),
        QStringLiteral("       emp.cidade ||' - ' ||emp.uf cidade,"),
        QStringLiteral("       emp.razao_social nome_empresa   ,"),
        QStringLiteral("       p.filtro_digitacao_pedido"),
        QStringLiteral("from kavra_fis.empresa emp  ,"),
        QStringLiteral("     kavra_ven.parametros p"),
        QStringLiteral("where kavra.permissao_empresa(emp.codigo_empresa) = 1"),
        QStringLiteral("  and p.codigo_empresa = emp.codigo_empresa"),
        QStringLiteral(")order by razao_social"),
        QStringLiteral(""),
    };
    return lines;
}

const QStringList &qRelatorioSql()
{
    static const QStringList lines = [] {
        QStringList sql = {
            QStringLiteral("select z.codigo_equipe_venda"),
            QStringLiteral("      ,z.codigo_equipe_venda id_equipe_venda"),
            QStringLiteral("      ,z.descricao_equipe_venda equipe"),
            QStringLiteral("      ,z.codigo_representante"),
            QStringLiteral("      ,z.codigo_representante||' '||z.nome_representante agente"),
            QStringLiteral("      ,z.comissao aliquota_comissao"),
            QStringLiteral("      ,z.sequencial_tabela_preco"),
            QStringLiteral("      ,z.numero_tabela"),
            QStringLiteral("      ,z.quantidade_faturado"),
            QStringLiteral("      ,z.peso_faturado"),
            QStringLiteral("      ,z.valor_faturado"),
            QStringLiteral("      ,z.quantidade_recebido"),
            QStringLiteral("      ,z.peso_recebido"),
            QStringLiteral("      ,z.valor_recebido"),
            QStringLiteral("      ,z.valor_comissao"),
            QStringLiteral(
                "      ,count(*)over(partition by z.codigo_equipe_venda, z.codigo_representante order "
                "by z.codigo_equipe_venda, z.codigo_representante) quantidade_aliquotas"),
            QStringLiteral(" from ("),
            QStringLiteral("select x.codigo_equipe_venda"),
            QStringLiteral("      ,x.descricao_equipe_venda"),
            QStringLiteral("      ,x.codigo_representante"),
            QStringLiteral("      ,x.nome_representante"),
            QStringLiteral("      ,x.comissao"),
            QStringLiteral("      ,x.sequencial_tabela_preco"),
            QStringLiteral("      ,x.numero_tabela"),
            QStringLiteral("      ,sum(x.valor_faturado) valor_faturado"),
            QStringLiteral("      ,sum(x.quantidade_faturado) quantidade_faturado"),
            QStringLiteral("      ,sum(x.peso_faturado) peso_faturado"),
            QStringLiteral("      ,sum(x.quantidade_recebido) quantidade_recebido"),
            QStringLiteral("      ,sum(x.peso_recebido) peso_recebido"),
            QStringLiteral("      ,sum(x.valor_recebido) valor_recebido"),
            QStringLiteral("      ,sum(x.valor_comissao) valor_comissao"),
            QStringLiteral("  from ("),
            QStringLiteral("select fu.codigo_equipe_venda"),
            QStringLiteral("      ,fu.descricao_equipe_venda"),
            QStringLiteral("      ,pd.codigo_representante"),
            QStringLiteral("      ,rp.razao_social nome_representante"),
            QStringLiteral("      ,ip.comissao"),
            QStringLiteral("      ,pd.sequencial_pedido"),
            QStringLiteral(
                "      ,nvl(ip.sequencial_tabela_preco,pd.sequencial_tabela_preco) sequencial_tabela_preco"),
            QStringLiteral("      ,tp.numero_tabela"),
            QStringLiteral("      ,isp.quantidade quantidade_faturado"),
            QStringLiteral("      ,isp.peso peso_faturado"),
            QStringLiteral("      ,0 quantidade_recebido"),
            QStringLiteral("      ,0 peso_recebido"),
            QStringLiteral("      ,nvl((decode(isp.tipo_unidade_medida,'U', isp.quantidade, isp.peso) * "
                           "isp.valor_unitario),0) valor_faturado"),
            QStringLiteral("      ,0 valor_recebido"),
            QStringLiteral("      ,0 valor_comissao"),
        };
        sql += faturadoFromWhere();
        sql += QStringList{
            QStringLiteral(""),
            QStringLiteral("union all"),
            QStringLiteral(""),
            QStringLiteral("select t.codigo_equipe_venda"),
            QStringLiteral("      ,t.descricao_equipe_venda"),
            QStringLiteral("      ,t.codigo_representante"),
            QStringLiteral("      ,t.nome_representante"),
            QStringLiteral("      ,t.aliquota_comissao"),
            QStringLiteral("      ,t.sequencial_pedido"),
            QStringLiteral("      ,t.sequencial_tabela_preco"),
            QStringLiteral("      ,t.numero_tabela"),
            QStringLiteral("      ,t.quantidade_faturado"),
            QStringLiteral("      ,t.peso_faturado"),
            QStringLiteral("      ,t.quantidade_recebido"),
            QStringLiteral("      ,t.peso_recebido"),
            QStringLiteral("      ,t.valor_faturado"),
            QStringLiteral("      ,t.valor_recebido"),
            QStringLiteral("      ,t.valor_comissao"),
            QStringLiteral(
                "from table (kavra_fin.pkg_conta_corrente_agente.ppl_ven111_recebido(:codigo_empresa,"),
            QStringLiteral(
                "                                                                    :codigo_representante,"),
            QStringLiteral(
                "                                                                    :data_inicial,"),
            QStringLiteral(
                "                                                                    :data_final,"),
            QStringLiteral(
                "                                                                    :filtrar_equipe)) t"),
            QStringLiteral(""),
            QStringLiteral(""),
            QStringLiteral(" ) x group by x.codigo_equipe_venda"),
            QStringLiteral("      ,x.descricao_equipe_venda"),
            QStringLiteral("      ,x.codigo_representante"),
            QStringLiteral("      ,x.nome_representante"),
            QStringLiteral("      ,x.comissao"),
            QStringLiteral("      ,x.sequencial_tabela_preco"),
            QStringLiteral("      ,x.numero_tabela"),
            QStringLiteral(" ) z order by to_number(z.codigo_equipe_venda)"),
            QStringLiteral("      ,z.codigo_representante"),
            QStringLiteral("      ,z.numero_tabela"),
        };
        return sql;
    }();
    return lines;
}

const QStringList &resumoColunasSql()
{
    static const QStringList lines = {
        QStringLiteral("select z.numero_tabela"),
        QStringLiteral("      ,sum(z.quantidade_faturado) quantidade_faturado"),
        QStringLiteral("      ,sum(z.peso_faturado) peso_faturado"),
        QStringLiteral("      ,sum(z.valor_faturado) valor_faturado"),
        QStringLiteral("      ,sum(z.quantidade_recebido) quantidade_recebido"),
        QStringLiteral("      ,sum(z.peso_recebido) peso_recebido"),
        QStringLiteral("      ,sum(z.valor_recebido) valor_recebido"),
        QStringLiteral("      ,sum(z.valor_comissao) valor_comissao"),
        QStringLiteral("      ,case when sum(z.valor_recebido) = 0 then 0 else (sum(z.valor_comissao) / "
                       "sum(z.valor_recebido))*100 end aliquota_comissao"),
    };
    return lines;
}

const QStringList &qResumoSql()
{
    static const QStringList lines = [] {
        QStringList sql = resumoColunasSql();
        sql += QStringLiteral(" from (");
        QStringList detail = qRelatorioSql();
        detail.first().prepend(QLatin1Char(' '));
        sql += detail;
        sql += QStringList{
            QStringLiteral(" ) z group by z.numero_tabela"),
            QString(),
            QStringLiteral("     order by sum(z.valor_recebido) desc"),
            QString(),
        };
        return sql;
    }();
    return lines;
}

} // namespace ven111
