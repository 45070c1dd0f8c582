// SPDX-License-Identifier: MIT
#include "reference.h"
#include "reportfixture.h"

#include "core/error.h"
#include "core/formatsettings.h"
#include "report/pagedump.h"
#include "report/subreport.h"
#include "report/textmetrics.h"
#include "report/wording.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryFile>
#include <QTest>

using fixture::Fixture;
using fixture::itemsOf;
using fixture::row;
using fixture::Rows;
using fixture::textsOf;

namespace {

constexpr double BodyTop = 5 + 22;         // top margin and page header
constexpr double BodyBottom = 148 - 5 - 6; // sheet, bottom margin, page footer

// `count` rows of one agent, each of value 1 and commission 0.01.
Rows agentRows(int team, const QString &agent, int count)
{
    Rows rows;
    for (int i = 0; i < count; ++i)
        rows.append(row(team, agent, count, 1, 0.01));
    return rows;
}

// The page index of every detail row of `agent`, in order.
QList<int> pagesOfAgent(const report::PageList &pages, const QString &agent)
{
    QList<int> result;
    const auto agents = itemsOf(pages, QStringLiteral("detail/fldAgente"));
    const auto values = itemsOf(pages, QStringLiteral("detail/fldValor"));
    QString current;
    for (const auto &value : values) {
        for (const auto &a : agents) {
            if (a.page == value.page && qFuzzyCompare(a.item.y, value.item.y))
                current = a.item.text;
        }
        if (current == agent)
            result.append(value.page);
    }
    return result;
}

// For each detail row, the text `source` printed on the row's line ("" when nothing).
QStringList perDetailRow(const report::PageList &pages, const QString &source)
{
    QStringList result;
    const auto printed = itemsOf(pages, source);
    for (const auto &value : itemsOf(pages, QStringLiteral("detail/fldValor"))) {
        QString text;
        for (const auto &p : printed) {
            if (p.page == value.page && qFuzzyCompare(p.item.y, value.item.y))
                text = p.item.text;
        }
        result.append(text);
    }
    return result;
}

// "band: FIELD=value, ..." of every item of `source`, in the order of the pages; "-" for an
// item without a link.
QStringList linksOf(const report::PageList &pages, const QString &source)
{
    QStringList result;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const report::Page page = pages.page(p);
        for (const report::PageItem &item : page.items) {
            if (pages.source(item.source) != source)
                continue;
            const report::PageLink *link = page.linkOf(item);
            if (!link) {
                result.append(QStringLiteral("-"));
                continue;
            }
            QStringList values;
            for (qsizetype i = 0; i < link->fields.size(); ++i)
                values.append(link->fields[i] + QLatin1Char('=') + link->values.value(i).toString());
            result.append(link->band + QStringLiteral(": ") + values.join(QStringLiteral(", ")));
        }
    }
    return result;
}

} // namespace

class tst_Generator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void arialMeasuresAsLiberationSans();
    void figuresMeasureAsShapedText_data();
    void figuresMeasureAsShapedText();
    void groupFootersCarryTheirSums();
    void footerHiddenByDetailHandler_data();
    void footerHiddenByDetailHandler();
    void repeatedValuesSuppressed();
    void repeatedValuesNamedAgainInEachGroupAndPage_data();
    void repeatedValuesNamedAgainInEachGroupAndPage();
    void figuresNeverLoseADigit_data();
    void figuresNeverLoseADigit();
    void longNamesEndWithAnEllipsis_data();
    void longNamesEndWithAnEllipsis();
    void summaryNeverLeftAlone_data();
    void summaryNeverLeftAlone();
    void memoStretchesItsBand();
    void memoWrapping_data();
    void memoWrapping();
    void pageBreaksRepeatTheHeader();
    void keepTogetherMovesAGroup_data();
    void keepTogetherMovesAGroup();
    void preventOrphansTakesTheLastRowAlong_data();
    void preventOrphansTakesTheLastRowAlong();
    void subreportFollowsTheLastDetail();
    void floatFormatsFollowTheSeparators_data();
    void floatFormatsFollowTheSeparators();
    void sumsDoNotDrift();
    void pageNumbersInTheActiveLanguage_data();
    void pageNumbersInTheActiveLanguage();
    void reportHandlerRunsBeforeTheFirstBand();
    void logoReadForEveryPageIsStoredOnce();
    void pipelineNeverOpensTheQuery();
    void queryKeepsItsRow();
    void handlerFailurePassesOn();
    void pageListMatchesReference();
    void pagesWrittenOutReadBackTheSame();
    void itemsNameWhatTheyPrintedFor();
    void linksSurviveThePageFile();
    void pagesWithNowhereToGoStopTheReport_data();
    void pagesWithNowhereToGoStopTheReport();
};

void tst_Generator::cleanup()
{
    core::formatSettings() = core::FormatSettings();
    report::Wording::setLanguage(report::Wording::Language::Portuguese);
}

void tst_Generator::arialMeasuresAsLiberationSans()
{
    const QFont font = report::TextMetrics::font(QStringLiteral("Arial"), 8, false, false);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    // Arial's advance of "0" is 0.556 em, 8 points are 2.822 mm: 15.69 mm for ten digits
    // (a sans font of other widths, such as DejaVu Sans, would take 17.9 mm).
    QVERIFY(qAbs(report::TextMetrics::width(font, QStringLiteral("0000000000")) -
                 10 * 0.556 * 8 * 25.4 / 72) < 0.1);
}

void tst_Generator::figuresMeasureAsShapedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("amount") << "-1.234.567,89";
    QTest::newRow("date and time") << "01/12/2026 08:00:00";
    QTest::newRow("codes") << "9, 10, 11";
    QTest::newRow("letters after figures") << "201 Ana";
    QTest::newRow("ligature") << "Tarifa fixa";
    QTest::newRow("accents") << "Comissão: 2,50";
    QTest::newRow("empty") << "";
    QTest::newRow("names") << QStringLiteral("(01) Representações Comerciais 1 Ltda");
    QTest::newRow("signs and capitals") << QStringLiteral("ÁÉÍÓÚ ÇÑ «Ü» §2º, 5% & #7 @ [x] {y} ~ ^ | \\");
    QTest::newRow("soft hyphen") << QStringLiteral("Co\u00admissão");
    QTest::newRow("no-break space") << QStringLiteral("R$\u00a01.234,56");
    QTest::newRow("beyond Latin-1") << QStringLiteral("€ 1.234,56 Ωmega");
    QString plain;
    for (char16_t c = 0x20; c <= 0xff; ++c) {
        if (c < 0x7f || c >= 0xa0)
            plain += QChar(c);
    }
    QTest::newRow("every printable Latin-1 character") << plain;
    QTest::newRow("ligatures in a name") << QStringLiteral("Flávia Ferraz Affonso fl ffi");
}

void tst_Generator::figuresMeasureAsShapedText()
{
    // The engine adds up the advances of figures; a metrics object of its own (not one the
    // engine keeps) shapes every text. Both must agree for every font of the layout.
    QFETCH(QString, text);
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(qRound(1200 / 25.4 * 1000));
    device.setDotsPerMeterY(qRound(1200 / 25.4 * 1000));
    // DejaVu Sans joins letters and dots "i" by what follows: those go to shaping.
    for (const QString &family : {QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")}) {
        if (family != QLatin1String("Arial") && !QFontDatabase::hasFamily(family))
            continue;
        for (const double size : {7.0, 8.0, 14.0}) {
            for (const bool bold : {false, true}) {
                const QFont font = report::TextMetrics::font(family, size, bold, !bold);
                const QFontMetricsF shaping(font, &device);
                QCOMPARE(report::TextMetrics::width(report::TextMetrics::metrics(font), text),
                         report::TextMetrics::width(shaping, text));
                QCOMPARE(report::TextMetrics::width(shaping, text),
                         shaping.horizontalAdvance(text) * 25.4 / 1200);
            }
        }
    }
}

void tst_Generator::groupFootersCarryTheirSums()
{
    Fixture f;
    const auto pages = f.report.generate();
    QCOMPARE(textsOf(*pages, QStringLiteral("groupFooter[AGENTE]/somaValorAgente")),
             QStringList({"1.334,75", "60,30", "0,00"}));
    QCOMPARE(textsOf(*pages, QStringLiteral("groupFooter[AGENTE]/somaComissaoAgente")),
             QStringList({"13,35", "0,60", "0,00"}));
    QCOMPARE(textsOf(*pages, QStringLiteral("groupFooter[ID_EQUIPE]/somaValorEquipe")),
             QStringList({"1.384,75", "1.000.060,29", "0,00"}));
    QCOMPARE(textsOf(*pages, QStringLiteral("groupFooter[ID_EQUIPE]/somaComissaoEquipe")),
             QStringList({"13,85", "10.000,59", "0,00"}));

    // Each footer follows the last row of its group: Ana's after her second row, the team's
    // after Bruno's row (whose memo made it taller).
    const auto values = itemsOf(*pages, QStringLiteral("detail/fldValor"));
    const auto agentFooters = itemsOf(*pages, QStringLiteral("groupFooter[AGENTE]/somaValorAgente"));
    const auto teamFooters = itemsOf(*pages, QStringLiteral("groupFooter[ID_EQUIPE]/somaValorEquipe"));
    QCOMPARE(values.at(1).page, agentFooters.at(0).page);
    QCOMPARE(agentFooters.at(0).item.y - 0.8f, values.at(1).item.y - 0.3f + 4);
    QVERIFY(teamFooters.at(0).item.y > values.at(2).item.y + 4);
    QVERIFY(teamFooters.at(0).item.y < values.at(3).item.y);
}

void tst_Generator::footerHiddenByDetailHandler_data()
{
    QTest::addColumn<int>("brunoLines"); // what the handler reads for Bruno's single row
    QTest::addColumn<QStringList>("footers");
    QTest::newRow("one-line agents get none") << 1 << QStringList({"1.334,75", "60,30", "0,00"});
    QTest::newRow("the handler shows it") << 2 << QStringList({"1.334,75", "50,00", "60,30", "0,00"});
}

void tst_Generator::footerHiddenByDetailHandler()
{
    QFETCH(int, brunoLines);
    QFETCH(QStringList, footers);
    Rows rows = fixture::defaultRows();
    rows[2][3] = brunoLines;
    Fixture f(rows);
    const auto pages = f.report.generate();
    QCOMPARE(textsOf(*pages, QStringLiteral("groupFooter[AGENTE]/somaValorAgente")), footers);
}

void tst_Generator::repeatedValuesSuppressed()
{
    Fixture f;
    const auto pages = f.report.generate();
    QCOMPARE(perDetailRow(*pages, QStringLiteral("detail/fldEquipe")),
             QStringList({"Equipe Norte", "", "", "Equipe Sul", "", "", "", "Equipe Leste", ""}));
    QCOMPARE(perDetailRow(*pages, QStringLiteral("detail/fldAgente")),
             QStringList({"10 Ana", "", "11 Bruno", "20 Carla", "", "", "21 Davi", "30 Eva", ""}));
}

void tst_Generator::repeatedValuesNamedAgainInEachGroupAndPage_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("teams");  // the team text printed on each detail row
    QTest::addColumn<QStringList>("agents"); // the agent text
    // Bruno is the last agent of one team and the first of the next: the second team's block
    // names him too.
    QTest::newRow("agent in two teams")
        << (agentRows(1, QStringLiteral("10 Ana"), 2) + agentRows(1, QStringLiteral("11 Bruno"), 2) +
            agentRows(2, QStringLiteral("11 Bruno"), 2))
        << QStringList({"Equipe Norte", "", "", "", "Equipe Sul", ""})
        << QStringList({"10 Ana", "", "11 Bruno", "", "11 Bruno", ""});
    // One agent of one team over two pages (27 rows fill the first): the second page starts
    // with both names.
    QStringList teams(40, QString());
    QStringList agents(40, QString());
    teams[0] = teams[27] = QStringLiteral("Equipe Norte");
    agents[0] = agents[27] = QStringLiteral("10 Ana");
    QTest::newRow("group over two pages") << agentRows(1, QStringLiteral("10 Ana"), 40) << teams << agents;
}

void tst_Generator::repeatedValuesNamedAgainInEachGroupAndPage()
{
    QFETCH(Rows, rows);
    QFETCH(QStringList, teams);
    QFETCH(QStringList, agents);
    Fixture f(rows);
    const auto pages = f.report.generate();
    QCOMPARE(perDetailRow(*pages, QStringLiteral("detail/fldEquipe")), teams);
    QCOMPARE(perDetailRow(*pages, QStringLiteral("detail/fldAgente")), agents);
    // Every page that holds detail rows names its team and agent on its first row.
    const auto values = itemsOf(*pages, QStringLiteral("detail/fldValor"));
    const auto names = itemsOf(*pages, QStringLiteral("detail/fldEquipe"));
    for (int p = 0; p < pages->pageCount(); ++p) {
        const auto first =
            std::find_if(values.begin(), values.end(), [p](const auto &v) { return v.page == p; });
        if (first == values.end())
            continue;
        QVERIFY2(
            std::any_of(names.begin(), names.end(),
                        [&](const auto &n) { return n.page == p && qFuzzyCompare(n.item.y, first->item.y); }),
            qPrintable(QStringLiteral("page %1 starts without its team").arg(p + 1)));
    }
}

void tst_Generator::figuresNeverLoseADigit_data()
{
    // The value column is 24 mm wide from 130 mm on the sheet, in 7-point Arial.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minimum");  // the smallest size the field may take
    QTest::addColumn<double>("smallest"); // bounds of the point size it prints in
    QTest::addColumn<double>("largest");
    QTest::addColumn<bool>("withinBox"); // or out of its left edge, into the column's margin
    QTest::newRow("fits") << 1234.5 << "1.234,50" << 5.0 << 7.0 << 7.0 << true;
    QTest::newRow("fits at full size") << 99999999999.99 << "99.999.999.999,99" << 5.0 << 7.0 << 7.0 << true;
    QTest::newRow("shrinks") << 1e15 << "1.000.000.000.000.000,00" << 5.0 << 5.0 << 6.9 << true;
    QTest::newRow("negative, shrinks") << -2e15 << "-2.000.000.000.000.000,00" << 5.0 << 5.0 << 6.9 << true;
    QTest::newRow("past the smallest size")
        << 1e15 << "1.000.000.000.000.000,00" << 6.0 << 6.0 << 6.0 << false;
}

void tst_Generator::figuresNeverLoseADigit()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(double, minimum);
    QFETCH(double, smallest);
    QFETCH(double, largest);
    QFETCH(bool, withinBox);
    Fixture f({row(1, QStringLiteral("10 Ana"), 1, value, 0.01)});
    static_cast<report::TextComponent *>(f.report.findComponent(QStringLiteral("fldValor")))
        ->setMinimumPointSize(minimum);
    const auto pages = f.report.generate();
    const auto printed = itemsOf(*pages, QStringLiteral("detail/fldValor"));
    QCOMPARE(printed.size(), 1);
    const report::PageItem &item = printed.first().item;
    QCOMPARE(item.text, text);
    QVERIFY(!item.clip);
    const report::ItemStyle &style = pages->style(item.style);
    QVERIFY2(style.fontSize >= smallest && style.fontSize <= largest,
             qPrintable(QString::number(style.fontSize)));
    // Measured in the size it prints in, the whole text lies in the item, which ends at the
    // column's right edge.
    const double width =
        report::TextMetrics::width(report::TextMetrics::font(style, style.fontSize), item.text);
    QVERIFY(width <= item.width + 1e-3);
    QVERIFY(qAbs(item.x + item.width - (5 + 125 + 24)) < 1e-3);
    QCOMPARE(item.x >= 5 + 125 - 1e-3, withinBox);
    // A smaller figure sits on the line's baseline: its top is lower by what its ascent lacks.
    using report::TextMetrics;
    const double lower = TextMetrics::ascent(TextMetrics::metrics(TextMetrics::font(style, 7))) -
                         TextMetrics::ascent(TextMetrics::metrics(TextMetrics::font(style, style.fontSize)));
    QVERIFY(qAbs(item.y - lower - itemsOf(*pages, QStringLiteral("detail/fldComissao")).first().item.y) <
            1e-3);
}

void tst_Generator::longNamesEndWithAnEllipsis_data()
{
    QTest::addColumn<QString>("agent");
    QTest::addColumn<QString>("printed"); // "…" where it is cut
    QTest::newRow("fits") << "10 Ana"
                          << "10 Ana";
    QTest::newRow("too long") << "10 Representante Comercial Autônomo de Nome Comprido"
                              << "10 Representante Comerci…";
}

void tst_Generator::longNamesEndWithAnEllipsis()
{
    QFETCH(QString, agent);
    QFETCH(QString, printed);
    Fixture f({row(1, agent, 1, 10, 0.1)});
    const auto pages = f.report.generate();
    const auto names = itemsOf(*pages, QStringLiteral("detail/fldAgente"));
    QCOMPARE(names.size(), 1);
    const report::PageItem &item = names.first().item;
    QCOMPARE(item.text, printed);
    QVERIFY(!item.clip);
    const report::ItemStyle &style = pages->style(item.style);
    QCOMPARE(style.fontSize, 8.f);
    QVERIFY(report::TextMetrics::width(report::TextMetrics::font(style, 8), item.text) <= 38 + 1e-3);
}

void tst_Generator::summaryNeverLeftAlone_data()
{
    QTest::addColumn<bool>("preventOrphans");
    QTest::newRow("orphans prevented") << true;
    QTest::newRow("orphans allowed") << false;
}

// However many rows come before it, the summary's title has a line of its own under it on its
// page and the grand total a line above it. With orphans allowed some of the lengths tried
// leave one of them alone, which shows that the lengths reach the cases that matter.
void tst_Generator::summaryNeverLeftAlone()
{
    QFETCH(bool, preventOrphans);
    QStringList alone;
    for (int count = 1; count <= 32; ++count) {
        Fixture f(agentRows(1, QStringLiteral("A"), count));
        auto *sub = static_cast<report::Subreport *>(f.report.findComponent(QStringLiteral("subResumo")));
        sub->report().setPreventOrphans(preventOrphans);
        const auto pages = f.report.generate();
        const auto title = itemsOf(*pages, QStringLiteral("title/lblResumo"));
        const auto total = itemsOf(*pages, QStringLiteral("summary/lblTotalGeral"));
        const auto lines = itemsOf(*pages, QStringLiteral("detail/fldTabela"));
        QCOMPARE(title.size(), 1);
        QCOMPARE(total.size(), 1);
        QCOMPARE(lines.size(), 3);
        if (lines.first().page != title.first().page)
            alone << QStringLiteral("title after %1 rows").arg(count);
        if (lines.last().page != total.first().page)
            alone << QStringLiteral("total after %1 rows").arg(count);
        QCOMPARE(textsOf(*pages, QStringLiteral("detail/fldValor")).size(), count);
    }
    if (preventOrphans)
        QVERIFY2(alone.isEmpty(), qPrintable(alone.join(QStringLiteral(", "))));
    else
        QVERIFY(!alone.isEmpty());
}

void tst_Generator::memoStretchesItsBand()
{
    Fixture f;
    const auto pages = f.report.generate();
    const auto values = itemsOf(*pages, QStringLiteral("detail/fldValor"));
    const double bandTop = values.at(2).item.y - 0.3; // Bruno's row
    const auto memo = itemsOf(*pages, QStringLiteral("detail/memObs"));
    QList<float> lines;
    for (const auto &m : memo) {
        if (m.item.y >= bandTop && m.item.y < values.at(3).item.y - 0.3)
            lines.append(m.item.y);
    }
    QVERIFY2(lines.size() >= 3, "the long remark wraps into several lines");
    const double spacing = lines.at(1) - lines.at(0);
    QVERIFY(spacing > 2);
    QCOMPARE(lines.at(0), float(bandTop + 0.3));

    // The column rules of that row reach down to the band after it, which the memo pushed.
    double ruleHeight = 0;
    for (const auto &r : itemsOf(*pages, QStringLiteral("detail/reg0"))) {
        if (qAbs(r.item.y - bandTop) < 1e-3)
            ruleHeight = r.item.height;
    }
    const double next = itemsOf(*pages, QStringLiteral("groupFooter[ID_EQUIPE]/linEquipeTopo")).at(0).item.y;
    QVERIFY(ruleHeight > 4);
    QVERIFY(qAbs(bandTop + ruleHeight - next) < 1e-3);
    QVERIFY(lines.last() + spacing <= next + 1e-3);

    // Eva's remark keeps its empty line: two printed lines two spacings apart.
    QList<float> eva;
    for (const auto &m : memo) {
        if (m.item.text == QStringLiteral("Devolução") || m.item.text == QStringLiteral("parcial"))
            eva.append(m.item.y);
    }
    QCOMPARE(eva.size(), 2);
    QVERIFY(qAbs(eva.at(1) - eva.at(0) - 2 * spacing) < 1e-3);
}

void tst_Generator::memoWrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("keepEmptyLines");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << "curto" << 30.0 << true << QStringList({"curto"});
    QTest::newRow("empty line kept") << "a\n\nb" << 30.0 << true << QStringList({"a", "", "b"});
    QTest::newRow("empty line dropped") << "a\r\n\r\nb" << 30.0 << false << QStringList({"a", "b"});
    QTest::newRow("closing line break") << "linha\n" << 30.0 << true << QStringList({"linha"});
    // 7-point Arial: "um dois" is about 8.4 mm, "um dois três" about 13.8 mm.
    QTest::newRow("wraps at words") << "um dois três" << 10.0 << true << QStringList({"um dois", "três"});
    // A digit is 1.37 mm: four fit in 6 mm, five do not.
    QTest::newRow("breaks a long word") << "0000000000" << 6.0 << true << QStringList({"0000", "0000", "00"});
}

void tst_Generator::memoWrapping()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, keepEmptyLines);
    QFETCH(QStringList, lines);
    report::Memo memo;
    memo.setFont(QStringLiteral("Arial"), 7);
    memo.setKeepEmptyLines(keepEmptyLines);
    QCOMPARE(memo.wrap(text, width), lines);
}

void tst_Generator::pageBreaksRepeatTheHeader()
{
    Rows rows;
    for (int team = 1; team <= 3; ++team) {
        for (int agent = 0; agent < 3; ++agent)
            rows += agentRows(team, QStringLiteral("%1%2 Agente").arg(team).arg(agent), 5);
    }
    Fixture f(rows);
    const auto pages = f.report.generate();
    QVERIFY(pages->pageCount() >= 3);
    QCOMPARE(itemsOf(*pages, QStringLiteral("detail/fldValor")).size(), 45);

    const auto titles = itemsOf(*pages, QStringLiteral("header/lblTitulo"));
    QCOMPARE(titles.size(), pages->pageCount());
    QStringList numbers;
    for (int p = 0; p < pages->pageCount(); ++p) {
        QCOMPARE(titles.at(p).page, p);
        QCOMPARE(titles.at(p).item.y, titles.at(0).item.y);
        numbers.append(report::Wording::pageOfCount(p + 1, pages->pageCount()));
        // Bands start right under the header and end above the footer.
        double top = BodyBottom;
        for (const report::PageItem &item : pages->page(p).items) {
            const QString source = pages->source(item.source);
            if (source.startsWith(QLatin1String("header/")) || source.startsWith(QLatin1String("footer/")))
                continue;
            top = std::min(top, double(item.y));
            QVERIFY2(item.y + item.height <= BodyBottom + 1e-3, qPrintable(source));
        }
        QVERIFY(qAbs(top - BodyTop) < 1e-3);
    }
    QCOMPARE(textsOf(*pages, QStringLiteral("footer/sysPagina")), numbers);
}

void tst_Generator::keepTogetherMovesAGroup_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<QList<int>>("pagesOfB");
    // A's 25 rows and footer fill 104.5 of the body's 110 mm: one more row fits.
    QTest::newRow("kept together") << true << QList<int>({1, 1, 1});
    QTest::newRow("split") << false << QList<int>({0, 1, 1});
}

void tst_Generator::keepTogetherMovesAGroup()
{
    QFETCH(bool, keepTogether);
    QFETCH(QList<int>, pagesOfB);
    Fixture f(agentRows(1, QStringLiteral("A"), 25) + agentRows(1, QStringLiteral("B"), 3),
              fixture::Options{keepTogether, false});
    const auto pages = f.report.generate();
    QCOMPARE(pagesOfAgent(*pages, QStringLiteral("A")), QList<int>(25, 0));
    QCOMPARE(pagesOfAgent(*pages, QStringLiteral("B")), pagesOfB);
    // The agent's name goes along with its first row, and its footer follows its rows.
    const auto footers = itemsOf(*pages, QStringLiteral("groupFooter[AGENTE]/somaValorAgente"));
    QCOMPARE(footers.last().page, 1);
    QCOMPARE(footers.last().item.text, QStringLiteral("3,00"));
    if (keepTogether)
        QCOMPARE(itemsOf(*pages, QStringLiteral("detail/fldAgente")).last().item.y, float(BodyTop + 0.3));
}

void tst_Generator::preventOrphansTakesTheLastRowAlong_data()
{
    QTest::addColumn<bool>("preventOrphans");
    QTest::addColumn<int>("rowsOfAOnFirstPage");
    // A's 26 rows and footer fill 108.5 mm; the team footer's 5 mm no longer fit.
    QTest::newRow("orphans prevented") << true << 25;
    QTest::newRow("orphans allowed") << false << 26;
}

void tst_Generator::preventOrphansTakesTheLastRowAlong()
{
    QFETCH(bool, preventOrphans);
    QFETCH(int, rowsOfAOnFirstPage);
    Fixture f(agentRows(1, QStringLiteral("A"), 26) + agentRows(2, QStringLiteral("C"), 2),
              fixture::Options{false, preventOrphans});
    const auto pages = f.report.generate();
    QCOMPARE(pagesOfAgent(*pages, QStringLiteral("A")).count(0), rowsOfAOnFirstPage);
    const auto teamFooter = itemsOf(*pages, QStringLiteral("groupFooter[ID_EQUIPE]/linEquipeTopo")).first();
    QCOMPARE(teamFooter.page, 1);
    // Without the rule the team footer opens the page on its own.
    QCOMPARE(qAbs(teamFooter.item.y - BodyTop) < 1e-3, !preventOrphans);
}

void tst_Generator::subreportFollowsTheLastDetail()
{
    Fixture f;
    const auto pages = f.report.generate();
    const auto lastTeamFooter =
        itemsOf(*pages, QStringLiteral("groupFooter[ID_EQUIPE]/linEquipeBase")).last();
    const auto caption = itemsOf(*pages, QStringLiteral("title/lblResumo"));
    QCOMPARE(caption.size(), 1);
    // The summary band starts under the last footer; the subreport 1 mm into it.
    if (caption.first().page == lastTeamFooter.page)
        QVERIFY(qAbs(caption.first().item.y - (lastTeamFooter.item.y + 1 + 2.5)) < 1e-3);
    else
        QCOMPARE(caption.first().page, lastTeamFooter.page + 1);

    QCOMPARE(textsOf(*pages, QStringLiteral("detail/fldTabela")), QStringList({"7", "3", "5"}));
    QCOMPARE(textsOf(*pages, QStringLiteral("detail/fldValorTabela")),
             QStringList({"1.000,00", "150,00", "50,00"}));
    QCOMPARE(textsOf(*pages, QStringLiteral("summary/somaValorGeral")), QStringList({"1.200,00"}));
    QCOMPARE(textsOf(*pages, QStringLiteral("summary/somaComissaoGeral")), QStringList({"30,00"}));
    // 30 on 1200 is 2.5%, set by the child's summary handler from the two sums.
    QCOMPARE(textsOf(*pages, QStringLiteral("summary/varAliquotaGeral")), QStringList({"2,50"}));
    QCOMPARE(f.totalValue->value(), 1200.0);
    // The child's rows come after the parent's: nothing of the listing below them.
    const auto lastRow = itemsOf(*pages, QStringLiteral("detail/fldTabela")).last();
    QCOMPARE(lastRow.page, pages->pageCount() - 1);
    QVERIFY(itemsOf(*pages, QStringLiteral("detail/fldValor")).last().item.y < lastRow.item.y ||
            itemsOf(*pages, QStringLiteral("detail/fldValor")).last().page < lastRow.page);
}

void tst_Generator::floatFormatsFollowTheSeparators_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("thousands");
    QTest::addColumn<QStringList>("teamSums");
    QTest::addColumn<QString>("firstValue");
    QTest::addColumn<QString>("rate");
    QTest::newRow("comma decimal") << QChar(u',') << QChar(u'.')
                                   << QStringList({"1.384,75", "1.000.060,29", "0,00"}) << "1.234,50"
                                   << "2,50";
    QTest::newRow("point decimal") << QChar(u'.') << QChar(u',')
                                   << QStringList({"1,384.75", "1,000,060.29", "0.00"}) << "1,234.50"
                                   << "2.50";
}

void tst_Generator::floatFormatsFollowTheSeparators()
{
    QFETCH(QChar, decimal);
    QFETCH(QChar, thousands);
    QFETCH(QStringList, teamSums);
    QFETCH(QString, firstValue);
    QFETCH(QString, rate);
    core::formatSettings().decimalSeparator = decimal;
    core::formatSettings().thousandSeparator = thousands;
    Fixture f;
    const auto pages = f.report.generate();
    QCOMPARE(textsOf(*pages, QStringLiteral("groupFooter[ID_EQUIPE]/somaValorEquipe")), teamSums);
    QCOMPARE(textsOf(*pages, QStringLiteral("detail/fldValor")).first(), firstValue);
    QCOMPARE(textsOf(*pages, QStringLiteral("summary/varAliquotaGeral")), QStringList({rate}));
}

void tst_Generator::sumsDoNotDrift()
{
    Rows rows;
    for (int i = 0; i < 1000; ++i)
        rows.append(row(1, QStringLiteral("10 Ana"), 1000, 0.1, 0.001));
    Fixture f(rows);
    f.report.generate();
    const auto *sum =
        static_cast<report::SumCalc *>(f.report.findComponent(QStringLiteral("somaValorEquipe")));
    // A plain double sum of a thousand 0.1 ends at 99.9999999999986.
    QVERIFY2(sum->value() == 100.0, qPrintable(QString::number(sum->value(), 'g', 17)));
}

void tst_Generator::pageNumbersInTheActiveLanguage_data()
{
    QTest::addColumn<report::Wording::Language>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Portuguese") << report::Wording::Language::Portuguese
                                << QStringList({"Página 1 de 2", "Página 2 de 2"});
    QTest::newRow("Spanish") << report::Wording::Language::Spanish
                             << QStringList({"Página 1 de 2", "Página 2 de 2"});
    QTest::newRow("English") << report::Wording::Language::English
                             << QStringList({"Page 1 of 2", "Page 2 of 2"});
}

void tst_Generator::pageNumbersInTheActiveLanguage()
{
    QFETCH(report::Wording::Language, language);
    QFETCH(QStringList, texts);
    report::Wording::setLanguage(language);
    Fixture f(agentRows(1, QStringLiteral("A"), 30));
    const auto pages = f.report.generate();
    QCOMPARE(textsOf(*pages, QStringLiteral("footer/sysPagina")), texts);
    QCOMPARE(textsOf(*pages, QStringLiteral("footer/sysData")), QStringList({"14/03/2026", "14/03/2026"}));
}

void tst_Generator::reportHandlerRunsBeforeTheFirstBand()
{
    Fixture f(agentRows(1, QStringLiteral("A"), 30));
    const auto pages = f.report.generate();
    QCOMPARE(textsOf(*pages, QStringLiteral("header/varEmpresa")),
             QStringList({"(1) EMPRESA TESTE", "(1) EMPRESA TESTE"}));
    // A field the pipeline does not have prints nothing.
    QVERIFY(itemsOf(*pages, QStringLiteral("footer/fldUsuario")).isEmpty());
    QCOMPARE(textsOf(*pages, QStringLiteral("footer/lblUsuario")), QStringList({"Usuário:", "Usuário:"}));
}

void tst_Generator::logoReadForEveryPageIsStoredOnce()
{
    Fixture f(agentRows(1, QStringLiteral("A"), 60));
    const auto pages = f.report.generate();
    QCOMPARE(pages->pageCount(), 3);
    QCOMPARE(f.logoReads, 3);
    const auto logos = itemsOf(*pages, QStringLiteral("header/imgLogo"));
    QCOMPARE(logos.size(), 3);
    QCOMPARE(pages->imageCount(), 1);
    QCOMPARE(logos.last().item.rect(), QRectF(5, 5.5, 24, 6));
    // Without a picture the box prints blank and the report goes on.
    f.report.band(report::BandType::Header)->setBeforePrint([&](report::Band &) { f.logo->clearPicture(); });
    const auto blank = f.report.generate();
    QVERIFY(itemsOf(*blank, QStringLiteral("header/imgLogo")).isEmpty());
    QCOMPARE(blank->pageCount(), 3);
}

void tst_Generator::pipelineNeverOpensTheQuery()
{
    Fixture f;
    f.listingQuery.close();
    const qsizetype calls = f.server.log->calls.size();
    QString error;
    try {
        f.report.generate();
    } catch (const core::Error &e) {
        error = e.message();
    }
    QCOMPARE(error, QStringLiteral("The query of pipeline 'Lista' is not open"));
    QVERIFY(!f.listingQuery.isActive());
    QCOMPARE(f.server.log->calls.size(), calls);
}

void tst_Generator::queryKeepsItsRow()
{
    Fixture f;
    f.listingQuery.setRecNo(4);
    f.report.generate();
    QCOMPARE(f.listingQuery.recNo(), 4);
    QCOMPARE(f.summaryQuery.recNo(), 1);
}

void tst_Generator::handlerFailurePassesOn()
{
    Fixture f;
    f.listingQuery.setRecNo(2);
    f.report.band(report::BandType::Detail)->setBeforePrint([&](report::Band &) {
        if (f.listingQuery.recNo() == 5)
            throw core::Error(QStringLiteral("ORA-01722: invalid number"));
    });
    QString error;
    try {
        f.report.generate();
    } catch (const core::Error &e) {
        error = e.message();
    }
    QCOMPARE(error, QStringLiteral("ORA-01722: invalid number"));
    QCOMPARE(f.listingQuery.recNo(), 2);
}

void tst_Generator::pageListMatchesReference()
{
    Fixture f;
    const auto pages = f.report.generate();
    COMPARE_WITH_REFERENCE(report::PageDump::dump(*pages), QStringLiteral("listing.txt"));
}

void tst_Generator::pagesWrittenOutReadBackTheSame()
{
    Rows rows;
    for (int team = 1; team <= 3; ++team) {
        for (int agent = 0; agent < 4; ++agent)
            rows += agentRows(team, QStringLiteral("%1%2 Agente").arg(team).arg(agent), 12);
    }
    Fixture f(rows);
    const auto kept = f.report.generate();
    QVERIFY(kept->pageCount() >= 6);
    QVERIFY(kept->pageCount() < f.report.pagesInMemory());

    // Only the page being laid out stays in memory: every finished page goes to the
    // temporary file and is read back from there, page numbers filled in at the end.
    f.report.setPagesInMemory(1);
    QStringList numbersSoFar;
    const auto written = f.report.generate([&](const std::shared_ptr<const report::PageList> &soFar) {
        numbersSoFar.append(textsOf(*soFar, QStringLiteral("footer/sysPagina")).join(QLatin1Char('|')));
    });
    QCOMPARE(report::PageDump::dump(*written), report::PageDump::dump(*kept));
    QVERIFY(written->isComplete());

    // While the pages are laid out, the count is not known yet.
    QCOMPARE(numbersSoFar.size(), kept->pageCount() - 1);
    QCOMPARE(numbersSoFar.first(), QStringLiteral("Página 1 de \u2026"));
    QCOMPARE(numbersSoFar.at(1), QStringLiteral("Página 1 de \u2026|Página 2 de \u2026"));
}

void tst_Generator::itemsNameWhatTheyPrintedFor()
{
    Fixture f;
    f.report.band(report::BandType::Detail)->setLinkFields({QStringLiteral("VALOR")});
    auto *summary = static_cast<report::Subreport *>(f.report.findComponent(QStringLiteral("subResumo")));
    summary->report().band(report::BandType::Detail)->setName(QStringLiteral("resumo"));
    summary->report().band(report::BandType::Detail)->setLinkFields({QStringLiteral("TABELA")});
    summary->report().band(report::BandType::Summary)->setName(QStringLiteral("totalGeral"));
    const auto pages = f.report.generate();

    // A detail line: its groups' values and its own link field, from its own row.
    const QStringList details = linksOf(*pages, QStringLiteral("detail/fldValor"));
    QCOMPARE(details.size(), 9);
    QCOMPARE(details.at(0), QStringLiteral("detail: ID_EQUIPE=1, AGENTE=10 Ana, VALOR=1234.5"));
    QCOMPARE(details.at(2), QStringLiteral("detail: ID_EQUIPE=1, AGENTE=11 Bruno, VALOR=50"));
    QCOMPARE(details.at(6), QStringLiteral("detail: ID_EQUIPE=2, AGENTE=21 Davi, VALOR=999999.99"));
    // Every item of a line names the same line, the rules as much as the figures.
    QCOMPARE(linksOf(*pages, QStringLiteral("detail/fldComissao")), details);
    QCOMPARE(linksOf(*pages, QStringLiteral("detail/fldAgente")).first(), details.first());

    // A footer: the groups still open, without the detail's own fields.
    QCOMPARE(linksOf(*pages, QStringLiteral("groupFooter[AGENTE]/somaValorAgente")),
             QStringList({"groupFooter[AGENTE]: ID_EQUIPE=1, AGENTE=10 Ana",
                          "groupFooter[AGENTE]: ID_EQUIPE=2, AGENTE=20 Carla",
                          "groupFooter[AGENTE]: ID_EQUIPE=3, AGENTE=30 Eva"}));
    QCOMPARE(linksOf(*pages, QStringLiteral("groupFooter[ID_EQUIPE]/somaValorEquipe")),
             QStringList({"groupFooter[ID_EQUIPE]: ID_EQUIPE=1", "groupFooter[ID_EQUIPE]: ID_EQUIPE=2",
                          "groupFooter[ID_EQUIPE]: ID_EQUIPE=3"}));

    // The summary's lines and its total, after every group has closed.
    QCOMPARE(linksOf(*pages, QStringLiteral("resumo/fldTabela")),
             QStringList({"resumo: TABELA=7", "resumo: TABELA=3", "resumo: TABELA=5"}));
    QCOMPARE(linksOf(*pages, QStringLiteral("totalGeral/somaValorGeral")), QStringList({"totalGeral: "}));

    // The page header and footer and a report's title print for nothing.
    QCOMPARE(linksOf(*pages, QStringLiteral("header/lblTitulo")).first(), QStringLiteral("-"));
    QCOMPARE(linksOf(*pages, QStringLiteral("footer/sysPagina")).first(), QStringLiteral("-"));
    QCOMPARE(linksOf(*pages, QStringLiteral("title/lblResumo")), QStringList({"-"}));
}

void tst_Generator::linksSurviveThePageFile()
{
    Rows rows;
    for (int team = 1; team <= 3; ++team) {
        for (int agent = 0; agent < 4; ++agent)
            rows += agentRows(team, QStringLiteral("%1%2 Agente").arg(team).arg(agent), 12);
    }
    Fixture f(rows);
    const auto kept = f.report.generate();
    QVERIFY(kept->pageCount() >= 6);
    f.report.setPagesInMemory(1);
    const auto written = f.report.generate();
    for (const QString &source : {QStringLiteral("detail/fldValor"), QStringLiteral("detail/fldAgente"),
                                  QStringLiteral("groupFooter[AGENTE]/somaValorAgente"),
                                  QStringLiteral("groupFooter[ID_EQUIPE]/somaValorEquipe"),
                                  QStringLiteral("summary/subResumo"), QStringLiteral("detail/fldTabela")}) {
        QCOMPARE(linksOf(*written, source), linksOf(*kept, source));
    }
    // Agents moved whole to the next page (keep-together) keep their lines' links.
    QCOMPARE(linksOf(*written, QStringLiteral("detail/fldValor")).size(), rows.size());
    QCOMPARE(linksOf(*written, QStringLiteral("detail/fldValor")).last(),
             QStringLiteral("detail: ID_EQUIPE=3, AGENTE=33 Agente"));
}

void tst_Generator::pagesWithNowhereToGoStopTheReport_data()
{
    QTest::addColumn<QString>("folder"); // TMPDIR; "FILE" stands for a file that exists
    QTest::addColumn<QString>("shown");  // the folder the message names
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such folder") << "/nonexistent/ven111"
                                    << "/nonexistent/ven111"
                                    << "there is no such folder";
    QTest::newRow("a file, not a folder") << "FILE"
                                          << "FILE"
                                          << "Not a directory";
}

void tst_Generator::pagesWithNowhereToGoStopTheReport()
{
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QTemporaryFile file;
    QVERIFY(file.open());
    folder.replace(QLatin1String("FILE"), file.fileName());
    shown.replace(QLatin1String("FILE"), file.fileName());

    Fixture f(agentRows(1, QStringLiteral("A"), 60));
    f.report.setPagesInMemory(1);
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", folder.toLocal8Bit());
    QString error;
    try {
        f.report.generate();
    } catch (const core::Error &e) {
        error = e.message();
    }
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
    // In the module's language.
    QVERIFY2(error.startsWith(
                 QStringLiteral("Não foi possível guardar as páginas do relatório na pasta temporária '%1' (")
                     .arg(shown)),
             qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(error.endsWith(QStringLiteral("Libere espaço nela e emita o relatório novamente.")));
    // The query is back on its row, as after any failure.
    QCOMPARE(f.listingQuery.recNo(), 1);
}

QTEST_MAIN(tst_Generator)
#include "tst_generator.moc"
