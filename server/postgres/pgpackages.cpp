// SPDX-License-Identifier: MIT
// The ERP's packages on PostgreSQL. A packaged member is a function of the package's schema
// named "PACKAGE.MEMBER" ("KAVRA"."PKG_KAVRA.GET_EMPRESA"); procedures are functions returning
// void, called by the anonymous blocks. The session's package state (the current company)
// lives in settings of the session ("ven111.empresa").
#include "pgpackages.h"

#include "front/catalog.h"
#include "front/errormessages.h"
#include "pgschema.h"

#include <QHash>

namespace server::postgres {
namespace {

const CatalogEntry entries[] = {
    {"KAVRA.PKG_KAVRA.GET_EMPRESA", CatalogEntry::Function, 0, 0, R"("KAVRA"."PKG_KAVRA.GET_EMPRESA")"},
    {"KAVRA.PKG_KAVRA.SET_EMPRESA", CatalogEntry::Procedure, 1, 1, R"("KAVRA"."PKG_KAVRA.SET_EMPRESA")"},
    {"KAVRA.SET_NLS_PARAMETERS", CatalogEntry::Procedure, 0, 0, R"("KAVRA"."SET_NLS_PARAMETERS")"},
    {"KAVRA.PERMISSAO_EMPRESA", CatalogEntry::Function, 1, 1, R"("KAVRA"."PERMISSAO_EMPRESA")"},
    {"KAVRA.PKG_ERRO.MENSAGEM_ERRO", CatalogEntry::Function, 1, 1, R"("KAVRA"."PKG_ERRO.MENSAGEM_ERRO")"},
    {"KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", CatalogEntry::Procedure, 0, 0,
     R"("KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA")"},
    {"KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", CatalogEntry::Procedure, 0, 0,
     R"("KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA")"},
    // table(...) of the pipelined function: a query on the set-returning function, which the
    // planner inlines into the report's statement.
    // Its rows hold the agent's name and the price table's number by their keys, as the
    // embedded server's template of the same function shows the front (tst_groupbykeys).
    {"KAVRA_FIN.PKG_CONTA_CORRENTE_AGENTE.PPL_VEN111_RECEBIDO", CatalogEntry::TableFunction, 5, 5,
     R"(select * from "KAVRA_FIN"."PKG_CONTA_CORRENTE_AGENTE.PPL_VEN111_RECEBIDO"(&1, &2, &3, &4, &5))",
     nullptr,
     "NOME_REPRESENTANTE=KAVRA_FIN.REPRESENTANTE.RAZAO_SOCIAL(CODIGO_REPRESENTANTE) "
     "NUMERO_TABELA=KAVRA_VEN.TABELA_PRECO.NUMERO_TABELA(SEQUENCIAL_TABELA_PRECO)"},
};

const char *const statements[] = {
    // KAVRA.PKG_KAVRA: the session's current company (1 until one is set).
    R"(CREATE FUNCTION "KAVRA"."PKG_KAVRA.GET_EMPRESA"() RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT coalesce(nullif(current_setting('ven111.empresa', true), '')::numeric, 1) $$)",
    R"(CREATE FUNCTION "KAVRA"."PKG_KAVRA.SET_EMPRESA"(empresa numeric) RETURNS void LANGUAGE sql VOLATILE
       AS $$ SELECT set_config('ven111.empresa', coalesce($1, 0)::text, false) $$)",

    // KAVRA.SET_NLS_PARAMETERS: the ERP's settings for the session (decimal comma,
    // dd/mm/yyyy dates), which the functions of "ora" read.
    R"(CREATE FUNCTION "KAVRA"."SET_NLS_PARAMETERS"() RETURNS void LANGUAGE sql VOLATILE AS $$
       SELECT set_config('ven111.nls_numeric_characters', ',.', false),
              set_config('ven111.nls_date_format', 'DD/MM/YYYY', false)
       $$)",

    // KAVRA.PERMISSAO_EMPRESA(code): 1 when the session's user may see the company.
    R"(CREATE FUNCTION "KAVRA"."PERMISSAO_EMPRESA"(codigo_empresa numeric) RETURNS numeric
       LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE WHEN EXISTS (SELECT 1 FROM "KAVRA"."USUARIO_EMPRESA" ue
                                 WHERE ue."USERNAME" = ora.user_name() AND ue."CODIGO_EMPRESA" = $1)
                   THEN 1 ELSE 0 END
       $$)",

    // KAVRA.PKG_ERRO.MENSAGEM_ERRO(text): the user's message for a raw error text. A row of
    // KAVRA.ERRO_MENSAGEM whose pattern occurs in the text first, then the known Oracle codes;
    // other texts pass through unchanged.
    R"(CREATE FUNCTION "KAVRA"."PKG_ERRO.MENSAGEM_ERRO"(texto text) RETURNS text
       LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT coalesce(
                (SELECT m."MENSAGEM" FROM "KAVRA"."ERRO_MENSAGEM" m
                  WHERE m."PADRAO" <> '' AND strpos($1, m."PADRAO") > 0
                  ORDER BY m."ID" LIMIT 1),
                (SELECT k.mensagem FROM (VALUES %KNOWN_ERRORS%) k(codigo, mensagem)
                  WHERE k.codigo = substring($1 FROM 'ORA-([0-9]{5})')::integer),
                $1)
       $$)",

    // KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL: the inconsistencies of the session user's last
    // KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL: the inconsistencies of the session user's last
    // failed posting move into the session's own table (GRAVA; its rows live in the session,
    // pgsessionstate.h) or are forgotten (ZERA). The application role may not write the
    // shared table: taking the user's own rows out of it runs with the owner's rights, and
    // only that.
    R"(CREATE FUNCTION "KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.RETIRA_PENDENTES"()
       RETURNS SETOF "KAVRA_FIS"."INCONSISTENCIA_PENDENTE"
       LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       DELETE FROM "KAVRA_FIS"."INCONSISTENCIA_PENDENTE" WHERE "USERNAME" = ora.user_name() RETURNING *
       $$)",
    R"(CREATE FUNCTION "KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"() RETURNS void
       LANGUAGE sql VOLATILE AS $$
       SELECT ora."INCONSISTENCIA_CONTABILIZACAO.GRAVA"(
                  ora.session_rows('kavra.inconsistencia_contabilizacao') ||
                  coalesce((SELECT jsonb_agg(to_jsonb(m) - 'ID' - 'USERNAME' ORDER BY m."ID")
                              FROM "KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.RETIRA_PENDENTES"() m),
                           '[]'::jsonb),
                  0)
       $$)",
    R"(CREATE FUNCTION "KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"() RETURNS void
       LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       DELETE FROM "KAVRA_FIS"."INCONSISTENCIA_PENDENTE" WHERE "USERNAME" = ora.user_name()
       $$)",

    // KAVRA_FIN.PKG_CONTA_CORRENTE_AGENTE.PPL_VEN111_RECEBIDO(company, agent or 0, first date,
    // last date, team flag): one row per current-account entry of the orders invoiced in the
    // period, seen with the same rights as the invoiced side of the report: the user's sales
    // teams, the team's visibility flag (all orders of the team, or only the user's own or
    // typed ones), and, when the flag is 1, only the teams listed under key 10 of the
    // session's IN-clause table. A single query of a STABLE SQL function, so the planner
    // inlines it into the statement that calls it. The agent and team-visibility filters are
    // written as the dialect writes the report's own self-comparisons a = CASE WHEN c THEN a
    // ELSE b END (see estimableSelfCompares): CASE WHEN c THEN a IS NOT NULL ELSE a = b END,
    // which the planner can estimate; as top-level conjuncts of the WHERE they keep the same
    // rows, since they differ only where one is Null and the other false.
    R"(CREATE FUNCTION "KAVRA_FIN"."PKG_CONTA_CORRENTE_AGENTE.PPL_VEN111_RECEBIDO"(
           empresa numeric, agente numeric, data_inicial timestamp, data_final timestamp,
           filtrar_equipe numeric)
       RETURNS TABLE ("CODIGO_EQUIPE_VENDA" varchar, "DESCRICAO_EQUIPE_VENDA" varchar,
                      "CODIGO_REPRESENTANTE" numeric, "NOME_REPRESENTANTE" varchar,
                      "ALIQUOTA_COMISSAO" numeric, "SEQUENCIAL_PEDIDO" numeric,
                      "SEQUENCIAL_TABELA_PRECO" numeric, "NUMERO_TABELA" numeric,
                      "QUANTIDADE_FATURADO" numeric, "PESO_FATURADO" numeric,
                      "QUANTIDADE_RECEBIDO" numeric, "PESO_RECEBIDO" numeric,
                      "VALOR_FATURADO" numeric, "VALOR_RECEBIDO" numeric, "VALOR_COMISSAO" numeric)
       LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT fu."CODIGO_EQUIPE_VENDA", fu."DESCRICAO_EQUIPE_VENDA", pd."CODIGO_REPRESENTANTE",
              rp."RAZAO_SOCIAL", cca."ALIQUOTA_COMISSAO", pd."SEQUENCIAL_PEDIDO",
              coalesce(ip."SEQUENCIAL_TABELA_PRECO", pd."SEQUENCIAL_TABELA_PRECO"), tp."NUMERO_TABELA",
              0::numeric, 0::numeric, cca."QUANTIDADE_RECEBIDO", cca."PESO_RECEBIDO", 0::numeric,
              cca."VALOR_RECEBIDO", cca."VALOR_COMISSAO"
         FROM "KAVRA_VEN"."PEDIDO" pd
         JOIN "KAVRA_FIN"."CONTA_CORRENTE_AGENTE" cca ON cca."SEQUENCIAL_PEDIDO" = pd."SEQUENCIAL_PEDIDO"
         JOIN "KAVRA_FIN"."REPRESENTANTE" rp ON rp."CODIGO_REPRESENTANTE" = pd."CODIGO_REPRESENTANTE"
         JOIN (SELECT evu."ID_EQUIPE_VENDA", evu."VISUALIZA_PEDIDO_EQUIPE", e."CODIGO_EQUIPE_VENDA",
                      e."DESCRICAO" AS "DESCRICAO_EQUIPE_VENDA"
                 FROM "KAVRA_RH"."FUNCIONARIO" f, "KAVRA_VEN"."EQUIPE_VENDA_USUARIO" evu,
                      "KAVRA_VEN"."EQUIPE_VENDA" e
                WHERE f."USERNAME" = ora.user_name()
                  AND evu."USERNAME" = f."USERNAME"
                  AND e."ID_EQUIPE_VENDA" = evu."ID_EQUIPE_VENDA") fu
           ON fu."ID_EQUIPE_VENDA" = pd."ID_EQUIPE_VENDA"
         LEFT JOIN "KAVRA_VEN"."ITEM_PEDIDO" ip
           ON ip."SEQUENCIAL_PEDIDO" = cca."SEQUENCIAL_PEDIDO"
          AND ip."SEQUENCIAL_PRODUTO" = cca."SEQUENCIAL_PRODUTO"
         JOIN "KAVRA_VEN"."TABELA_PRECO" tp
           ON tp."SEQUENCIAL_TABELA_PRECO" = coalesce(ip."SEQUENCIAL_TABELA_PRECO", pd."SEQUENCIAL_TABELA_PRECO")
         LEFT JOIN "KAVRA_RH"."FUNCIONARIO" f ON f."ID_ENTIDADE" = rp."ID_ENTIDADE"
        WHERE pd."CODIGO_EMPRESA" = $1
          AND CASE WHEN $2 = 0 THEN pd."CODIGO_REPRESENTANTE" IS NOT NULL
                   ELSE pd."CODIGO_REPRESENTANTE" = $2 END
          AND pd."DATA_FATURAMENTO" BETWEEN $3 AND $4
          AND CASE WHEN fu."VISUALIZA_PEDIDO_EQUIPE" = 1
                   THEN coalesce(f."USERNAME", pd."USUARIO_DIGITACAO") IS NOT NULL
                   ELSE coalesce(f."USERNAME", pd."USUARIO_DIGITACAO") = ora.user_name() END
          AND ($5 = 0 OR ($5 = 1 AND fu."CODIGO_EQUIPE_VENDA" IN
                (SELECT c."CARACTER" FROM ora."CLAUSULA_IN"() c WHERE c."CHAVE" = 10)))
       $$)",
};

QString knownErrorValues()
{
    QStringList rows;
    for (const KnownError &known : knownErrorMessages())
        rows << QStringLiteral("(%1, '%2')")
                    .arg(known.code)
                    .arg(QString::fromUtf8(known.message).replace(QLatin1Char('\''), QLatin1String("''")));
    return rows.join(QLatin1String(", "));
}

} // namespace

namespace {

// The PostgreSQL backend's catalogue: the entries above, the column types of its schema.
class PostgresCatalog : public Catalog
{
public:
    const CatalogEntry *findEntry(const QString &qualifiedName) const override
    {
        return m_index.find(qualifiedName);
    }

    QStringList primaryKey(const QString &schema, const QString &table) const override
    {
        return primaryKeyColumns(schema, table);
    }

protected:
    ColumnType tableColumnType(const QString &schema, const QString &table,
                               const QString &column) const override
    {
        return declaredColumnType(schema, table, column);
    }

private:
    CatalogIndex m_index{entries};
};

} // namespace

const Catalog &postgresCatalog()
{
    static const PostgresCatalog catalog;
    return catalog;
}

QStringList packageStatements()
{
    QStringList out;
    for (const char *sql : statements)
        out << QString::fromUtf8(sql).replace(QLatin1String("%KNOWN_ERRORS%"), knownErrorValues());
    return out;
}

} // namespace server::postgres
