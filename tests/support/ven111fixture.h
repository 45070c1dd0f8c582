// SPDX-License-Identifier: MIT
#pragma once

#include "pdftext.h"

#include <QStringList>

// A small ERP database for report VEN111 whose figures are worked out by hand, run as the
// administrator on a schema-only database (ErpFixture::admin).
//
// User GERENTE sees teams '9' (Equipe Nove) and '10' (Equipe Dez) of company 1, whole teams.
// November 2026, all figures invoiced (I) and received (R):
//   team 9, agent 201 Ana, rate 2, table 1: I qty 10 weight 5 value 400;  R qty 10 weight 5 value 400,
//   commission 8 team 9, agent 201 Ana, rate 3, table 2: I qty 4 weight 20 value 200;  R qty 4 weight 20
//   value 200, commission 6 team 9, agent 202 Bruno, rate 5, table 1: I qty 2 weight 2 value 200; R qty 1
//   weight 1 value 100, commission 5 team 10, agent 203 Carla, rate 2.2, table 2: invoice cancelled, so
//   nothing invoiced;
//                                                R qty 5 weight 0 value 500, commission 11
// Orders are invoiced on 5/11 (Ana), 10/11 (Bruno) and 20/11 (Carla).
// Agent Ana: I 600, R 600, commission 14. Team 9: I 800, R 700, commission 19. Team 10: R 500, 11.
// Table 2: R 700, commission 17, rate 2,43; table 1: R 500, commission 13, rate 2,60.
// Grand total: received 1200, commission 30, overall rate 2,50.
// December 2026, Ana on table 3 at rate 10: invoiced 3 x 0,10; received 0,10 and 0,20 with
// commissions 0,01 and 0,02, then the 0,30 reversed with only 0,02 of the commission: nothing
// received, commission 0,01, rate 0,00 (the figures binary floating point does not net to zero).
// User ERRO sees only team 'X1', whose code is not a number.
inline const QStringList ven111Fixture = {
    "insert into kavra_fis.empresa (codigo_empresa, razao_social, uf, cidade) values (1, 'Empresa Um', 'SP', "
    "'Campinas')",
    "insert into kavra_ven.parametros (codigo_empresa) values (1)",
    "insert into kavra.usuario (username, nome) values ('GERENTE', 'Gerente')",
    "insert into kavra.usuario (username, nome) values ('ERRO', 'Equipe com letras')",
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('GERENTE', 1)",
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('ERRO', 1)",
    "insert into kavra_rh.funcionario (codigo_funcionario, nome, username, id_entidade) values (1, "
    "'Gerente', 'GERENTE', 100)",
    "insert into kavra_rh.funcionario (codigo_funcionario, nome, username, id_entidade) values (2, 'Erro', "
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
    "(3, 'ERRO', 1)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (201, "
    "'Ana', 201)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (202, "
    "'Bruno', 202)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (203, "
    "'Carla', 203)",
    "insert into kavra_fin.cliente (codigo_cliente, razao_social) values (1, 'Cliente')",
    "insert into kavra_fin.regiao_venda (sequencial_regiao_venda, descricao) values (1, 'Região')",
    "insert into kavra_ven.produto (sequencial_produto, descricao, tipo_unidade_medida) values (1, 'Caixa', "
    "'U')",
    "insert into kavra_ven.produto (sequencial_produto, descricao, tipo_unidade_medida) values (2, 'Granel', "
    "'KG')",
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (11, 1)",
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (12, 2)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (1, 1, 201, 1, 1, 11, 2, 'GERENTE', date '2026-11-05')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (2, 1, 202, 1, 1, 11, 2, 'GERENTE', date '2026-11-10')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (3, 1, 203, 1, 1, 12, 1, 'GERENTE', date '2026-11-20')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (4, 1, 201, 1, 1, 11, 3, 'ERRO', date '2026-11-10')",
    // Ana's second product is on table 2 at rate 3.
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (1, 1, 2)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao, "
    "sequencial_tabela_preco) values (1, 2, 3, 12)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (2, 1, 5)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (3, 1, 2.2)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (4, 1, 2)",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (1, 1, 1, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (2, 1, 2, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (3, 1, 3, 1, 'C')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (4, 1, 4, 1, 'N')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (1, 1, 10, 5, 40, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (1, 2, 4, 20, 10, 'KG')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (2, 1, 2, 2, 100, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (3, 1, 5, 0, 100, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (4, 1, 1, 1, 50, 'U')",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (1, 1, 201, 1, 1, 10, 5, 400, 2, 8)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (2, 1, 201, 1, 2, 4, 20, 200, 3, 6)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (3, 1, 202, 2, 1, 1, 1, 100, 5, 5)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (4, 1, 203, 3, 1, 5, 0, 500, 2.2, 11)",
    "insert into kavra_ven.tabela_preco (sequencial_tabela_preco, numero_tabela) values (13, 3)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (5, 1, 201, 1, 1, 13, 2, 'GERENTE', date '2026-12-03')",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (5, 1, 10)",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (5, 1, 5, 1, 'N')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (5, 1, 3, 1, 0.1, 'U')",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (5, 1, 201, 5, 1, 1, 0, 0.1, 10, 0.01)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (6, 1, 201, 5, 1, 2, 0, 0.2, 10, 0.02)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (7, 1, 201, 5, 1, -3, 0, -0.3, 10, -0.02)",
};

// Company 2 of the same database, for what a sales manager must see whole: GERENTE sees it too
// and its logo is a 40 x 10 bitmap (set by the test; company 1 has none). November 2026:
//   team 9, agent 201 Ana, rate 2, table 1: I and R qty 3.156.300 weight 10 value 252.504.000,
//   commission 5.050.080: figures wider than their columns at full size;
//   team 9, agent 205 Zeca, rate 2, table 1: I and R qty 1 weight 1 value 10, commission 0,20;
//   team 10, agent 205 Zeca, rate 2, table 1: I and R qty 1 weight 1 value 20, commission 0,40
//   (the last agent of team 9 is the first of team 10);
//   team 11, whose name is long, agent 206, whose name is long, rate 2, table 1: I and R qty 1
//   weight 1 value 30, commission 0,60.
inline const QStringList ven111FixtureEmpresa2 = {
    "insert into kavra_fis.empresa (codigo_empresa, razao_social, uf, cidade) values (2, 'Empresa Dois', "
    "'MG', "
    "'Uberaba')",
    "insert into kavra_ven.parametros (codigo_empresa) values (2)",
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('GERENTE', 2)",
    "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (4, '11', "
    "'Equipe Regional de Vendas do Interior Paulista e do Sul de Minas Gerais')",
    "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) values "
    "(4, 'GERENTE', 1)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (205, "
    "'Zeca', 205)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (206, "
    "'Representante Comercial Autônomo de Nome Muito Comprido da Silva Ltda', 206)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (11, 2, 201, 1, 1, 11, 2, 'GERENTE', date '2026-11-05')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (12, 2, 205, 1, 1, 11, 2, 'GERENTE', date '2026-11-06')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (13, 2, 205, 1, 1, 11, 1, 'GERENTE', date '2026-11-07')",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, codigo_cliente, "
    "sequencial_regiao_venda, sequencial_tabela_preco, id_equipe_venda, usuario_digitacao, data_faturamento) "
    "values (14, 2, 206, 1, 1, 11, 4, 'GERENTE', date '2026-11-08')",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (11, 1, 2)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (12, 1, 2)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (13, 1, 2)",
    "insert into kavra_ven.item_pedido (sequencial_pedido, sequencial_produto, comissao) values (14, 1, 2)",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (11, 2, 11, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (12, 2, 12, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (13, 2, 13, 1, 'N')",
    "insert into kavra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
    "codigo_cliente, situacao) values (14, 2, 14, 1, 'N')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (11, 1, 3156300, 10, 80, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (12, 1, 1, 1, 10, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (13, 1, 1, 1, 20, 'U')",
    "insert into kavra_ven.item_saida_produto (sequencial_nota_saida, sequencial_produto, quantidade, peso, "
    "valor_unitario, tipo_unidade_medida) values (14, 1, 1, 1, 30, 'U')",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (11, 2, 201, 11, 1, 3156300, 10, 252504000, 2, 5050080)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (12, 2, 205, 12, 1, 1, 1, 10, 2, 0.2)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (13, 2, 205, 13, 1, 1, 1, 20, 2, 0.4)",
    "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
    "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
    "aliquota_comissao, valor_comissao) values (14, 2, 206, 14, 1, 1, 1, 30, 2, 0.6)",
};
