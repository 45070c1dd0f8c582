// SPDX-License-Identifier: MIT
#include "InconsistenciaRelatorio.h"

#include "report/band.h"
#include "report/fieldtext.h"
#include "report/label.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/report.h"
#include "report/systemfield.h"

#include <QMarginsF>
#include <QSizeF>

using namespace Qt::StringLiterals;

namespace InconsistenciaRelatorio {

namespace {

constexpr double RuleLength = 202.142;

report::Label *label(report::Band &band, const QString &name, const QString &caption, double left, double top,
                     double pointSize, bool bold = false, bool italic = false)
{
    auto *item = band.add<report::Label>(name);
    item->setCaption(caption);
    item->move(left, top);
    item->setFont(u"Arial"_s, pointSize, bold, italic);
    return item;
}

// A label with a box of its own width, as the header's fixed-width texts.
report::Label *fixedLabel(report::Band &band, const QString &name, const QString &caption, double left,
                          double top, double width, double pointSize, bool bold, bool italic)
{
    report::Label *item = label(band, name, caption, left, top, pointSize, bold, italic);
    item->setAutoSize(false);
    item->setGeometry(left, top, width, 0);
    return item;
}

void rule(report::Band &band, const QString &name, double left, double top)
{
    auto *line = band.add<report::Line>(name);
    line->setGeometry(left, top, RuleLength, 0);
    line->setThickness(0.75);
}

void field(report::Band &band, const QString &name, double left, double width, Qt::Alignment alignment)
{
    auto *item = band.add<report::FieldText>(u"ppDB"_s + name);
    item->setFieldName(name);
    item->setGeometry(left, 0, width, 0);
    item->setFont(u"Arial"_s, 8);
    item->setAlignment(alignment);
}

Componentes header(report::Band &band)
{
    fixedLabel(band, u"ppLabelTitulo"_s, u"Relação Inconsistências Contabilização"_s, 99.748, 11.377, 97.102,
               14, true, false)
        ->setAlignment(Qt::AlignRight);
    rule(band, u"ppLine1"_s, 0.265, 18.256);
    label(band, u"ppLabelEmpresa"_s, u"Empresa:"_s, 0.794, 20.638, 9, false, true);
    Componentes componentes;
    componentes.empresa = fixedLabel(band, u"pplbEmpresa"_s, u"-"_s, 15.61, 20.638, 113.242, 9, false, true);
    label(band, u"ppLabelPeriodo"_s, u"Período:"_s, 2.117, 25.4, 9, false, true);
    componentes.periodo = fixedLabel(band, u"pplbPeriodo"_s, u"-"_s, 15.61, 25.4, 67.733, 9, false, true);
    rule(band, u"ppLine2"_s, 0, 32.808);
    const struct
    {
        const char16_t *caption;
        double left;
    } headings[] = {{u"Empresa", 0.794},  {u"Data", 13.229},      {u"Chave", 40.217},
                    {u"Espécie", 49.477}, {u"Documento", 86.519}, {u"Descrição", 107.95}};
    int n = 0;
    for (const auto &heading : headings)
        label(band, u"ppLabelColuna%1"_s.arg(++n), QString::fromUtf16(heading.caption), heading.left, 33.338,
              8);
    rule(band, u"ppLine3"_s, 0, 37.306);
    return componentes;
}

void detail(report::Band &band)
{
    band.setStretch(true);
    field(band, u"CODIGO_EMPRESA"_s, 0.529, 11.113, Qt::AlignRight);
    field(band, u"DATA"_s, 13.229, 16.933, Qt::AlignLeft);
    field(band, u"CHAVE"_s, 30.956, 17.463, Qt::AlignRight);
    field(band, u"ESPECIE"_s, 49.213, 35.983, Qt::AlignLeft);
    field(band, u"DOCUMENTO"_s, 86.519, 20.638, Qt::AlignLeft);
    auto *descricao = band.add<report::Memo>(u"ppDBMemoDESCRICAO_ERRO"_s);
    descricao->setFieldName(u"DESCRICAO_ERRO"_s);
    descricao->setGeometry(107.95, 0, 85.461, 3.704);
    descricao->setFont(u"Arial"_s, 8);
    descricao->setWordWrap(true);
    descricao->setKeepEmptyLines(true);
    descricao->setStretch(true);
}

void footer(report::Band &band)
{
    auto *pagina = band.add<report::SystemField>(u"ppSystemVariablePagina"_s);
    pagina->setKind(report::SystemField::Kind::PageSetDescription);
    pagina->setGeometry(152.4, 0.529, 49.742, 0);
    pagina->setFont(u"Arial"_s, 8);
    pagina->setAlignment(Qt::AlignRight);
    auto *impressao = band.add<report::SystemField>(u"ppSystemVariableData"_s);
    impressao->setKind(report::SystemField::Kind::DateTime);
    impressao->setGeometry(0.529, 0.529, 50.271, 0);
    impressao->setFont(u"Arial"_s, 8);
}

} // namespace

Componentes montar(report::Report &relatorio, report::Pipeline &pipeline)
{
    relatorio.setDocumentName(u"Relação Inconsistências Contabilização"_s);
    report::PageSetup &page = relatorio.pageSetup();
    page.setPaperSize(QSizeF(210.079, 296.863));
    page.setOrientation(QPageLayout::Portrait);
    page.setMargins(QMarginsF(6.35, 6.35, 6.35, 19.05));
    relatorio.setPipeline(&pipeline);

    const Componentes componentes = header(relatorio.addBand(report::BandType::Header, 38.1));
    detail(relatorio.addBand(report::BandType::Detail, 3.704));
    footer(relatorio.addBand(report::BandType::Footer, 5.027));
    return componentes;
}

} // namespace InconsistenciaRelatorio
