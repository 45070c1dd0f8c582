// SPDX-License-Identifier: MIT
#include "ven111planilha.h"

#include "ven111relatorio.h"

#include "core/floatformat.h"
#include "core/progress.h"
#include "core/sum.h"
#include "db/field.h"
#include "db/query.h"
#include "export/exporterror.h"
#include "export/xlsxfile.h"
#include "export/xlsxqueryexport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace ven111 {

namespace {

const QString titulo = QStringLiteral("Relatório Análise Comissões Faturamento x Liquidação");
const QString formatoQuantidade = QStringLiteral("#,##0.000");
const QString formatoValor = QStringLiteral("#,##0.00");
const QString formatoAliquota = QStringLiteral("0.00%");

enum class Tipo { Texto, Quantidade, Valor, Tabela, Aliquota };

// One column of a sheet: its heading, the query's field and how its cells look.
struct Coluna
{
    const char *titulo;
    const char *campo; // nullptr: filled by the layout, not by the query
    Tipo tipo;
    bool soma; // summed in the subtotals and totals
};

// Sheet "VEN111", in the printed report's column order, then what kind of row it is.
const Coluna colunasDetalhe[] = {
    {"Equipe", "EQUIPE", Tipo::Texto, false},
    {"Agente", "AGENTE", Tipo::Texto, false},
    {"Faturado Qtde", "QUANTIDADE_FATURADO", Tipo::Quantidade, true},
    {"Faturado Peso", "PESO_FATURADO", Tipo::Valor, true},
    {"Faturado Valor", "VALOR_FATURADO", Tipo::Valor, true},
    {"Recebido Qtde", "QUANTIDADE_RECEBIDO", Tipo::Quantidade, true},
    {"Recebido Peso", "PESO_RECEBIDO", Tipo::Valor, true},
    {"Recebido Valor", "VALOR_RECEBIDO", Tipo::Valor, true},
    {"Tabela", "NUMERO_TABELA", Tipo::Tabela, false},
    {"% Comissão", "ALIQUOTA_COMISSAO", Tipo::Aliquota, false},
    {"Comissão Valor", "VALOR_COMISSAO", Tipo::Valor, true},
    {"Linha", nullptr, Tipo::Texto, false},
};
static_assert(std::size(colunasDetalhe) == Planilha::colunas);
constexpr int colunaRecebido = 7;
constexpr int colunaAliquota = 9;
constexpr int colunaComissao = 10;
constexpr int colunaLinha = 11;

// Sheet "Resumo": the summary by price table.
const Coluna colunasResumo[] = {
    {"Tabela", "NUMERO_TABELA", Tipo::Tabela, false},
    {"Faturado Qtde", "QUANTIDADE_FATURADO", Tipo::Quantidade, true},
    {"Faturado Peso", "PESO_FATURADO", Tipo::Valor, true},
    {"Faturado Valor", "VALOR_FATURADO", Tipo::Valor, true},
    {"Recebido Qtde", "QUANTIDADE_RECEBIDO", Tipo::Quantidade, true},
    {"Recebido Peso", "PESO_RECEBIDO", Tipo::Valor, true},
    {"Recebido Valor", "VALOR_RECEBIDO", Tipo::Valor, true},
    {"% Comissão", "ALIQUOTA_COMISSAO", Tipo::Aliquota, false},
    {"Comissão Valor", "VALOR_COMISSAO", Tipo::Valor, true},
};
constexpr int resumoRecebido = 6;
constexpr int resumoAliquota = 7;
constexpr int resumoComissao = 8;

// Outline levels of the rows of sheet "VEN111": collapsing to 3 shows the agents' subtotals,
// to 2 the teams', to 1 the grand total alone.
constexpr int nivelDetalhe = 3;
constexpr int nivelAgente = 2;
constexpr int nivelEquipe = 1;

QString letra(int coluna)
{
    return QString(QChar(u'A' + coluna));
}

// "C7:C20", 0-based rows.
QString faixa(int coluna, int primeira, int ultima)
{
    return QStringLiteral("%1%2:%1%3").arg(letra(coluna)).arg(primeira + 1).arg(ultima + 1);
}

QString celula(int coluna, int linha)
{
    return letra(coluna) + QString::number(linha + 1);
}

// The overall rate as the printed grand total shows it, as a fraction for a percentage cell.
double aliquotaGeral(double comissao, double recebido)
{
    return recebido == 0 ? 0.0 : core::roundHalfAwayFromZero(comissao / recebido * 100, 2) / 100;
}

QString formulaAliquota(int linha, int recebido, int comissao)
{
    return QStringLiteral("IF(%1=0,0,ROUND(%2/%1*100,2)/100)")
        .arg(celula(recebido, linha), celula(comissao, linha));
}

// The styles of one workbook: per kind of cell, plain and bold.
class Estilos
{
public:
    explicit Estilos(exporting::XlsxFile &file)
    {
        using exporting::CellStyle;
        for (bool negrito : {false, true}) {
            const int i = negrito ? 1 : 0;
            m_texto[i] = file.style(CellStyle{QString(), negrito});
            m_quantidade[i] = file.style(CellStyle{formatoQuantidade, negrito});
            m_valor[i] = file.style(CellStyle{formatoValor, negrito});
            m_tabela[i] = file.style(CellStyle{QStringLiteral("0"), negrito});
            m_aliquota[i] = file.style(CellStyle{formatoAliquota, negrito});
        }
        titulo = file.style(CellStyle{QString(), true, false, 14});
        legenda = file.style(CellStyle{QString(), true, true});
        CellStyle heading{QString(), true};
        heading.bottomBorder = true;
        cabecalho = file.style(heading);
    }

    exporting::XlsxSheet::Style de(Tipo tipo, bool negrito) const
    {
        const int i = negrito ? 1 : 0;
        switch (tipo) {
        case Tipo::Texto:
            return m_texto[i];
        case Tipo::Quantidade:
            return m_quantidade[i];
        case Tipo::Valor:
            return m_valor[i];
        case Tipo::Tabela:
            return m_tabela[i];
        case Tipo::Aliquota:
            return m_aliquota[i];
        }
        return -1;
    }

    exporting::XlsxSheet::Style titulo = -1;
    exporting::XlsxSheet::Style legenda = -1;
    exporting::XlsxSheet::Style cabecalho = -1;

private:
    std::array<exporting::XlsxSheet::Style, 2> m_texto{};
    std::array<exporting::XlsxSheet::Style, 2> m_quantidade{};
    std::array<exporting::XlsxSheet::Style, 2> m_valor{};
    std::array<exporting::XlsxSheet::Style, 2> m_tabela{};
    std::array<exporting::XlsxSheet::Style, 2> m_aliquota{};
};

// Column widths fitted to what the column shows: the longest text, or the widest number as
// its format writes it (the largest magnitude, and a sign when any is negative).
class Larguras
{
public:
    explicit Larguras(std::size_t colunas)
        : m_texto(colunas, 0), m_maior(colunas, 0), m_negativo(colunas, false)
    {
    }

    void texto(int coluna, const QString &texto)
    {
        m_texto[size_t(coluna)] = std::max(m_texto[size_t(coluna)], int(texto.size()));
    }
    void numero(int coluna, double valor)
    {
        m_maior[size_t(coluna)] = std::max(m_maior[size_t(coluna)], std::fabs(valor));
        if (valor < 0)
            m_negativo[size_t(coluna)] = true;
    }

    void aplica(exporting::XlsxSheet &sheet, std::span<const Coluna> colunas, int minimo = 0) const
    {
        for (std::size_t c = 0; c < colunas.size(); ++c) {
            int largura = m_texto[c];
            const double maior = m_maior[c];
            QString numero;
            switch (colunas[c].tipo) {
            case Tipo::Quantidade:
                numero = core::formatFloat(formatoQuantidade, maior);
                break;
            case Tipo::Valor:
                numero = core::formatFloat(formatoValor, maior);
                break;
            case Tipo::Tabela:
                numero = core::formatFloat(QStringLiteral("0"), maior);
                break;
            case Tipo::Aliquota:
                numero = core::formatFloat(QStringLiteral("0.00"), maior * 100) + QLatin1Char('%');
                break;
            case Tipo::Texto:
                break;
            }
            if (!numero.isEmpty())
                largura = std::max(largura, int(numero.size()) + (m_negativo[c] ? 1 : 0));
            // Room for the filter button and the bold of the subtotals.
            sheet.setColumnWidth(int(c), std::min(std::max(largura + 3, minimo), 100));
        }
    }

private:
    std::vector<int> m_texto;
    std::vector<double> m_maior;
    std::vector<bool> m_negativo;
};

// The fields of `colunas` in `query`, by position; raises the data layer's error for a
// missing one.
std::vector<db::Field *> campos(db::Query &query, std::span<const Coluna> colunas)
{
    std::vector<db::Field *> out;
    for (const Coluna &c : colunas)
        out.push_back(c.campo ? &query.fieldByName(QString::fromUtf8(c.campo)) : nullptr);
    return out;
}

// A rate of the query (percent) as the fraction a percentage cell holds.
double fracao(double percentual)
{
    return percentual / 100;
}

double valorDaCelula(const Coluna &coluna, const db::Field &field)
{
    const double valor = field.asFloat();
    return coluna.tipo == Tipo::Aliquota ? fracao(valor) : valor;
}

// The sums of one group (agent, team, the whole report) and the first row they cover.
struct Soma
{
    std::array<core::Sum, Planilha::colunas> colunas{};
    int primeiraLinha = 0;

    void inicia(int linha)
    {
        colunas = {};
        primeiraLinha = linha;
    }
};

class FolhaVen111
{
public:
    FolhaVen111(exporting::XlsxFile &file, const Estilos &estilos)
        : m_sheet(file.addSheet(QStringLiteral("VEN111"))), m_estilos(estilos), m_larguras(Planilha::colunas)
    {
    }

    void escreve(db::Query &relatorio, const CabecalhoPlanilha &cabecalho)
    {
        cabecalhoDoRelatorio(cabecalho);
        cabecalhoDasColunas();

        std::vector<db::Field *> fields = campos(relatorio, colunasDetalhe);
        db::Field &equipe = relatorio.fieldByName(QStringLiteral("ID_EQUIPE_VENDA"));
        m_linha = Planilha::primeiraLinhaDetalhe;
        m_total.inicia(m_linha);
        QString equipeAtual;
        QString agenteAtual;
        bool primeira = true;
        for (relatorio.first(); !relatorio.eof(); relatorio.next()) {
            core::reportProgress(core::Progress::Stage::Workbook, relatorio.recNo(), relatorio.recordCount());
            const QString chaveEquipe = equipe.asString();
            const QString chaveAgente = fields[1]->asString();
            const bool novaEquipe = primeira || chaveEquipe != equipeAtual;
            if (!primeira && (novaEquipe || chaveAgente != agenteAtual))
                subtotalAgente();
            if (!primeira && novaEquipe)
                subtotalEquipe();
            if (novaEquipe) {
                m_equipe.inicia(m_linha);
                m_nomeEquipe = fields[0]->asString();
            }
            if (novaEquipe || chaveAgente != agenteAtual) {
                m_agente.inicia(m_linha);
                m_nomeAgente = fields[1]->asString();
            }
            equipeAtual = chaveEquipe;
            agenteAtual = chaveAgente;
            primeira = false;
            detalhe(fields);
        }
        if (!primeira) {
            subtotalAgente();
            subtotalEquipe();
        }
        const int ultimaDaTabela = m_linha - 1;
        m_sheet.setAutofilter(Planilha::linhaCabecalhoColunas, 0,
                              std::max(ultimaDaTabela, Planilha::linhaCabecalhoColunas),
                              Planilha::colunas - 1);
        totalGeral(ultimaDaTabela);
        m_sheet.freezePanes(Planilha::primeiraLinhaDetalhe, 0);
        // The date and time of the header sit in column B.
        m_larguras.aplica(m_sheet, colunasDetalhe, 0);
    }

private:
    void legendaEValor(int linha, int coluna, const QString &legenda, const QString &valor)
    {
        m_sheet.writeText(linha, coluna, legenda, m_estilos.legenda);
        m_sheet.writeText(linha, coluna + 1, valor, m_estilos.de(Tipo::Texto, false));
    }

    void cabecalhoDoRelatorio(const CabecalhoPlanilha &c)
    {
        m_sheet.writeText(0, 0, titulo, m_estilos.titulo);
        legendaEValor(1, 0, QStringLiteral("Empresa:"), c.empresa);
        legendaEValor(1, 4, QStringLiteral("Período:"), c.periodo);
        legendaEValor(2, 0, QStringLiteral("Agente:"), c.agente);
        legendaEValor(2, 4, QStringLiteral("Equipes:"), c.equipes);
        m_sheet.writeText(3, 0, QStringLiteral("Emitido em:"), m_estilos.legenda);
        m_sheet.writeDateTime(3, 1, c.emissao);
        legendaEValor(3, 4, QStringLiteral("Usuário:"), c.usuario);
        m_larguras.texto(1, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }

    void cabecalhoDasColunas()
    {
        for (int c = 0; c < Planilha::colunas; ++c) {
            const QString texto = QString::fromUtf8(colunasDetalhe[c].titulo);
            m_sheet.writeText(Planilha::linhaCabecalhoColunas, c, texto, m_estilos.cabecalho);
            m_larguras.texto(c, texto);
        }
    }

    void detalhe(const std::vector<db::Field *> &fields)
    {
        m_sheet.setRowLevel(m_linha, nivelDetalhe);
        for (int c = 0; c < Planilha::colunas; ++c) {
            const Coluna &coluna = colunasDetalhe[c];
            if (!fields[size_t(c)]) {
                texto(c, QStringLiteral("Detalhe"), false);
            } else if (coluna.tipo == Tipo::Texto) {
                texto(c, fields[size_t(c)]->asString(), false);
            } else {
                const double valor = valorDaCelula(coluna, *fields[size_t(c)]);
                numero(c, valor, coluna.tipo, false);
                if (coluna.soma) {
                    m_agente.colunas[size_t(c)].add(valor);
                    m_equipe.colunas[size_t(c)].add(valor);
                    m_total.colunas[size_t(c)].add(valor);
                }
            }
        }
        ++m_linha;
    }

    void texto(int coluna, const QString &valor, bool negrito)
    {
        m_sheet.writeText(m_linha, coluna, valor, m_estilos.de(Tipo::Texto, negrito));
        m_larguras.texto(coluna, valor);
    }

    void numero(int coluna, double valor, Tipo tipo, bool negrito)
    {
        // Numbers the format cannot hold (NaN, infinities) go as the text the platform shows.
        if (!std::isfinite(valor)) {
            texto(coluna, core::floatToStr(valor), negrito);
            return;
        }
        m_sheet.writeNumber(m_linha, coluna, valor, m_estilos.de(tipo, negrito));
        m_larguras.numero(coluna, valor);
    }

    // The sums of `soma` over its rows, up to the row before this one.
    void somas(const Soma &soma)
    {
        for (int c = 0; c < Planilha::colunas; ++c) {
            const Coluna &coluna = colunasDetalhe[c];
            if (!coluna.soma)
                continue;
            const double valor = soma.colunas[size_t(c)].value();
            m_sheet.writeFormula(
                m_linha, c, QStringLiteral("SUBTOTAL(9,%1)").arg(faixa(c, soma.primeiraLinha, m_linha - 1)),
                valor, m_estilos.de(coluna.tipo, true));
            m_larguras.numero(c, valor);
        }
    }

    void subtotalAgente()
    {
        m_sheet.setRowLevel(m_linha, nivelAgente);
        texto(0, m_nomeEquipe, true);
        texto(1, m_nomeAgente, true);
        somas(m_agente);
        texto(colunaLinha, QStringLiteral("Subtotal do agente"), true);
        ++m_linha;
    }

    void subtotalEquipe()
    {
        m_sheet.setRowLevel(m_linha, nivelEquipe);
        texto(0, m_nomeEquipe, true);
        somas(m_equipe);
        texto(colunaLinha, QStringLiteral("Subtotal da equipe"), true);
        ++m_linha;
    }

    // After a blank row, outside the filter's range: a filter recomputes it all the same.
    void totalGeral(int ultimaDaTabela)
    {
        ++m_linha;
        texto(0, QStringLiteral("Total Geral:"), true);
        const bool vazio = ultimaDaTabela < Planilha::primeiraLinhaDetalhe;
        for (int c = 0; c < Planilha::colunas; ++c) {
            const Coluna &coluna = colunasDetalhe[c];
            if (!coluna.soma)
                continue;
            const double valor = m_total.colunas[size_t(c)].value();
            if (vazio)
                numero(c, 0, coluna.tipo, true);
            else
                m_sheet.writeFormula(m_linha, c,
                                     QStringLiteral("SUBTOTAL(9,%1)")
                                         .arg(faixa(c, Planilha::primeiraLinhaDetalhe, ultimaDaTabela)),
                                     valor, m_estilos.de(coluna.tipo, true));
            m_larguras.numero(c, valor);
        }
        const double aliquota =
            aliquotaGeral(m_total.colunas[colunaComissao].value(), m_total.colunas[colunaRecebido].value());
        m_sheet.writeFormula(m_linha, colunaAliquota,
                             formulaAliquota(m_linha, colunaRecebido, colunaComissao), aliquota,
                             m_estilos.de(Tipo::Aliquota, true));
        ++m_linha;
    }

    exporting::XlsxSheet m_sheet;
    const Estilos &m_estilos;
    Larguras m_larguras;
    int m_linha = 0;
    Soma m_agente;
    Soma m_equipe;
    Soma m_total;
    QString m_nomeEquipe;
    QString m_nomeAgente;
};

void folhaResumo(exporting::XlsxFile &file, const Estilos &estilos, db::Query &resumo)
{
    exporting::XlsxSheet sheet = file.addSheet(QStringLiteral("Resumo"));
    Larguras larguras(std::size(colunasResumo));
    sheet.writeText(0, 0, QStringLiteral("Resumo"), estilos.titulo);
    constexpr int cabecalho = 1;
    for (int c = 0; c < int(std::size(colunasResumo)); ++c) {
        const QString texto = QString::fromUtf8(colunasResumo[c].titulo);
        sheet.writeText(cabecalho, c, texto, estilos.cabecalho);
        larguras.texto(c, texto);
    }
    const std::vector<db::Field *> fields = campos(resumo, colunasResumo);
    std::array<core::Sum, std::size(colunasResumo)> totais{};
    int linha = cabecalho + 1;
    for (resumo.first(); !resumo.eof(); resumo.next(), ++linha) {
        for (int c = 0; c < int(std::size(colunasResumo)); ++c) {
            const Coluna &coluna = colunasResumo[c];
            const double valor = valorDaCelula(coluna, *fields[size_t(c)]);
            if (std::isfinite(valor))
                sheet.writeNumber(linha, c, valor, estilos.de(coluna.tipo, false));
            else
                sheet.writeText(linha, c, core::floatToStr(valor));
            larguras.numero(c, valor);
            if (coluna.soma)
                totais[size_t(c)].add(valor);
        }
    }
    const int ultima = linha - 1;
    sheet.writeText(linha, 0, QStringLiteral("Total Geral:"), estilos.de(Tipo::Texto, true));
    larguras.texto(0, QStringLiteral("Total Geral:"));
    for (int c = 0; c < int(std::size(colunasResumo)); ++c) {
        const Coluna &coluna = colunasResumo[c];
        if (!coluna.soma)
            continue;
        const double valor = totais[size_t(c)].value();
        if (ultima > cabecalho)
            sheet.writeFormula(linha, c, QStringLiteral("SUM(%1)").arg(faixa(c, cabecalho + 1, ultima)),
                               valor, estilos.de(coluna.tipo, true));
        else
            sheet.writeNumber(linha, c, valor, estilos.de(coluna.tipo, true));
        larguras.numero(c, valor);
    }
    sheet.writeFormula(linha, resumoAliquota, formulaAliquota(linha, resumoRecebido, resumoComissao),
                       aliquotaGeral(totais[resumoComissao].value(), totais[resumoRecebido].value()),
                       estilos.de(Tipo::Aliquota, true));
    sheet.freezePanes(cabecalho + 1, 0);
    larguras.aplica(sheet, colunasResumo);
}

void requireOpen(const db::Query &query)
{
    if (!query.isActive())
        throw exporting::ExportError(
            exporting::ExportError::Reason::QueryClosed,
            QStringLiteral("A consulta do relatório não está aberta, não há registros a exportar. "
                           "Gere o relatório e exporte novamente."));
}

} // namespace

Planilha::Planilha(db::Query &relatorio, db::Query &resumo, std::function<CabecalhoPlanilha()> cabecalho)
    : m_relatorio(relatorio), m_resumo(resumo), m_cabecalho(std::move(cabecalho))
{
}

void Planilha::writeWorkbook(const QString &path)
{
    write(m_relatorio, m_resumo, m_cabecalho ? m_cabecalho() : CabecalhoPlanilha{}, path);
}

void Planilha::writeInPlace(const QString &arquivo)
{
    write(m_relatorio, m_resumo, m_cabecalho ? m_cabecalho() : CabecalhoPlanilha{}, arquivo,
          core::WholeFile::Mode::InPlace);
}

void Planilha::write(db::Query &relatorio, db::Query &resumo, const CabecalhoPlanilha &cabecalho,
                     const QString &path, core::WholeFile::Mode modo)
{
    requireOpen(relatorio);
    requireOpen(resumo);
    // At most two subtotal rows follow a detail line; the header, heading and total take 9.
    const qint64 linhas = qint64(relatorio.recordCount()) * 3 + 9;
    if (linhas > exporting::XlsxQueryExport::maxSheetRows)
        throw exporting::ExportError(
            exporting::ExportError::Reason::TooManyRows,
            QStringLiteral("O relatório tem %1 linhas de detalhe, mais do que a planilha comporta com os "
                           "subtotais. Restrinja os filtros do relatório, o período por exemplo, e exporte "
                           "novamente.")
                .arg(core::formatFloat(QStringLiteral("#,##0"), double(relatorio.recordCount()))));
    exporting::XlsxFile file(path, modo);
    const Estilos estilos(file);
    FolhaVen111(file, estilos).escreve(relatorio, cabecalho);
    folhaResumo(file, estilos, resumo);
    file.commit();
}

} // namespace ven111
