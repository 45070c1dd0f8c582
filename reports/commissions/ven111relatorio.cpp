// SPDX-License-Identifier: MIT
#include "ven111relatorio.h"

#include "core/floatformat.h"

#include "report/band.h"
#include "report/fieldtext.h"
#include "report/group.h"
#include "report/image.h"
#include "report/label.h"
#include "report/line.h"
#include "report/report.h"
#include "report/shape.h"
#include "report/subreport.h"
#include "report/sumcalc.h"
#include "report/systemfield.h"
#include "report/variable.h"

#include <span>

namespace ven111 {

namespace {

// All measures in millimetres from the left margin and from the band's top.
constexpr double larguraUtil = 284.3; // A4 landscape less two margins of 6.35
constexpr double margem = 6.35;
constexpr double fimGrade = 284.0; // the last column rule

// The column rules of the listing, left to right.
constexpr double grade[] = {0, 134.3, 151.0, 169.0, 187.4, 203.8, 221.7, 242.8, 255.1, 266.2, fimGrade};
// The rules between the numeric columns, which the summary's lines repeat.
const std::span<const double> gradeInterna(grade + 1, std::size(grade) - 2);

const QString arial = QStringLiteral("Arial");
const QString formatoQuantidade = QStringLiteral("#,0.000;-#,0.000");
const QString formatoValor = QStringLiteral("#,0.00;-#,0.00");

enum class Grupo { Nenhum, Faturado, Recebido, Comissao };

// One column of the listing: its heading, field, format and box.
struct Coluna
{
    Grupo grupo;
    const char *titulo;
    const char *campo;
    const QString *formato; // nullptr: the value as delivered
    Qt::Alignment alinhamento;
    double left;
    double width;
    bool soma; // summed in the group footers and the grand total
};

const Coluna colunas[] = {
    {Grupo::Nenhum, "Equipe", "EQUIPE", nullptr, Qt::AlignLeft, 1.3, 64.3, false},
    {Grupo::Nenhum, "Agente", "AGENTE", nullptr, Qt::AlignLeft, 67.2, 63.8, false},
    {Grupo::Faturado, "Qtde", "QUANTIDADE_FATURADO", &formatoQuantidade, Qt::AlignRight, 136.5, 14.0, true},
    {Grupo::Faturado, "Peso", "PESO_FATURADO", &formatoValor, Qt::AlignRight, 152.7, 15.6, true},
    {Grupo::Faturado, "Valor", "VALOR_FATURADO", &formatoValor, Qt::AlignRight, 170.1, 15.6, true},
    {Grupo::Recebido, "Qtde", "QUANTIDADE_RECEBIDO", &formatoQuantidade, Qt::AlignRight, 188.1, 14.8, true},
    {Grupo::Recebido, "Peso", "PESO_RECEBIDO", &formatoValor, Qt::AlignRight, 204.5, 16.7, true},
    {Grupo::Recebido, "Valor", "VALOR_RECEBIDO", &formatoValor, Qt::AlignRight, 223.3, 16.4, true},
    {Grupo::Comissao, "Tabela", "NUMERO_TABELA", nullptr, Qt::AlignHCenter, 243.3, 10.6, false},
    {Grupo::Comissao, "%", "ALIQUOTA_COMISSAO", &formatoValor, Qt::AlignRight, 256.6, 8.2, false},
    {Grupo::Comissao, "Valor", "VALOR_COMISSAO", &formatoValor, Qt::AlignRight, 267.7, 15.3, true},
};

bool ehTexto(const Coluna &c)
{
    return c.grupo == Grupo::Nenhum;
}

const Coluna &coluna(const char *campo)
{
    for (const Coluna &c : colunas)
        if (qstrcmp(c.campo, campo) == 0)
            return c;
    Q_UNREACHABLE();
}

// The heading groups and the stretch of the grid each one spans.
struct GrupoCabecalho
{
    Grupo grupo;
    const char *titulo;
    double inicio;
    double fim;
};
const GrupoCabecalho gruposCabecalho[] = {
    {Grupo::Faturado, "Faturado", 134.3, 187.4},
    {Grupo::Recebido, "Recebido", 187.4, 242.8},
    {Grupo::Comissao, "Comissão", 242.8, fimGrade},
};

QString nome(const char *prefixo, const char *campo)
{
    return QLatin1String(prefixo) + QString::fromUtf8(campo);
}

report::Line *regua(report::Band &band, const QString &name, double left, double top, double width)
{
    auto *line = band.add<report::Line>(name);
    line->setGeometry(left, top, width, 0);
    return line;
}

// A column rule from `top` to the bottom of the band, following it when it grows.
report::Line *reguaVertical(report::Band &band, const QString &name, double left, double top = 0)
{
    auto *line = band.add<report::Line>(name);
    line->setOrientation(report::Line::Orientation::Vertical);
    line->setGeometry(left, top, 0, band.height() - top);
    line->setStretchWithBand(top == 0);
    return line;
}

void reguasDaGrade(report::Band &band, std::span<const double> posicoes)
{
    for (double x : posicoes)
        reguaVertical(band, QStringLiteral("ppLineGrade%1").arg(x * 10, 0, 'f', 0), x);
}

report::Label *rotulo(report::Band &band, const QString &name, const QString &texto, double left, double top,
                      double width, double pontos, bool negrito, bool italico, Qt::Alignment alinhamento)
{
    auto *label = band.add<report::Label>(name);
    label->setCaption(texto);
    label->setGeometry(left, top, width, 0);
    label->setFont(arial, pontos, negrito, italico);
    label->setAlignment(alinhamento);
    return label;
}

report::SumCalc *soma(report::Band &band, const QString &prefixo, const Coluna &c, double top,
                      report::Group *reinicio)
{
    auto *calc = band.add<report::SumCalc>(prefixo + QString::fromUtf8(c.campo));
    calc->setFieldName(QString::fromUtf8(c.campo));
    calc->setDisplayFormat(*c.formato);
    calc->setGeometry(c.left, top, c.width, 0);
    calc->setFont(arial, 7, true);
    calc->setAlignment(Qt::AlignRight);
    calc->setResetGroup(reinicio);
    return calc;
}

// The detail fields of `colunas` in a band of the listing (with the team and agent names,
// each named again on the first line of its group and of every page) or of the summary.
void camposDoDetalhe(report::Band &band, double top, report::Group *equipe = nullptr,
                     report::Group *agente = nullptr)
{
    const bool textos = equipe && agente;
    for (const Coluna &c : colunas) {
        if (ehTexto(c) && !textos)
            continue;
        auto *field = band.add<report::FieldText>(nome("ppDBText", c.campo));
        field->setFieldName(QString::fromUtf8(c.campo));
        if (c.formato)
            field->setDisplayFormat(*c.formato);
        field->setGeometry(c.left, ehTexto(c) ? top - 0.3 : top, c.width, 0);
        field->setFont(arial, ehTexto(c) ? 8 : 7);
        field->setAlignment(c.alinhamento);
        field->setSuppressRepeatedValues(ehTexto(c));
        if (ehTexto(c))
            field->setRepeatedValuesGroup(qstrcmp(c.campo, "EQUIPE") == 0 ? equipe : agente);
    }
}

void cabecalho(report::Band &band, RelatorioLayout &out)
{
    out.ppImage1 = band.add<report::Image>(QStringLiteral("ppImage1"));
    out.ppImage1->setGeometry(0.3, 0.8, 36.5, 13.2);
    out.ppImage1->setStretch(true);
    out.ppImage1->setCentre(true);

    auto *titulo = rotulo(band, QStringLiteral("ppTitulo"),
                          QStringLiteral("Relatório Análise Comissões Faturamento x Liquidação"), 0, 8.2,
                          larguraUtil, 14, true, false, Qt::AlignRight);
    titulo->setAutoSize(true);
    regua(band, QStringLiteral("ppLineTitulo"), 0, 14.8, larguraUtil);

    struct Par
    {
        const char *legenda;
        const char *nomeValor;
        double top;
        report::Label **valor;
    };
    const Par pares[] = {
        {"Empresa:", "ppEmpresaRelatorio", 17.2, &out.ppEmpresaRelatorio},
        {"Agente:", "ppAgenteRelatorio", 22.0, &out.ppAgenteRelatorio},
        {"Período:", "ppEmpresaPeriodoRelatorio", 26.5, &out.ppEmpresaPeriodoRelatorio},
        {"Equipes:", "ppEquipes", 31.0, &out.ppEquipes},
    };
    for (const Par &par : pares) {
        const QString legenda = QString::fromUtf8(par.legenda);
        rotulo(band, QStringLiteral("ppLegenda") + legenda.chopped(1), legenda, 0, par.top, 27.3, 8, false,
               true, Qt::AlignRight);
        *par.valor = rotulo(band, QLatin1String(par.nomeValor), QString(), 28.8, par.top, 240.0, 8, false,
                            true, Qt::AlignLeft);
    }

    // The report's code in a silver box.
    auto *caixa = band.add<report::Shape>(QStringLiteral("ppShapeCodigo"));
    caixa->setGeometry(271.5, 32.0, 13.2, 5.8);
    caixa->setFillColour(QColor(0xc0, 0xc0, 0xc0));
    caixa->setBorderWidth(0);
    rotulo(band, QStringLiteral("ppCodigo"), QStringLiteral("VEN111"), 271.5, 33.2, 13.2, 9, true, false,
           Qt::AlignHCenter);

    // Column heading: group captions on the first line, column captions on the second.
    constexpr double topo = 37.6;
    constexpr double segundaLinha = 43.7;
    constexpr double sobGrupos = 42.9;
    constexpr double base = 47.4;
    regua(band, QStringLiteral("ppLineCabecalho"), 0, topo, larguraUtil);
    for (const GrupoCabecalho &g : gruposCabecalho)
        rotulo(band, nome("ppGrupo", g.titulo), QString::fromUtf8(g.titulo), g.inicio, 38.6, g.fim - g.inicio,
               8, true, false, Qt::AlignHCenter);
    regua(band, QStringLiteral("ppLineGrupos"), 135.2, sobGrupos, larguraUtil - 135.2);
    for (const Coluna &c : colunas)
        rotulo(band, nome("ppTitulo", c.campo), QString::fromUtf8(c.titulo), c.left, segundaLinha, c.width, 8,
               true, false, c.alinhamento);
    regua(band, QStringLiteral("ppLineColunas"), 0, 47.1, larguraUtil);
    // A rule that bounds a heading group runs the full height; those inside one start on
    // the second line.
    for (double x : grade) {
        bool limite = x == grade[0] || x == fimGrade;
        for (const GrupoCabecalho &g : gruposCabecalho)
            limite = limite || x == g.inicio || x == g.fim;
        auto *line = band.add<report::Line>(QStringLiteral("ppLineCabecalho%1").arg(x * 10, 0, 'f', 0));
        line->setOrientation(report::Line::Orientation::Vertical);
        const double inicio = limite ? topo : sobGrupos;
        line->setGeometry(x, inicio, 0, base - inicio);
    }
}

void rodape(report::Band &band, RelatorioLayout &out)
{
    rotulo(band, QStringLiteral("ppLegendaUsuario"), QStringLiteral("Usuário:"), 0, 0.6, 12.0, 7, false, true,
           Qt::AlignLeft);
    out.ppUsuario =
        rotulo(band, QStringLiteral("ppUsuario"), QString(), 12.5, 0.6, 80.0, 7, false, true, Qt::AlignLeft);
    auto *momento = band.add<report::SystemField>(QStringLiteral("ppSystemVariableDataHora"));
    momento->setKind(report::SystemField::Kind::DateTime);
    momento->setGeometry(102.0, 0.6, 80.0, 0);
    momento->setFont(arial, 7, false, true);
    momento->setAlignment(Qt::AlignHCenter);
    auto *pagina = band.add<report::SystemField>(QStringLiteral("ppSystemVariablePagina"));
    pagina->setKind(report::SystemField::Kind::PageSetDescription);
    pagina->setGeometry(larguraUtil - 60.0, 0.6, 60.0, 0);
    pagina->setFont(arial, 7, false, true);
    pagina->setAlignment(Qt::AlignRight);
}

// The summary by price table, printed as a child report in the main summary band.
void resumo(report::Report &filho, report::Pipeline &pipeline, RelatorioLayout &out)
{
    filho.setPipeline(&pipeline);
    filho.setDocumentName(QStringLiteral("Resumo"));
    // "Resumo" never ends a page alone, nor does "Total Geral:" start one.
    filho.setPreventOrphans(true);

    report::Band &titulo = filho.addBand(report::BandType::Title, 11.1);
    titulo.setOutlineTitle(QStringLiteral("Resumo"));
    regua(titulo, QStringLiteral("ppLineResumo1"), 0, 4.7, larguraUtil);
    regua(titulo, QStringLiteral("ppLineResumo2"), 0, 10.8, larguraUtil);
    rotulo(titulo, QStringLiteral("ppLabelResumo"), QStringLiteral("Resumo"), 5.6, 6.2, 40.0, 8, true, false,
           Qt::AlignLeft);

    report::Band &detalhe = filho.addBand(report::BandType::Detail, 3.7);
    detalhe.setName(QStringLiteral("resumo"));
    detalhe.setLinkFields({QStringLiteral("NUMERO_TABELA")});
    out.ppDetailBand2 = &detalhe;
    camposDoDetalhe(detalhe, 0.4);
    reguasDaGrade(detalhe, gradeInterna);

    report::Band &total = filho.addBand(report::BandType::Summary, 21.4);
    total.setName(QStringLiteral("totalGeral"));
    total.setOutlineTitle(QStringLiteral("Total Geral"));
    out.ppSummaryBand2 = &total;
    regua(total, QStringLiteral("ppLineTotal1"), 0, 0, larguraUtil);
    regua(total, QStringLiteral("ppLineTotal2"), 0, 8.7, larguraUtil);
    regua(total, QStringLiteral("ppLineTotal3"), 0, 14.6, larguraUtil);
    rotulo(total, QStringLiteral("ppLabelTotalGeral"), QStringLiteral("Total Geral:"), 5.6, 10.0, 40.0, 8,
           true, false, Qt::AlignLeft);
    for (const Coluna &c : colunas) {
        if (!c.soma)
            continue;
        report::SumCalc *calc = soma(total, QStringLiteral("ppDBCalcTotal"), c, 9.8, nullptr);
        if (&c == &coluna("VALOR_RECEBIDO"))
            out.ppDBCalcTotalRecebido = calc;
        else if (&c == &coluna("VALOR_COMISSAO"))
            out.ppDBCalcTotalComissao = calc;
    }
    out.ppDBCalcTotalRecebido->setName(QStringLiteral("ppDBCalcTotalRecebido"));
    out.ppDBCalcTotalComissao->setName(QStringLiteral("ppDBCalcTotalComissao"));

    const Coluna &aliquota = coluna("ALIQUOTA_COMISSAO");
    out.ppVariableAliquotaComissaoGeral =
        total.add<report::Variable>(QStringLiteral("ppVariableAliquotaComissaoGeral"));
    out.ppVariableAliquotaComissaoGeral->setGeometry(aliquota.left, 9.8, aliquota.width, 0);
    out.ppVariableAliquotaComissaoGeral->setFont(arial, 7, true);
    out.ppVariableAliquotaComissaoGeral->setAlignment(Qt::AlignRight);
}

} // namespace

RelatorioLayout buildRelatorio(report::Report &report, report::Pipeline &relatorio,
                               report::Pipeline &resumoPipeline)
{
    RelatorioLayout out;

    report::PageSetup &page = report.pageSetup();
    page.setPaperSize(QSizeF(210, 297));
    page.setOrientation(QPageLayout::Landscape);
    page.setMargins(QMarginsF(margem, margem, margem, margem));
    page.setPrinterName(QStringLiteral("Default"));
    page.setBinName(QStringLiteral("Default"));
    report.setDocumentName(QStringLiteral("Report"));
    report.setAllowPrintToFile(true);
    report.setDefaultFileType(QStringLiteral("PDF"));
    report.setPipeline(&relatorio);

    out.ppHeaderBand1 = &report.addBand(report::BandType::Header, 47.361);
    cabecalho(*out.ppHeaderBand1, out);

    report::Group &equipe = report.addGroup(QStringLiteral("ID_EQUIPE_VENDA"));
    equipe.setName(QStringLiteral("ppGroup1"));
    equipe.setPreventOrphans(true);
    // The outline (the preview's panel, the PDF's bookmarks): team, then agent, by name.
    equipe.setOutlineField(QStringLiteral("EQUIPE"));
    report::Group &agente = report.addGroup(QStringLiteral("AGENTE"));
    agente.setName(QStringLiteral("ppGroup2"));
    agente.setKeepTogether(true);
    agente.setOutlineField(QStringLiteral("AGENTE"));

    out.ppDetailBand1 = &report.addBand(report::BandType::Detail, 3.704);
    out.ppDetailBand1->setStretch(true);
    // What a line's figures stand for, beside its team and agent: the drill-down's keys.
    out.ppDetailBand1->setLinkFields({QStringLiteral("EQUIPE"), QStringLiteral("CODIGO_REPRESENTANTE"),
                                      QStringLiteral("ALIQUOTA_COMISSAO"), QStringLiteral("NUMERO_TABELA")});
    camposDoDetalhe(*out.ppDetailBand1, 0.4, &equipe, &agente);
    reguasDaGrade(*out.ppDetailBand1, grade);

    // The agent's subtotal: a short rule over each sum.
    report::Band &rodapeAgente = agente.footer();
    rodapeAgente.setHeight(5.292);
    // The team's name too, so that the drill-down names the team as the line and the team's
    // subtotal do.
    rodapeAgente.setLinkFields({QStringLiteral("EQUIPE"), QStringLiteral("CODIGO_REPRESENTANTE")});
    out.ppGroupFooterBand2 = &rodapeAgente;
    for (const Coluna &c : colunas) {
        if (!c.soma)
            continue;
        soma(rodapeAgente, QStringLiteral("ppDBCalcAgente"), c, 1.4, &agente);
        regua(rodapeAgente, nome("ppLineAgente", c.campo), c.left + c.width - 7.7, 0.4, 7.7);
    }
    reguasDaGrade(rodapeAgente, grade);

    report::Band &rodapeEquipe = equipe.footer();
    rodapeEquipe.setHeight(4.763);
    rodapeEquipe.setLinkFields({QStringLiteral("EQUIPE")});
    out.ppGroupFooterBand1 = &rodapeEquipe;
    regua(rodapeEquipe, QStringLiteral("ppLineEquipeTopo"), 0, 0, larguraUtil);
    regua(rodapeEquipe, QStringLiteral("ppLineEquipeBase"), 0, 4.763, larguraUtil);
    for (const Coluna &c : colunas)
        if (c.soma)
            soma(rodapeEquipe, QStringLiteral("ppDBCalcEquipe"), c, 0.9, &equipe);
    reguasDaGrade(rodapeEquipe, grade);

    report::Band &sumario = report.addBand(report::BandType::Summary, 7.408);
    sumario.setStretch(true);
    auto *sub = sumario.add<report::Subreport>(QStringLiteral("ppSubReport1"));
    sub->setGeometry(0, 2.4, larguraUtil, 5.0);
    resumo(sub->report(), resumoPipeline, out);

    report::Band &rodapePagina = report.addBand(report::BandType::Footer, 4.233);
    rodape(rodapePagina, out);
    return out;
}

QString aliquotaComissaoGeral(double totalComissao, double totalRecebido)
{
    const double aliquota = totalRecebido == 0 ? 0.0 : totalComissao / totalRecebido * 100;
    return core::formatFloat(QStringLiteral("#,##0.00"), core::roundHalfAwayFromZero(aliquota, 2));
}

} // namespace ven111
