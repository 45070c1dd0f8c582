// SPDX-License-Identifier: MIT
#include "embeddeddialect.h"

#include "packages.h"
#include "schema.h"

#include <QHash>

namespace server {
namespace {

// The agents' received amounts for the commission report. One row per current-account entry
// of the orders invoiced in the period (&3 to &4) of company &1, for agent &2 (0: all), seen
// with the same rights as the invoiced side: the user's sales teams, the team's visibility
// flag (all orders of the team, or only the user's own / typed ones), and, when &5 is 1, only
// the teams listed under key 10 of the session's IN-clause table.
const char *const pplVen111Recebido = R"(
select fu.codigo_equipe_venda
      ,fu.descricao_equipe_venda
      ,pd.codigo_representante
      ,rp.razao_social nome_representante
      ,cca.aliquota_comissao
      ,pd.sequencial_pedido
      ,nvl(ip.sequencial_tabela_preco, pd.sequencial_tabela_preco) sequencial_tabela_preco
      ,tp.numero_tabela
      ,0 quantidade_faturado
      ,0 peso_faturado
      ,cca.quantidade_recebido
      ,cca.peso_recebido
      ,0 valor_faturado
      ,cca.valor_recebido
      ,cca.valor_comissao
  from kavra_ven.pedido pd
  join kavra_fin.conta_corrente_agente cca
    on cca.sequencial_pedido = pd.sequencial_pedido
  join kavra_fin.representante rp
    on rp.codigo_representante = pd.codigo_representante
  join (select evu.id_equipe_venda
             , evu.visualiza_pedido_equipe
             , e.codigo_equipe_venda
             , e.descricao descricao_equipe_venda
          from kavra_rh.funcionario f
             , kavra_ven.equipe_venda_usuario evu
             , kavra_ven.equipe_venda e
         where f.username = user
           and evu.username = f.username
           and e.id_equipe_venda = evu.id_equipe_venda) fu
    on fu.id_equipe_venda = pd.id_equipe_venda
  left join kavra_ven.item_pedido ip
    on ip.sequencial_pedido = cca.sequencial_pedido
   and ip.sequencial_produto = cca.sequencial_produto
  join kavra_ven.tabela_preco tp
    on tp.sequencial_tabela_preco = nvl(ip.sequencial_tabela_preco, pd.sequencial_tabela_preco)
  left join kavra_rh.funcionario f
    on f.id_entidade = rp.id_entidade
 where pd.codigo_empresa = &1
   and pd.codigo_representante = decode(&2, 0, pd.codigo_representante, &2)
   and pd.data_faturamento between &3 and &4
   and nvl(f.username, pd.usuario_digitacao) =
       decode(fu.visualiza_pedido_equipe, 1, nvl(f.username, pd.usuario_digitacao), user)
   and ((&5 = 0) or ((&5 = 1) and (fu.codigo_equipe_venda in
       (select c.caracter from kavra.clausula_in c where c.chave = 10))))
)";

const CatalogEntry entries[] = {
    {"KAVRA.PKG_KAVRA.GET_EMPRESA", CatalogEntry::Function, 0, 0, "KAVRA__PKG_KAVRA__GET_EMPRESA"},
    {"KAVRA.PKG_KAVRA.SET_EMPRESA", CatalogEntry::Procedure, 1, 1, nullptr, &packages::setEmpresa},
    {"KAVRA.SET_NLS_PARAMETERS", CatalogEntry::Procedure, 0, 0, nullptr, &packages::setNlsParameters},
    {"KAVRA.PERMISSAO_EMPRESA", CatalogEntry::Macro, 1, 1,
     // The argument stays outside the subquery, so that its column names keep the caller's scope.
     "(case when &1 in (select ue.codigo_empresa from kavra.usuario_empresa ue"
     " where ue.username = user) then 1 else 0 end)"},
    {"KAVRA.PKG_ERRO.MENSAGEM_ERRO", CatalogEntry::Function, 1, 1, "KAVRA__PKG_ERRO__MENSAGEM_ERRO"},
    {"KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", CatalogEntry::Procedure, 0, 0, nullptr,
     &packages::gravaInconsistencia},
    {"KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", CatalogEntry::Procedure, 0, 0, nullptr,
     &packages::zeraInconsistencia},
    {"KAVRA_FIN.PKG_CONTA_CORRENTE_AGENTE.PPL_VEN111_RECEBIDO", CatalogEntry::TableFunction, 5, 5,
     pplVen111Recebido},
};

// The embedded server's catalogue: the entries above, the column types of its schema.
class EmbeddedCatalog : public Catalog
{
public:
    const CatalogEntry *findEntry(const QString &qualifiedName) const override
    {
        return m_index.find(qualifiedName);
    }

    QStringList primaryKey(const QString &schema, const QString &table) const override
    {
        return declaredPrimaryKey(schema + QLatin1Char('.') + table);
    }

protected:
    ColumnType tableColumnType(const QString &schema, const QString &table,
                               const QString &column) const override
    {
        return declaredColumnType(schema + QLatin1Char('.') + table, column);
    }

private:
    CatalogIndex m_index{entries};
};

} // namespace

const Catalog &embeddedCatalog()
{
    static const EmbeddedCatalog catalog;
    return catalog;
}

void registerPackageFunctions(sqlite3 *db, SessionState *state)
{
    packages::registerFunctions(db, state);
}

} // namespace server
