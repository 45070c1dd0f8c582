// SPDX-License-Identifier: MIT
#include "ven111filterstatements.h"

namespace ven111 {

QString equipesLookupSql()
{
    return QStringLiteral("/*PRG #347*/\n"
                          "SELECT e.codigo_equipe_venda \"Código\",\n"
                          "       e.Descricao \"Descricao\"\n"
                          "  FROM kavra_ven.equipe_venda e,\n"
                          "       kavra_ven.equipe_venda_usuario eu\n"
                          " WHERE e.id_equipe_venda = eu.id_equipe_venda\n"
                          "   AND eu.username = user\n"
                          " ORDER BY to_char(e.codigo_equipe_venda,'FM00000')");
}

QString agentesLookupSql(bool soEquipesDigitadas)
{
    QString sql =
        QStringLiteral("SELECT DISTINCT R.CODIGO_REPRESENTANTE \"Código\",\n"
                       "       R.NOME_FANTASIA \"Nome Fantasia\",\n"
                       "       R.RAZAO_SOCIAL \"Razão Social\"\n"
                       "  FROM KAVRA_VEN.V_ENTIDADE E,\n"
                       "       KAVRA_FIN.REPRESENTANTE R,\n"
                       "       KAVRA_VEN.EQUIPE_VENDA_MEMBRO EVM,\n"
                       "       KAVRA_VEN.EQUIPE_VENDA EV,\n"
                       "       (SELECT DISTINCT EVU.ID_EQUIPE_VENDA, EVU.USERNAME, "
                       "EVU.VISUALIZA_PEDIDO_EQUIPE, F.ID_ENTIDADE\n"
                       "          FROM KAVRA_VEN.EQUIPE_VENDA_USUARIO EVU,\n"
                       "               KAVRA_RH.FUNCIONARIO F\n"
                       "         WHERE EVU.USERNAME = F.USERNAME\n"
                       "           AND F.USERNAME = TRIM(USER)) EU\n"
                       " WHERE E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                       "   AND EVM.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
                       "   AND EV.ID_EQUIPE_VENDA = EVM.ID_EQUIPE_VENDA\n"
                       "   AND EU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA\n"
                       "   AND (EU.VISUALIZA_PEDIDO_EQUIPE = 1\n"
                       "        OR (EU.VISUALIZA_PEDIDO_EQUIPE = 0 AND R.ID_ENTIDADE = EU.ID_ENTIDADE))\n");
    if (soEquipesDigitadas)
        sql += QStringLiteral("   AND EV.CODIGO_EQUIPE_VENDA in (select c.caracter from kavra.clausula_in c "
                              "where c.chave = 10) ");
    return sql;
}

QString agenteCheckSql()
{
    return QStringLiteral("/*PRG# 344*/\n"
                          "SELECT DISTINCT PED.CODIGO_REPRESENTANTE \"Agente\",\n"
                          "       REP.razao_social \"Descrição\",\n"
                          "       PED.SEQUENCIAL_ROMANEIO \"Romaneio\",\n"
                          "       PED.SEQUENCIAL_PEDIDO \"Pedido\"\n"
                          "  FROM KAVRA_VEN.PEDIDO PED,\n"
                          "       KAVRA_FIN.REPRESENTANTE REP\n"
                          " WHERE PED.CODIGO_REPRESENTANTE = REP.CODIGO_REPRESENTANTE\n"
                          "   AND PED.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE\n"
                          "   AND PED.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                          "   AND (EXISTS (SELECT 1\n"
                          "                  FROM KAVRA_VEN.EQUIPE_VENDA_MEMBRO EVM,\n"
                          "                       KAVRA_VEN.EQUIPE_VENDA EV,\n"
                          "                       KAVRA_VEN.EQUIPE_VENDA_USUARIO EVU\n"
                          "                 WHERE EVM.CODIGO_REPRESENTANTE = PED.CODIGO_REPRESENTANTE\n"
                          "                   AND EV.ID_EQUIPE_VENDA = EVM.ID_EQUIPE_VENDA\n"
                          "                   AND EVU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA\n"
                          "                   AND EVU.USERNAME = USER)\n"
                          "        OR EXISTS (SELECT 1\n"
                          "                     FROM KAVRA_VEN.EQUIPE_VENDA_USUARIO EVU\n"
                          "                    WHERE EVU.ID_EQUIPE_VENDA = PED.ID_EQUIPE_VENDA\n"
                          "                      AND EVU.USERNAME = USER))\n"
                          " ORDER BY PED.SEQUENCIAL_PEDIDO DESC");
}

} // namespace ven111
