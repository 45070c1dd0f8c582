// SPDX-License-Identifier: MIT
#pragma once

// A small commission listing over fake-server queries: two nested groups with sums, a
// footer that a detail handler hides, suppressed repeats, a stretching memo, a summary
// with a subreport whose own summary computes a rate, and a page footer with page numbers.
// A5 landscape, so that a few dozen rows make several pages.

#include "fakedriver.h"

#include "core/floatformat.h"
#include "db/query.h"
#include "report/band.h"
#include "report/fieldtext.h"
#include "report/group.h"
#include "report/image.h"
#include "report/label.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/pagelist.h"
#include "report/querypipeline.h"
#include "report/report.h"
#include "report/shape.h"
#include "report/subreport.h"
#include "report/sumcalc.h"
#include "report/systemfield.h"
#include "report/variable.h"

#include <QColor>
#include <QPainter>

#include <memory>

namespace fixture {

using Rows = QList<QList<QVariant>>;

// ID_EQUIPE, EQUIPE, AGENTE, LINHAS (rows of the agent), VALOR, COMISSAO, DESCRICAO
inline db::ResultSet listing(const Rows &rows)
{
    using db::FieldType;
    return resultOf({{QStringLiteral("ID_EQUIPE"), FieldType::Integer},
                     {QStringLiteral("EQUIPE"), FieldType::String},
                     {QStringLiteral("AGENTE"), FieldType::String},
                     {QStringLiteral("LINHAS"), FieldType::Integer},
                     {QStringLiteral("VALOR"), FieldType::Float},
                     {QStringLiteral("COMISSAO"), FieldType::Float},
                     {QStringLiteral("DESCRICAO"), FieldType::String}},
                    rows);
}

inline QList<QVariant> row(int team, const QString &agent, int lines, double value, double commission,
                           const QString &description = QString())
{
    static const QStringList teams{QString(), QStringLiteral("Equipe Norte"), QStringLiteral("Equipe Sul"),
                                   QStringLiteral("Equipe Leste"), QStringLiteral("Equipe Oeste")};
    return {team,
            teams.value(team),
            agent,
            lines,
            value,
            commission,
            description.isEmpty() ? QVariant() : QVariant(description)};
}

inline Rows defaultRows()
{
    return {
        row(1, QStringLiteral("10 Ana"), 2, 1234.5, 12.35, QStringLiteral("Pedido urgente")),
        row(1, QStringLiteral("10 Ana"), 2, 100.25, 1.0),
        row(1, QStringLiteral("11 Bruno"), 1, 50, 0.5,
            QStringLiteral("Observação longa que precisa quebrar em várias linhas dentro da coluna")),
        row(2, QStringLiteral("20 Carla"), 3, 10, 0.1),
        row(2, QStringLiteral("20 Carla"), 3, 20, 0.2),
        row(2, QStringLiteral("20 Carla"), 3, 30.3, 0.3),
        row(2, QStringLiteral("21 Davi"), 1, 999999.99, 9999.99),
        row(3, QStringLiteral("30 Eva"), 2, -15.5, -0.15, QStringLiteral("Devolução\n\nparcial")),
        row(3, QStringLiteral("30 Eva"), 2, 15.5, 0.15),
    };
}

// TABELA, VALOR, COMISSAO, ALIQUOTA: one line per price table.
inline db::ResultSet summaryRows()
{
    using db::FieldType;
    return resultOf({{QStringLiteral("TABELA"), FieldType::Integer},
                     {QStringLiteral("VALOR"), FieldType::Float},
                     {QStringLiteral("COMISSAO"), FieldType::Float},
                     {QStringLiteral("ALIQUOTA"), FieldType::Float}},
                    {{7, 1000.0, 25.0, 2.5}, {3, 150.0, 3.75, 2.5}, {5, 50.0, 1.25, 2.5}});
}

// Column rules of the listing, from the left margin.
inline const QList<double> &rules()
{
    static const QList<double> r{0, 48, 90, 123, 151, 175, 200};
    return r;
}

struct Options
{
    bool keepTogether = true;   // agent group
    bool preventOrphans = true; // team group
};

struct Fixture
{
    FakeServer server;
    db::Query listingQuery;
    db::Query summaryQuery;
    report::QueryPipeline listingPipeline{listingQuery, QStringLiteral("Lista")};
    report::QueryPipeline summaryPipeline{summaryQuery, QStringLiteral("Resumo")};
    report::Report report;
    report::Group *team = nullptr;
    report::Group *agent = nullptr;
    report::Variable *company = nullptr;
    report::SumCalc *totalValue = nullptr;
    report::SumCalc *totalCommission = nullptr;
    report::Variable *overallRate = nullptr;
    report::Image *logo = nullptr;
    int logoReads = 0;

    explicit Fixture(const Rows &rows = defaultRows(), Options options = {})
    {
        listingQuery.setDatabaseName(QStringLiteral("Data_Base"));
        listingQuery.setSql(QStringLiteral("select * from listagem"));
        summaryQuery.setDatabaseName(QStringLiteral("Data_Base"));
        summaryQuery.setSql(QStringLiteral("select * from resumo"));
        server.log->result = listing(rows);
        listingQuery.open();
        server.log->result = summaryRows();
        summaryQuery.open();
        build(options);
    }

    void build(Options options)
    {
        using namespace report;
        report.pageSetup().setPaperSize(QSizeF(148, 210));
        report.pageSetup().setOrientation(QPageLayout::Landscape);
        report.pageSetup().setMargins(QMarginsF(5, 5, 5, 5));
        report.setDocumentName(QStringLiteral("Listagem"));
        report.setPipeline(&listingPipeline);
        report.setDateTime(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));

        Band &header = report.addBand(BandType::Header, 22);
        auto *title = header.add<Label>(QStringLiteral("lblTitulo"));
        title->setCaption(QStringLiteral("Relatório de Teste"));
        title->setFont(QStringLiteral("Arial"), 12, true);
        title->setAlignment(Qt::AlignRight);
        title->setGeometry(0, 1, 200, 0);
        // The logo is read afresh for every page, as a company logo comes from the server.
        logo = header.add<Image>(QStringLiteral("imgLogo"));
        logo->setGeometry(0, 0.5, 24, 6);
        logo->setStretch(true);
        logo->setCentre(true);
        header.setBeforePrint([this](Band &) {
            ++logoReads;
            logo->setPicture(logoPicture());
        });
        hline(header, QStringLiteral("linTopo"), 0, 7, 200);
        auto *caption = header.add<Label>(QStringLiteral("lblEmpresa"));
        caption->setCaption(QStringLiteral("Empresa:"));
        caption->setFont(QStringLiteral("Arial"), 8, false, true);
        caption->setAlignment(Qt::AlignRight);
        caption->setGeometry(0, 9, 20, 0);
        company = header.add<Variable>(QStringLiteral("varEmpresa"));
        company->setFont(QStringLiteral("Arial"), 8, false, true);
        company->setGeometry(21, 9, 100, 0);
        auto *box = header.add<Shape>(QStringLiteral("shpCodigo"));
        box->setGeometry(180, 9, 20, 5);
        box->setFillColour(QColor(192, 192, 192));
        box->setBorderWidth(0);
        auto *code = header.add<Label>(QStringLiteral("lblCodigo"));
        code->setCaption(QStringLiteral("TST01"));
        code->setFont(QStringLiteral("Arial"), 8, true);
        code->setAutoSize(false);
        code->setAlignment(Qt::AlignHCenter);
        code->setGeometry(180, 9.8, 20, 0);
        hline(header, QStringLiteral("linCabecalho"), 0, 15.5, 200);
        heading(header, QStringLiteral("hdEquipe"), QStringLiteral("Equipe"), 1, 45, Qt::AlignLeft);
        heading(header, QStringLiteral("hdAgente"), QStringLiteral("Agente"), 50, 38, Qt::AlignLeft);
        heading(header, QStringLiteral("hdObs"), QStringLiteral("Observação"), 92, 30, Qt::AlignLeft);
        heading(header, QStringLiteral("hdValor"), QStringLiteral("Valor"), 125, 24, Qt::AlignRight);
        heading(header, QStringLiteral("hdComissao"), QStringLiteral("Comissão"), 153, 20, Qt::AlignRight);
        hline(header, QStringLiteral("linColunas"), 0, 21.5, 200);
        company->setValue(QStringLiteral("-"));
        report.setBeforePrint([this](Report &) { company->setValue(QStringLiteral("(1) EMPRESA TESTE")); });

        Band &detail = report.addBand(BandType::Detail, 4);
        detail.setStretch(true);
        field(detail, QStringLiteral("fldEquipe"), QStringLiteral("EQUIPE"), 1, 45, 8, Qt::AlignLeft)
            ->setSuppressRepeatedValues(true);
        field(detail, QStringLiteral("fldAgente"), QStringLiteral("AGENTE"), 50, 38, 8, Qt::AlignLeft)
            ->setSuppressRepeatedValues(true);
        auto *memo = detail.add<Memo>(QStringLiteral("memObs"));
        memo->setFieldName(QStringLiteral("DESCRICAO"));
        memo->setFont(QStringLiteral("Arial"), 7);
        memo->setGeometry(92, 0.3, 30, 3.4);
        field(detail, QStringLiteral("fldValor"), QStringLiteral("VALOR"), 125, 24, 7, Qt::AlignRight)
            ->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        field(detail, QStringLiteral("fldComissao"), QStringLiteral("COMISSAO"), 153, 20, 7, Qt::AlignRight)
            ->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        columnRules(detail, 4);

        team = &report.addGroup(QStringLiteral("ID_EQUIPE"));
        team->setPreventOrphans(options.preventOrphans);
        agent = &report.addGroup(QStringLiteral("AGENTE"));
        agent->setKeepTogether(options.keepTogether);
        // A team's name prints again for each team and an agent's for each run of the agent.
        static_cast<FieldText *>(report.findComponent(QStringLiteral("fldEquipe")))
            ->setRepeatedValuesGroup(team);
        static_cast<FieldText *>(report.findComponent(QStringLiteral("fldAgente")))
            ->setRepeatedValuesGroup(agent);

        // An agent with a single line gets no subtotal.
        Band &agentFooter = agent->footer();
        agentFooter.setHeight(4.5);
        detail.setBeforePrint([this, &agentFooter](Band &) {
            agentFooter.setVisible(listingQuery.fieldByName(QStringLiteral("LINHAS")).asInteger() > 1);
        });
        for (double right : {149.0, 173.0})
            hline(agentFooter, QStringLiteral("linSub%1").arg(right), right - 8, 0.2, 8);
        sum(agentFooter, QStringLiteral("somaValorAgente"), QStringLiteral("VALOR"), 125, 24, agent);
        sum(agentFooter, QStringLiteral("somaComissaoAgente"), QStringLiteral("COMISSAO"), 153, 20, agent);
        columnRules(agentFooter, 4.5);

        Band &teamFooter = team->footer();
        teamFooter.setHeight(5);
        hline(teamFooter, QStringLiteral("linEquipeTopo"), 0, 0, 200);
        sum(teamFooter, QStringLiteral("somaValorEquipe"), QStringLiteral("VALOR"), 125, 24, team);
        sum(teamFooter, QStringLiteral("somaComissaoEquipe"), QStringLiteral("COMISSAO"), 153, 20, team);
        hline(teamFooter, QStringLiteral("linEquipeBase"), 0, 5, 200);
        columnRules(teamFooter, 5);

        Band &summary = report.addBand(BandType::Summary, 6);
        summary.setStretch(true);
        auto *sub = summary.add<Subreport>(QStringLiteral("subResumo"));
        sub->setGeometry(0, 1, 200, 4);
        buildSummary(sub->report());

        Band &footer = report.addBand(BandType::Footer, 6);
        auto *user = footer.add<Label>(QStringLiteral("lblUsuario"));
        user->setCaption(QStringLiteral("Usuário:"));
        user->setFont(QStringLiteral("Arial"), 7);
        user->setGeometry(0, 1, 0, 0);
        field(footer, QStringLiteral("fldUsuario"), QStringLiteral("USUARIO"), 12, 40, 7, Qt::AlignLeft);
        auto *date = footer.add<SystemField>(QStringLiteral("sysData"));
        date->setKind(SystemField::Kind::Date);
        date->setFont(QStringLiteral("Arial"), 7);
        date->setGeometry(80, 1, 40, 0);
        date->setAlignment(Qt::AlignHCenter);
        auto *pages = footer.add<SystemField>(QStringLiteral("sysPagina"));
        pages->setKind(SystemField::Kind::PageSetDescription);
        pages->setFont(QStringLiteral("Arial"), 7);
        pages->setGeometry(160, 1, 40, 0);
        pages->setAlignment(Qt::AlignRight);
    }

    void buildSummary(report::Report &child)
    {
        using namespace report;
        child.setPipeline(&summaryPipeline);
        Band &title = child.addBand(BandType::Title, 8);
        hline(title, QStringLiteral("linResumoTopo"), 0, 1, 200);
        auto *caption = title.add<Label>(QStringLiteral("lblResumo"));
        caption->setCaption(QStringLiteral("Resumo"));
        caption->setFont(QStringLiteral("Arial"), 8, true);
        caption->setGeometry(5, 2.5, 0, 0);
        hline(title, QStringLiteral("linResumoBase"), 0, 7.5, 200);

        Band &detail = child.addBand(BandType::Detail, 4);
        field(detail, QStringLiteral("fldTabela"), QStringLiteral("TABELA"), 92, 30, 7, Qt::AlignHCenter);
        field(detail, QStringLiteral("fldValorTabela"), QStringLiteral("VALOR"), 125, 24, 7, Qt::AlignRight)
            ->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        field(detail, QStringLiteral("fldComissaoTabela"), QStringLiteral("COMISSAO"), 153, 20, 7,
              Qt::AlignRight)
            ->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        field(detail, QStringLiteral("fldAliquota"), QStringLiteral("ALIQUOTA"), 176, 22, 7, Qt::AlignRight)
            ->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));

        Band &summary = child.addBand(BandType::Summary, 10);
        hline(summary, QStringLiteral("linTotalTopo"), 0, 0, 200);
        auto *caption2 = summary.add<Label>(QStringLiteral("lblTotalGeral"));
        caption2->setCaption(QStringLiteral("Total Geral:"));
        caption2->setFont(QStringLiteral("Arial"), 8, true);
        caption2->setGeometry(5, 1.5, 0, 0);
        totalValue =
            sum(summary, QStringLiteral("somaValorGeral"), QStringLiteral("VALOR"), 125, 24, nullptr);
        totalValue->move(125, 5);
        totalCommission =
            sum(summary, QStringLiteral("somaComissaoGeral"), QStringLiteral("COMISSAO"), 153, 20, nullptr);
        totalCommission->move(153, 5);
        overallRate = summary.add<Variable>(QStringLiteral("varAliquotaGeral"));
        overallRate->setFont(QStringLiteral("Arial"), 7, true);
        overallRate->setAlignment(Qt::AlignRight);
        overallRate->setGeometry(176, 5, 22, 0);
        // The overall rate comes from the totals, not from the lines' rates.
        summary.setBeforePrint([this](Band &) {
            const double received = totalValue->value();
            const double rate = received == 0 ? 0 : totalCommission->value() / received * 100;
            overallRate->setValue(
                core::formatFloat(QStringLiteral("#,##0.00"), core::roundHalfAwayFromZero(rate, 2)));
        });
        hline(summary, QStringLiteral("linTotalBase"), 0, 9.5, 200);
    }

    static QImage logoPicture()
    {
        QImage picture(120, 30, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 140));
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 20, 120, 10), QColor(230, 160, 20));
        painter.fillRect(QRect(8, 6, 20, 8), Qt::white);
        return picture;
    }

    static report::Line *hline(report::Band &band, const QString &name, double left, double top,
                               double length)
    {
        auto *line = band.add<report::Line>(name);
        line->setGeometry(left, top, length, 0);
        return line;
    }

    static void columnRules(report::Band &band, double height)
    {
        for (double x : rules()) {
            auto *rule = band.add<report::Line>(QStringLiteral("reg%1").arg(x));
            rule->setOrientation(report::Line::Orientation::Vertical);
            rule->setGeometry(x, 0, 0, height);
            rule->setStretchWithBand(true);
        }
    }

    static void heading(report::Band &band, const QString &name, const QString &caption, double left,
                        double width, Qt::Alignment alignment)
    {
        auto *label = band.add<report::Label>(name);
        label->setCaption(caption);
        label->setFont(QStringLiteral("Arial"), 8, true);
        label->setAutoSize(false);
        label->setAlignment(alignment);
        label->setGeometry(left, 17, width, 0);
    }

    static report::FieldText *field(report::Band &band, const QString &name, const QString &fieldName,
                                    double left, double width, double points, Qt::Alignment alignment)
    {
        auto *f = band.add<report::FieldText>(name);
        f->setFieldName(fieldName);
        f->setFont(QStringLiteral("Arial"), points);
        f->setAlignment(alignment);
        f->setGeometry(left, 0.3, width, 0);
        return f;
    }

    static report::SumCalc *sum(report::Band &band, const QString &name, const QString &fieldName,
                                double left, double width, report::Group *reset)
    {
        auto *s = band.add<report::SumCalc>(name);
        s->setFieldName(fieldName);
        s->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        s->setFont(QStringLiteral("Arial"), 7, true);
        s->setGeometry(left, 0.8, width, 0);
        s->setResetGroup(reset);
        return s;
    }
};

// Items of the pages that came from `source` ("band/component"), with their page index.
struct Found
{
    int page;
    report::PageItem item;
};

inline QList<Found> itemsOf(const report::PageList &pages, const QString &source)
{
    QList<Found> found;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::PageItem &item : pages.page(p).items) {
            if (pages.source(item.source) == source)
                found.append({p, item});
        }
    }
    return found;
}

inline QStringList textsOf(const report::PageList &pages, const QString &source)
{
    QStringList texts;
    for (const Found &f : itemsOf(pages, source))
        texts.append(f.item.text);
    return texts;
}

} // namespace fixture
