// SPDX-License-Identifier: MIT
#include "ven111detalhe.h"

#include "ven111relatorio.h"
#include "ven111statements.h"

#include "core/floatformat.h"
#include "db/param.h"
#include "db/query.h"
#include "db/readsnapshot.h"
#include "report/band.h"
#include "report/pagelink.h"
#include "ui/messagedialog.h"
#include "ui/progresswindow.h"

namespace ven111 {

namespace {

const QString formatoQuantidade = QStringLiteral("#,0.000;-#,0.000");
const QString formatoValor = QStringLiteral("#,0.00;-#,0.00");

QString noIdioma(const QStringList &textos)
{
    return textos.value(ui::MessageDialog::language() - 1, textos.value(0));
}

QString numero(const QVariant &valor)
{
    return core::formatFloat(QStringLiteral("#,##0.##"), valor.toDouble());
}

void chave(db::Param &param, const QVariant &valor, bool texto)
{
    if (valor.isNull())
        param.clear();
    else if (texto)
        param.setAsString(valor.toString());
    else
        param.setAsFloat(valor.toDouble());
}

TDetalheColuna coluna(const char *campo, const QStringList &titulos, const QString &formato = QString(),
                      bool soma = false)
{
    return {QString::fromLatin1(campo), titulos, formato, soma};
}

const QStringList tituloEquipe = {QStringLiteral("Equipe"), QStringLiteral("Equipo"), QStringLiteral("Team")};
const QStringList tituloAgente = {QStringLiteral("Agente"), QStringLiteral("Agente"),
                                  QStringLiteral("Agent")};
const QStringList tituloPedido = {QStringLiteral("Pedido"), QStringLiteral("Pedido"),
                                  QStringLiteral("Order")};
const QStringList tituloProduto = {QStringLiteral("Produto"), QStringLiteral("Producto"),
                                   QStringLiteral("Product")};
const QStringList tituloQtde = {QStringLiteral("Qtde"), QStringLiteral("Cant."), QStringLiteral("Qty")};
const QStringList tituloPeso = {QStringLiteral("Peso"), QStringLiteral("Peso"), QStringLiteral("Weight")};
const QStringList tituloValor = {QStringLiteral("Valor"), QStringLiteral("Valor"), QStringLiteral("Value")};
const QStringList tituloAliquota = {QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("%")};
const QStringList tituloTabela = {QStringLiteral("Tabela"), QStringLiteral("Tabla"), QStringLiteral("Table")};

} // namespace

std::optional<ChavesDetalhe> chavesDaFigura(const report::PageLink &figura, const RelatorioLayout &layout)
{
    const report::Band *bandas[] = {layout.ppDetailBand1, layout.ppGroupFooterBand2,
                                    layout.ppGroupFooterBand1, layout.ppDetailBand2, layout.ppSummaryBand2};
    bool conhecida = false;
    for (const report::Band *banda : bandas)
        conhecida = conhecida || (banda && banda->name() == figura.band);
    if (!conhecida)
        return std::nullopt;

    ChavesDetalhe chaves;
    chaves.equipe = figura.value(QStringLiteral("ID_EQUIPE_VENDA"));
    chaves.representante = figura.value(QStringLiteral("CODIGO_REPRESENTANTE"));
    chaves.aliquota = figura.value(QStringLiteral("ALIQUOTA_COMISSAO"));
    chaves.tabela = figura.value(QStringLiteral("NUMERO_TABELA"));

    QStringList partes;
    if (!chaves.equipe.isNull())
        partes << noIdioma(
                      {QStringLiteral("Equipe %1"), QStringLiteral("Equipo %1"), QStringLiteral("Team %1")})
                      .arg(QString(chaves.equipe.toString() + QLatin1Char(' ') +
                                   figura.value(QStringLiteral("EQUIPE")).toString())
                               .trimmed());
    if (!chaves.representante.isNull())
        partes << noIdioma(
                      {QStringLiteral("Agente %1"), QStringLiteral("Agente %1"), QStringLiteral("Agent %1")})
                      .arg(figura.value(QStringLiteral("AGENTE")).toString());
    if (!chaves.aliquota.isNull())
        partes << noIdioma({QStringLiteral("Alíquota %1%"), QStringLiteral("Alícuota %1%"),
                            QStringLiteral("Rate %1%")})
                      .arg(core::formatFloat(QStringLiteral("#,##0.00"), chaves.aliquota.toDouble()));
    if (!chaves.tabela.isNull())
        partes << noIdioma({QStringLiteral("Tabela %1"), QStringLiteral("Tabla %1"),
                            QStringLiteral("Price table %1")})
                      .arg(numero(chaves.tabela));
    if (partes.isEmpty())
        partes << noIdioma(
            {QStringLiteral("Total Geral"), QStringLiteral("Total General"), QStringLiteral("Grand Total")});
    chaves.descricao = partes.join(QStringLiteral(" · "));
    return chaves;
}

// `sql` on `q`, with the parameters `relatorio` ran with and the figure's keys; not opened.
void prepara(db::Query &q, const QStringList &sql, db::Query &relatorio, const ChavesDetalhe &chaves)
{
    q.close();
    q.setDatabaseName(relatorio.databaseName());
    q.setSql(sql);
    for (const QString &nome : q.paramNames()) {
        if (const db::Param *origem = relatorio.findParam(nome))
            q.paramByName(nome) = *origem;
    }
    chave(q.paramByName(QStringLiteral("DRILL_EQUIPE")), chaves.equipe, true);
    chave(q.paramByName(QStringLiteral("DRILL_REPRESENTANTE")), chaves.representante, false);
    chave(q.paramByName(QStringLiteral("DRILL_ALIQUOTA")), chaves.aliquota, false);
    chave(q.paramByName(QStringLiteral("DRILL_TABELA")), chaves.tabela, false);
}

void abreDetalhe(db::Query &faturado, db::Query &recebido, db::Query &relatorio, const ChavesDetalhe &chaves)
{
    prepara(faturado, drillFaturadoSql(), relatorio, chaves);
    prepara(recebido, drillRecebidoSql(), relatorio, chaves);
    // One snapshot for both lists, so that they agree with each other whatever other
    // sessions post meanwhile.
    // Over the window that asked for them, with Cancelar.
    const ui::LongWork work(nullptr, core::Progress::Stage::List);
    db::ReadSnapshot snapshot(relatorio.databaseName());
    faturado.open();
    recebido.open();
    snapshot.end();
}

ConsultasDetalhe::ConsultasDetalhe(db::Query &relatorio, const ChavesDetalhe &chaves)
{
    prepara(faturado, drillFaturadoSql(), relatorio, chaves);
    prepara(recebido, drillRecebidoSql(), relatorio, chaves);
    prepara(totaisFaturado, drillFaturadoTotaisSql(), relatorio, chaves);
    prepara(totaisRecebido, drillRecebidoTotaisSql(), relatorio, chaves);
    prepara(primeirasFaturado, drillFaturadoPrimeirasSql(), relatorio, chaves);
    prepara(primeirasRecebido, drillRecebidoPrimeirasSql(), relatorio, chaves);
}

std::vector<TDetalheSecao> ConsultasDetalhe::secoes()
{
    return {{QStringLiteral("Faturado"), tituloFaturado(), &faturado, colunasFaturado(), &totaisFaturado,
             &primeirasFaturado},
            {QStringLiteral("Recebido"), tituloRecebido(), &recebido, colunasRecebido(), &totaisRecebido,
             &primeirasRecebido}};
}

const QList<TDetalheColuna> &colunasFaturado()
{
    static const QList<TDetalheColuna> colunas = {
        coluna("CODIGO_EQUIPE_VENDA", tituloEquipe),
        coluna("AGENTE", tituloAgente),
        coluna("PEDIDO", tituloPedido),
        coluna("NUMERO_NOTA", {QStringLiteral("Nota"), QStringLiteral("Factura"), QStringLiteral("Invoice")}),
        coluna("DATA_EMISSAO",
               {QStringLiteral("Emissão"), QStringLiteral("Emisión"), QStringLiteral("Issued")}),
        coluna("CLIENTE", {QStringLiteral("Cliente"), QStringLiteral("Cliente"), QStringLiteral("Customer")}),
        coluna("PRODUTO", tituloProduto),
        coluna("QUANTIDADE_FATURADO", tituloQtde, formatoQuantidade, true),
        coluna("PESO_FATURADO", tituloPeso, formatoValor, true),
        coluna("VALOR_FATURADO", tituloValor, formatoValor, true),
        coluna("ALIQUOTA_COMISSAO", tituloAliquota, formatoValor),
        coluna("NUMERO_TABELA", tituloTabela),
    };
    return colunas;
}

const QList<TDetalheColuna> &colunasRecebido()
{
    static const QList<TDetalheColuna> colunas = {
        coluna("CODIGO_EQUIPE_VENDA", tituloEquipe),
        coluna("AGENTE", tituloAgente),
        coluna("PEDIDO", tituloPedido),
        coluna("ITEM", {QStringLiteral("Item"), QStringLiteral("Ítem"), QStringLiteral("Item")}),
        coluna("PRODUTO", tituloProduto),
        coluna("DATA_LIQUIDACAO",
               {QStringLiteral("Liquidação"), QStringLiteral("Liquidación"), QStringLiteral("Settled")}),
        coluna("QUANTIDADE_RECEBIDO", tituloQtde, formatoQuantidade, true),
        coluna("PESO_RECEBIDO", tituloPeso, formatoValor, true),
        coluna("VALOR_RECEBIDO", tituloValor, formatoValor, true),
        coluna("ALIQUOTA_COMISSAO", tituloAliquota, formatoValor),
        coluna("VALOR_COMISSAO",
               {QStringLiteral("Comissão"), QStringLiteral("Comisión"), QStringLiteral("Commission")},
               formatoValor, true),
        coluna("NUMERO_TABELA", tituloTabela),
    };
    return colunas;
}

QStringList tituloFaturado()
{
    return {QStringLiteral("Faturado — itens das notas fiscais"),
            QStringLiteral("Facturado — ítems de las facturas"), QStringLiteral("Invoiced — invoice items")};
}

QStringList tituloRecebido()
{
    return {QStringLiteral("Recebido — lançamentos da conta corrente do agente"),
            QStringLiteral("Recibido — asientos de la cuenta corriente del agente"),
            QStringLiteral("Received — entries of the agent's current account")};
}

} // namespace ven111
