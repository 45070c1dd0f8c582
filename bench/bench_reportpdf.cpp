// SPDX-License-Identifier: MIT
// Page generation and PDF output of a synthetic report in the VEN111 layout (the report's own
// buildRelatorio over an in-memory pipeline), against the same positioned texts and lines
// drawn straight onto QPdfWriter; and the preview: time until the viewer has painted the
// first page and the last one. Every case runs in a child process of its own so that its
// peak memory is the operating system's figure for that case alone.
//
//   bench_reportpdf [ROWS...]                   all cases (default 10000 100000 1000000)
//   bench_reportpdf --case engine|raw|export|preview|generate ROWS FILE
#include "U_Preview.h"
#include "benchsupport.h"

#include "core/wholefile.h"
#include "export/pdffile.h"
#include "ven111relatorio.h"

#include "report/band.h"
#include "report/device.h"
#include "report/image.h"
#include "report/label.h"
#include "report/pagelist.h"
#include "report/pagepainter.h"
#include "report/pagesearch.h"
#include "report/pdfdevice.h"
#include "report/pdfoutline.h"
#include "report/pipeline.h"
#include "report/report.h"
#include "report/sumcalc.h"
#include "report/textmetrics.h"
#include "report/variable.h"
#include "report/viewer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Field order of the report's detail statement.
enum DetailField {
    CodigoEquipe,
    IdEquipe,
    Equipe,
    CodigoRepresentante,
    Agente,
    Aliquota,
    SequencialTabela,
    NumeroTabela,
    QuantidadeFaturado,
    PesoFaturado,
    ValorFaturado,
    QuantidadeRecebido,
    PesoRecebido,
    ValorRecebido,
    ValorComissao,
    QuantidadeAliquotas,
    DetailFieldCount
};

const char *const detailNames[] = {"CODIGO_EQUIPE_VENDA",     "ID_EQUIPE_VENDA", "EQUIPE",
                                   "CODIGO_REPRESENTANTE",    "AGENTE",          "ALIQUOTA_COMISSAO",
                                   "SEQUENCIAL_TABELA_PRECO", "NUMERO_TABELA",   "QUANTIDADE_FATURADO",
                                   "PESO_FATURADO",           "VALOR_FATURADO",  "QUANTIDADE_RECEBIDO",
                                   "PESO_RECEBIDO",           "VALOR_RECEBIDO",  "VALOR_COMISSAO",
                                   "QUANTIDADE_ALIQUOTAS"};
const char *const resumoNames[] = {"NUMERO_TABELA",  "QUANTIDADE_FATURADO", "PESO_FATURADO",
                                   "VALOR_FATURADO", "QUANTIDADE_RECEBIDO", "PESO_RECEBIDO",
                                   "VALOR_RECEBIDO", "VALOR_COMISSAO",      "ALIQUOTA_COMISSAO"};

// Four commission rates per agent, 25 agents per sales team: an agent subtotal every four
// rows and a team subtotal every hundred, as a large month of the real report looks.
constexpr int ratesPerAgent = 4;
constexpr int agentsPerTeam = 25;
constexpr int tables = 4;

// A deterministic amount for row `row`, column `column`.
double amount(qint64 row, int column)
{
    quint64 x = quint64(row) * 6364136223846793005ULL + quint64(column) * 1442695040888963407ULL;
    x ^= x >> 29;
    return double(x % 10000000) / 100.0;
}

QVariant detailValue(qint64 row, int field)
{
    const qint64 agent = row / ratesPerAgent;
    const qint64 team = agent / agentsPerTeam;
    switch (field) {
    case CodigoEquipe:
    case IdEquipe:
        return QString::number(team + 1);
    case Equipe:
        return QStringLiteral("Equipe de Vendas Regional %1").arg(team + 1);
    case CodigoRepresentante:
        return double(agent + 1);
    case Agente:
        return QStringLiteral("%1 Representações Comerciais %1 Ltda").arg(agent + 1);
    case Aliquota:
        return 1.0 + double(row % ratesPerAgent) * 0.5;
    case SequencialTabela:
    case NumeroTabela:
        return double(row % tables + 1);
    case QuantidadeAliquotas:
        return double(ratesPerAgent);
    default:
        return amount(row, field);
    }
}

// The report's rows computed from their number: nothing is held in memory, so the peak
// memory of a run is the engine's.
class SyntheticPipeline : public report::Pipeline
{
public:
    SyntheticPipeline(qint64 rows, const char *const *names, int fieldCount, QVariant (*valueOf)(qint64, int))
        : m_rows(rows), m_valueOf(valueOf)
    {
        for (int i = 0; i < fieldCount; ++i)
            m_names << QString::fromLatin1(names[i]);
    }

    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_rows; }
    bool hasNext() const override { return m_row + 1 < m_rows; }
    int recordCount() const override { return int(m_rows); }
    int fieldIndex(const QString &name) const override { return int(m_names.indexOf(name.toUpper())); }
    QVariant value(int field) const override { return eof() ? QVariant() : m_valueOf(m_row, field); }
    QVariant nextValue(int field) const override
    {
        return hasNext() ? m_valueOf(m_row + 1, field) : QVariant();
    }

private:
    qint64 m_rows;
    qint64 m_row = 0;
    QStringList m_names;
    QVariant (*m_valueOf)(qint64, int);
};

QVariant resumoValue(qint64 row, int field)
{
    return field == 0 ? QVariant(double(row + 1)) : QVariant(amount(row, field + 100));
}

// The VEN111 report over the synthetic rows, with the handlers the report window sets.
struct SyntheticReport
{
    explicit SyntheticReport(qint64 rows)
        : detail(rows, detailNames, DetailFieldCount, detailValue),
          resumo(tables, resumoNames, 9, resumoValue)
    {
        layout = ven111::buildRelatorio(report, detail, resumo);
        layout.ppImage1->clearPicture();
        layout.ppEmpresaRelatorio->setCaption(QStringLiteral("(01) Empresa de Demonstração S/A"));
        layout.ppAgenteRelatorio->setCaption(QStringLiteral(" "));
        layout.ppEmpresaPeriodoRelatorio->setCaption(QStringLiteral("01/11/2026 a 30/11/2026"));
        layout.ppEquipes->setCaption(QStringLiteral("<Todas>"));
        layout.ppUsuario->setCaption(QStringLiteral("DEMO"));
        layout.ppDetailBand1->setBeforePrint([this](report::Band &) {
            layout.ppGroupFooterBand2->setVisible(detail.number(QuantidadeAliquotas) > 1);
        });
        layout.ppSummaryBand2->setBeforePrint([this](report::Band &) {
            layout.ppVariableAliquotaComissaoGeral->setValue(ven111::aliquotaComissaoGeral(
                layout.ppDBCalcTotalComissao->value(), layout.ppDBCalcTotalRecebido->value()));
        });
        report.setDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    }

    SyntheticPipeline detail;
    SyntheticPipeline resumo;
    report::Report report;
    ven111::RelatorioLayout layout;
};

struct ItemCounts
{
    qint64 texts = 0;
    qint64 lines = 0;
};

ItemCounts countItems(const report::PageList &pages)
{
    ItemCounts counts;
    for (int p = 0; p < pages.pageCount(); ++p)
        for (const report::PageItem &item : pages.page(p).items) {
            if (item.kind == report::PageItem::Kind::Text)
                ++counts.texts;
            else if (item.kind == report::PageItem::Kind::Line)
                ++counts.lines;
        }
    return counts;
}

int runEngine(qint64 rows, const QString &file)
{
    SyntheticReport synthetic(rows);
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    const auto pages = synthetic.report.generate();
    const double generated = timer.nsecsElapsed() / 1e9;
    const long rssGenerated = bench::currentRssKb();
    report::PdfDevice::write(*pages, file);
    const double total = timer.nsecsElapsed() / 1e9;
    const double cpuTotal = bench::cpuSeconds() - cpu;
    const ItemCounts counts = countItems(*pages);
    std::printf("seconds=%.3f cpu_seconds=%.3f generate_seconds=%.3f pages=%d texts=%lld lines=%lld "
                "rss_after_generate_kb=%ld bytes=%lld temporary_bytes=%lld\n",
                total, cpuTotal, generated, pages->pageCount(), counts.texts, counts.lines, rssGenerated,
                QFileInfo(file).size(), pages->storedBytes());
    return 0;
}

// The print form's PDF export (exporting::writePdf, what exportar_pdf and the preview's Exportar
// write through) of the same pages: its peak against the engine's device shows whether the
// document is held in memory.
int runExport(qint64 rows, const QString &file)
{
    SyntheticReport synthetic(rows);
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    const auto pages = synthetic.report.generate();
    exporting::writePdf(*pages, file);
    std::printf("seconds=%.3f cpu_seconds=%.3f pages=%d bytes=%lld\n", timer.nsecsElapsed() / 1e9,
                bench::cpuSeconds() - cpu, pages->pageCount(), QFileInfo(file).size());
    return 0;
}

// Find on every page of the report laid out, most pages waiting in the page file: the time
// until the first hit is found as the preview's find bar searches (a slice at a time, from
// the first page) and until every hit is counted, for a word on every page, an agent's name
// half-way through (one agent: the first hit is as far as that), and a figure as printed;
// against reading every page back from the page file once, which any search must do.
int runFind(qint64 rows)
{
    SyntheticReport synthetic(rows);
    const auto pages = synthetic.report.generate();
    QElapsedTimer timer;
    timer.start();
    qint64 items = 0;
    for (int p = 0; p < pages->pageCount(); ++p)
        items += qint64(pages->page(p).items.size());
    const double read = timer.nsecsElapsed() / 1e9;
    std::printf("read_seconds=%.4f pages=%d items=%lld", read, pages->pageCount(), items);

    const qint64 middleAgent = rows / ratesPerAgent / 2 + 1;
    const struct
    {
        const char *key;
        QString pattern;
    } cases[] = {
        {"common", QStringLiteral("representacoes")},
        {"agent", QStringLiteral("%1 representações comerciais %1 ltda").arg(middleAgent)},
        {"figure",
         QLocale(QLocale::Portuguese, QLocale::Brazil).toString(amount(rows / 2, ValorRecebido), 'f', 2)},
    };
    for (const auto &c : cases) {
        timer.start();
        report::PageSearch search(pages, report::TextMatcher(c.pattern));
        double first = -1;
        // As the find bar does: slices of 25 ms, the first hit shown (its page read and its
        // marks placed) as soon as there is one.
        while (!search.isFinished()) {
            search.run(25);
            if (first < 0 && search.total() > 0) {
                const report::PageSearch::Position at = search.firstFrom(0);
                const report::Page page = pages->page(at.page);
                for (const report::PageSearch::Hit &hit : search.hitsOn(page, at.page))
                    report::PageSearch::areas(*pages, page, hit);
                first = timer.nsecsElapsed() / 1e9;
            }
        }
        const double full = timer.nsecsElapsed() / 1e9;
        std::printf(" %s_first_seconds=%.4f %s_full_seconds=%.4f %s_hits=%d", c.key, first, c.key, full,
                    c.key, search.total());
    }
    std::printf("\n");
    return 0;
}

long peakKbNow()
{
    return bench::peakRssKb();
}

// The PDF of the report written without bookmarks, then its outline added to the finished
// file as the PDF device does: the time and the memory that adds.
int runBookmarks(qint64 rows, const QString &file)
{
    SyntheticReport synthetic(rows);
    const auto pages = synthetic.report.generate();
    QElapsedTimer timer;
    timer.start();
    core::WholeFile out(file);
    if (!report::PdfDevice::paint(*pages, out.stream()))
        return 1;
    out.flush();
    const double pdf = timer.nsecsElapsed() / 1e9;
    const qint64 before = out.file().size();
    const long peakBefore = peakKbNow();
    timer.start();
    const report::PdfOutline::Reading reading = report::PdfOutline::append(out.file(), *pages);
    const double bookmarks = timer.nsecsElapsed() / 1e9;
    const qint64 after = out.file().size();
    out.commit();
    // 1: read by its cross-reference tables; 2: whole, with qpdf.
    std::printf("pdf_seconds=%.3f bookmark_seconds=%.4f nodes=%d pages=%d bytes_added=%lld "
                "peak_before_kb=%ld peak_after_kb=%ld reading=%d\n",
                pdf, bookmarks, pages->outline().size(), pages->pageCount(), after - before, peakBefore,
                peakKbNow(), int(reading));
    return 0;
}

// Page generation alone, for profiling the engine's layout.
int runGenerate(qint64 rows)
{
    SyntheticReport synthetic(rows);
    QElapsedTimer timer;
    timer.start();
    const auto pages = synthetic.report.generate();
    std::printf("generate_seconds=%.3f pages=%d rss_kb=%ld temporary_mb=%.1f\n", timer.nsecsElapsed() / 1e9,
                pages->pageCount(), bench::currentRssKb(), pages->storedBytes() / 1048576.0);
    return 0;
}

// The baseline: the same A4 landscape page, fonts, column boxes and rules, drawn row by row
// with QPainter on QPdfWriter, paginated by hand. No bands, no groups engine, no page list.
int runRaw(qint64 rows, const QString &file)
{
    constexpr double dpmm = 1200 / 25.4;
    struct Column
    {
        int field;
        double left;
        double width;
        int flags;
        int decimals; // -1: text
        bool summed;
    };
    const Column columns[] = {
        {Equipe, 1.3, 64.3, Qt::AlignLeft, -1, false},
        {Agente, 67.2, 63.8, Qt::AlignLeft, -1, false},
        {QuantidadeFaturado, 136.5, 14.0, Qt::AlignRight, 3, true},
        {PesoFaturado, 152.7, 15.6, Qt::AlignRight, 2, true},
        {ValorFaturado, 170.1, 15.6, Qt::AlignRight, 2, true},
        {QuantidadeRecebido, 188.1, 14.8, Qt::AlignRight, 3, true},
        {PesoRecebido, 204.5, 16.7, Qt::AlignRight, 2, true},
        {ValorRecebido, 223.3, 16.4, Qt::AlignRight, 2, true},
        {NumeroTabela, 243.3, 10.6, Qt::AlignHCenter, 0, false},
        {Aliquota, 256.6, 8.2, Qt::AlignRight, 2, false},
        {ValorComissao, 267.7, 15.3, Qt::AlignRight, 2, true},
    };
    const double grid[] = {0, 134.3, 151.0, 169.0, 187.4, 203.8, 221.7, 242.8, 255.1, 266.2, 284.0};
    constexpr double width = 284.3, headerHeight = 47.361, detailHeight = 3.704, agentHeight = 5.292,
                     teamHeight = 4.763, footerHeight = 4.233;
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);

    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("VEN111"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter));
    const double bodyBottom = 210 - 2 * 6.35 - footerHeight;
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont text7(QStringLiteral("Arial")), text8(QStringLiteral("Arial")), bold7(QStringLiteral("Arial")),
        bold14(QStringLiteral("Arial"));
    text7.setPointSizeF(7);
    text8.setPointSizeF(8);
    bold7.setPointSizeF(7);
    bold7.setBold(true);
    bold14.setPointSizeF(14);
    bold14.setBold(true);
    QPen pen(Qt::black);
    pen.setWidthF(0.75 * 25.4 / 72 * dpmm);
    painter.setPen(pen);

    qint64 texts = 0, lines = 0;
    int pages = 1;
    double y = 0;
    const auto drawText = [&](const QFont &font, double left, double top, double w, int flags,
                              const QString &s) {
        painter.setFont(font);
        painter.drawText(QRectF(left * dpmm, top * dpmm, w * dpmm, 4 * dpmm),
                         flags | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, s);
        ++texts;
    };
    const auto drawLine = [&](double x1, double y1, double x2, double y2) {
        painter.drawLine(QPointF(x1 * dpmm, y1 * dpmm), QPointF(x2 * dpmm, y2 * dpmm));
        ++lines;
    };
    const auto gridLines = [&](double top, double height) {
        for (double x : grid)
            drawLine(x, top, x, top + height);
    };
    const auto number = [&](double v, int decimals) { return locale.toString(v, 'f', decimals); };
    const auto pageHeader = [&] {
        drawText(bold14, 40, 2, 200, Qt::AlignHCenter,
                 QStringLiteral("VEN111 - Relatório Análise Comissões Faturamento x Liquidação"));
        drawLine(0, 14.8, width, 14.8);
        const char *const captions[] = {"Empresa:", "Agente:", "Período:", "Equipes:"};
        for (int i = 0; i < 4; ++i) {
            drawText(bold7, 0, 17 + i * 4, 27.3, Qt::AlignLeft, QString::fromLatin1(captions[i]));
            drawText(text7, 28, 17 + i * 4, 100, Qt::AlignLeft,
                     QStringLiteral("(01) Empresa de Demonstração S/A"));
        }
        painter.drawRect(QRectF(270 * dpmm, 32 * dpmm, 14 * dpmm, 5 * dpmm));
        drawText(bold7, 271.5, 33.2, 13.2, Qt::AlignHCenter, QStringLiteral("VEN111"));
        drawLine(0, 38, width, 38);
        drawText(bold7, 134.3, 38.5, 53, Qt::AlignHCenter, QStringLiteral("Faturado"));
        drawText(bold7, 187.4, 38.5, 55, Qt::AlignHCenter, QStringLiteral("Recebido"));
        drawText(bold7, 242.8, 38.5, 41, Qt::AlignHCenter, QStringLiteral("Comissão"));
        drawLine(135.2, 42, width, 42);
        for (const Column &c : columns)
            drawText(bold7, c.left, 42.5, c.width, c.flags, QStringLiteral("Valor"));
        drawLine(0, 47.1, width, 47.1);
        y = headerHeight;
    };
    const auto pageFooter = [&] {
        const double top = bodyBottom;
        drawText(text7, 0, top + 0.6, 12, Qt::AlignLeft, QStringLiteral("Usuário:"));
        drawText(text7, 12.5, top + 0.6, 80, Qt::AlignLeft, QStringLiteral("DEMO"));
        drawText(text7, 120, top + 0.6, 40, Qt::AlignHCenter, QStringLiteral("01/12/2026 08:00:00"));
        drawText(text7, 240, top + 0.6, 44, Qt::AlignRight, QStringLiteral("Página %1").arg(pages));
    };
    const auto room = [&](double height) {
        if (y + height <= bodyBottom)
            return;
        pageFooter();
        writer.newPage();
        ++pages;
        pageHeader();
    };

    std::vector<double> agentSums(std::size(columns)), teamSums(std::size(columns));
    const auto footer = [&](std::vector<double> &sums, double height, double top, bool shortRules) {
        room(height);
        for (size_t i = 0; i < std::size(columns); ++i) {
            const Column &c = columns[i];
            if (!c.summed)
                continue;
            if (shortRules)
                drawLine(c.left + c.width - 7.7, y + 0.4, c.left + c.width, y + 0.4);
            drawText(bold7, c.left, y + top, c.width, c.flags, number(sums[i], c.decimals));
            sums[i] = 0;
        }
        gridLines(y, height);
        if (!shortRules) {
            drawLine(0, y, width, y);
            drawLine(0, y + height, width, y + height);
        }
        y += height;
    };

    pageHeader();
    QString lastTeam, lastAgent;
    for (qint64 row = 0; row < rows; ++row) {
        room(detailHeight);
        for (size_t i = 0; i < std::size(columns); ++i) {
            const Column &c = columns[i];
            const QVariant v = detailValue(row, c.field);
            if (c.decimals < 0) {
                // The names print once per group, as the report's suppressed repeats do.
                QString &last = c.field == Equipe ? lastTeam : lastAgent;
                const QString s = v.toString();
                if (s != last)
                    drawText(text8, c.left, y + 0.1, c.width, c.flags, s);
                last = s;
                continue;
            }
            const double d = v.toDouble();
            drawText(text7, c.left, y + 0.4, c.width, c.flags, number(d, c.decimals));
            agentSums[i] += d;
            teamSums[i] += d;
        }
        gridLines(y, detailHeight);
        y += detailHeight;
        if ((row + 1) % ratesPerAgent == 0 || row + 1 == rows)
            footer(agentSums, agentHeight, 1.4, true);
        if ((row + 1) % (ratesPerAgent * agentsPerTeam) == 0 || row + 1 == rows) {
            footer(teamSums, teamHeight, 0.9, false);
            lastTeam.clear();
            lastAgent.clear();
        }
    }
    pageFooter();
    painter.end();
    const double total = timer.nsecsElapsed() / 1e9;
    std::printf("seconds=%.3f cpu_seconds=%.3f pages=%d texts=%lld lines=%lld bytes=%lld\n", total,
                bench::cpuSeconds() - cpu, pages, texts, lines, QFileInfo(file).size());
    return 0;
}

// Attached after the viewer, so it hears of each finished page once the viewer has shown it:
// its first call is the moment the first page is on the screen.
class FirstPageClock : public report::Device
{
public:
    explicit FirstPageClock(const QElapsedTimer &timer) : m_timer(timer) {}
    void progress(const std::shared_ptr<const report::PageList> &) override
    {
        if (seconds < 0)
            seconds = m_timer.nsecsElapsed() / 1e9;
    }
    void output(const std::shared_ptr<const report::PageList> &) override
    {
        if (seconds < 0) // a report of one page shows when it is complete
            seconds = m_timer.nsecsElapsed() / 1e9;
    }
    double seconds = -1;

private:
    const QElapsedTimer &m_timer;
};

// The preview: the viewer generates the report to its screen device, showing the first page
// as soon as it is laid out; then it goes to the last page and paints that.
int runPreview(qint64 rows)
{
    SyntheticReport synthetic(rows);
    report::Viewer viewer;
    viewer.resize(1280, 900);
    viewer.setReport(&synthetic.report);
    viewer.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    FirstPageClock firstPage(timer);
    synthetic.report.attachDevice(&firstPage);
    timer.start();
    viewer.printToDevices();
    const double generated = timer.nsecsElapsed() / 1e9;
    viewer.viewport()->repaint();
    viewer.lastPage();
    viewer.viewport()->repaint();
    const double last = timer.nsecsElapsed() / 1e9;
    synthetic.report.detachDevice(&firstPage);
    std::printf("generate_seconds=%.3f first_page_seconds=%.3f last_page_seconds=%.3f pages=%d\n", generated,
                firstPage.seconds, last, viewer.pageCount());
    return 0;
}

// Which way the report's fonts send their texts to the PDF writer: the page painter places
// texts of some characters as glyphs and leaves the others to text layout. One line each, and
// what the summary says of them all.
struct TextPaths
{
    QString font; // the font file of the report's regular text
    QString ways; // each font and its way, in brief
};

TextPaths printTextPaths()
{
    SyntheticReport synthetic(500);
    const auto pages = synthetic.report.generate();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    const double pixelsPerMm = 1200 / 25.4;
    std::set<std::tuple<QString, float, bool, bool>> fonts;
    for (int i = 0; i < std::min(pages->pageCount(), 3); ++i) {
        for (const report::PageItem &item : pages->page(i).items) {
            if (item.kind != report::PageItem::Kind::Text)
                continue;
            const report::ItemStyle &s = pages->style(item.style);
            fonts.emplace(s.fontFamily, s.fontSize, s.bold, s.italic);
        }
    }
    QStringList summary;
    TextPaths paths;
    for (const auto &[family, size, bold, italic] : fonts) {
        const QFont font =
            report::TextMetrics::font(family, size * 25.4 * pixelsPerMm / writer.logicalDpiY(), bold, italic);
        const report::PagePainter::TextPath path = report::PagePainter::textPath(font, &writer);
        QString way;
        if (path.asGlyphs.isEmpty())
            way = QStringLiteral("text layout for every text (%1)").arg(path.refusal);
        else if (path.toLayout.isEmpty())
            way = QStringLiteral("glyph runs for every text of printable Latin-1");
        else
            way = QStringLiteral("glyph runs, but texts with any of \"%1\" go to text layout")
                      .arg(path.toLayout);
        std::printf("text path: %s %.1f pt%s%s -> %s: %s\n", qPrintable(family), size, bold ? " bold" : "",
                    italic ? " italic" : "", qPrintable(path.font), qPrintable(way));
        const QString brief = path.asGlyphs.isEmpty() ? QStringLiteral("text layout")
                              : path.toLayout.isEmpty()
                                  ? QStringLiteral("glyph runs")
                                  : QStringLiteral("glyph runs but \"%1\"").arg(path.toLayout);
        summary << QStringLiteral("%1: %2").arg(path.font, brief);
        if (paths.font.isEmpty() || (!bold && !italic))
            paths.font = path.font;
    }
    summary.removeDuplicates();
    paths.ways = summary.join(QStringLiteral("; "));
    return paths;
}

// A case run bench::Runs times; the benchmark stops when one run fails.
bench::RepeatedRun runCase(const QString &self, const QString &kind, qint64 rows, const QString &file)
{
    bench::RepeatedRun runs;
    if (!runs.run(self, {QStringLiteral("--case"), kind, QString::number(rows), file})) {
        std::fprintf(stderr, "bench_reportpdf: the %s case with %lld rows failed (exit %d)\n",
                     qPrintable(kind), rows, runs.exitCode());
        std::exit(1);
    }
    return runs;
}

} // namespace

int main(int argc, char *argv[])
{
    // The window is for a person (or a screen grab): on the display there is.
    const bool window = argc == 3 && qstrcmp(argv[1], "--window") == 0;
    if (!window)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (window) {
        SyntheticReport synthetic(args[2].toLongLong());
        TF_Preview preview;
        preview.Execute(&synthetic.report);
        return 0;
    }
    if (args.size() == 5 && args[1] == QLatin1String("--case")) {
        const qint64 rows = args[3].toLongLong();
        if (args[2] == QLatin1String("engine"))
            return runEngine(rows, args[4]);
        if (args[2] == QLatin1String("raw"))
            return runRaw(rows, args[4]);
        if (args[2] == QLatin1String("export"))
            return runExport(rows, args[4]);
        if (args[2] == QLatin1String("preview"))
            return runPreview(rows);
        if (args[2] == QLatin1String("generate"))
            return runGenerate(rows);
        if (args[2] == QLatin1String("find"))
            return runFind(rows);
        if (args[2] == QLatin1String("bookmarks"))
            return runBookmarks(rows, args[4]);
        return 2;
    }
    constexpr qint64 rawLimit = 100000;
    // --engine-only: the engine against its baseline alone, without the export, the preview,
    // find and the bookmarks (run-bench.sh measures it once more with other fonts).
    const bool engineOnly = args.size() > 1 && args[1] == QLatin1String("--engine-only");
    std::vector<qint64> sizes;
    for (const QString &a : args.mid(engineOnly ? 2 : 1))
        sizes.push_back(a.toLongLong());
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};
    for (qint64 s : sizes)
        if (s <= 0) {
            std::fputs("Usage: bench_reportpdf [--engine-only] [ROWS...]\n", stderr);
            return 2;
        }

    const QString self = QFileInfo(args[0]).absoluteFilePath();
    const QString dir = QDir::tempPath() + QStringLiteral("/ven111-bench-pdf");
    QDir().mkpath(dir);

    const TextPaths textPaths = printTextPaths();
    std::printf("%9s %7s | %8s %8s %9s %7s %8s | %8s %8s %9s %7s %8s | %6s %6s %6s\n", "rows", "pages",
                "engine s", "cpu s", "rows/s", "peak MB", "PDF MB", "raw s", "cpu s", "rows/s", "peak MB",
                "PDF MB", "speed", "cpu", "size");
    struct Result
    {
        qint64 rows;
        bool withRaw;
        double engineSeconds, engineCpu, rawSeconds, rawCpu, enginePeakMb, rawPeakMb, engineBytes, rawBytes,
            temporaryMb;
    };
    std::vector<Result> results;
    const auto key = [](const char *k) { return QString::fromLatin1(k); };
    for (qint64 rows : sizes) {
        const QString engineFile = dir + QStringLiteral("/engine-%1.pdf").arg(rows);
        const QString rawFile = dir + QStringLiteral("/raw-%1.pdf").arg(rows);
        const bench::RepeatedRun engine = runCase(self, QStringLiteral("engine"), rows, engineFile);
        // The baseline's figures grow in proportion to the rows; beyond the size the targets
        // compare against it is left out to keep the whole run short.
        const bool withRaw = rows <= rawLimit;
        const bench::RepeatedRun raw =
            withRaw ? runCase(self, QStringLiteral("raw"), rows, rawFile) : bench::RepeatedRun{};
        const Result r{rows,
                       withRaw,
                       engine.median(key("seconds")),
                       engine.median(key("cpu_seconds")),
                       raw.median(key("seconds")),
                       raw.median(key("cpu_seconds")),
                       engine.peakMb(),
                       raw.peakMb(),
                       engine.median(key("bytes")),
                       raw.median(key("bytes")),
                       engine.median(key("temporary_bytes")) / 1048576};
        results.push_back(r);
        if (withRaw)
            std::printf("%9lld %7d | %8.2f %8.2f %9.0f %7.1f %8.1f | %8.2f %8.2f %9.0f %7.1f %8.1f | %5.2fx "
                        "%5.2fx %5.2fx\n",
                        rows, int(engine.median(key("pages"))), r.engineSeconds, r.engineCpu,
                        rows / r.engineSeconds, r.enginePeakMb, r.engineBytes / 1048576, r.rawSeconds,
                        r.rawCpu, rows / r.rawSeconds, r.rawPeakMb, r.rawBytes / 1048576,
                        r.rawSeconds / r.engineSeconds, r.rawCpu / r.engineCpu, r.engineBytes / r.rawBytes);
        else
            std::printf("%9lld %7d | %8.2f %8.2f %9.0f %7.1f %8.1f | %8s %8s %9s %7s %8s | %6s %6s %6s\n",
                        rows, int(engine.median(key("pages"))), r.engineSeconds, r.engineCpu,
                        rows / r.engineSeconds, r.enginePeakMb, r.engineBytes / 1048576, "-", "-", "-", "-",
                        "-", "-", "-", "-");
        std::printf(
            "%9s engine: generate %.2f s, PDF %.2f s, %lld texts, %lld lines, RSS after generating %.1f "
            "MB, pages in the temporary file %.1f MB (%.0f bytes a row)",
            "", engine.median(key("generate_seconds")),
            r.engineSeconds - engine.median(key("generate_seconds")), qint64(engine.median(key("texts"))),
            qint64(engine.median(key("lines"))), engine.median(key("rss_after_generate_kb")) / 1024,
            r.temporaryMb, r.temporaryMb * 1048576 / double(rows));
        if (withRaw)
            std::printf("; baseline: %lld texts, %lld lines", qint64(raw.median(key("texts"))),
                        qint64(raw.median(key("lines"))));
        std::printf("\n");
        QFile::remove(engineFile);
        QFile::remove(rawFile);
    }

    // Lines for the summary table of run-bench.sh: measure|figure|baseline|ratio|target.
    // The engine against its baseline at 100,000 rows, or at the largest size measured with it.
    const Result *compared = nullptr;
    for (const Result &r : results)
        if (r.withRaw && !(compared && compared->rows == 100000))
            compared = &r;
    const auto printEngineSummary = [&] {
        if (!compared)
            return;
        const Result &r = *compared;
        std::printf(
            "SUMMARY|Engine to PDF, %lld rows, %s (medians of %d)|%.0f rows/s, CPU %.2f s, %.0f MB, PDF "
            "%.1f MB|%.0f rows/s, CPU %.2f s, %.0f MB, PDF %.1f MB (QPdfWriter alone)|%.2fx wall, %.2fx "
            "CPU; %.2fx size|>=1.1x speed, <=1.3x size%s\n",
            r.rows, qPrintable(textPaths.font), bench::Runs, r.rows / r.engineSeconds, r.engineCpu,
            r.enginePeakMb, r.engineBytes / 1048576, r.rows / r.rawSeconds, r.rawCpu, r.rawPeakMb,
            r.rawBytes / 1048576, r.rawSeconds / r.engineSeconds, r.rawCpu / r.engineCpu,
            r.engineBytes / r.rawBytes, r.rows == 100000 ? ", <150 MB" : "");
        std::printf("SUMMARY|Engine to PDF, text path of the report's fonts (%s)|%s|-|-|glyph runs\n",
                    qPrintable(textPaths.font), qPrintable(textPaths.ways));
    };
    if (engineOnly) {
        printEngineSummary();
        return 0;
    }

    // The print form's PDF export against the engine's own device, on the sizes compared with
    // the baseline.
    for (const Result &r : results) {
        if (!r.withRaw)
            continue;
        const QString exportFile = dir + QStringLiteral("/export-%1.pdf").arg(r.rows);
        const bench::RepeatedRun exported = runCase(self, QStringLiteral("export"), r.rows, exportFile);
        QFile::remove(exportFile);
        std::printf("%9lld print form's PDF export: %.2f s (CPU %.2f s), peak %.1f MB; the engine's device: "
                    "%.2f s, peak %.1f MB\n",
                    r.rows, exported.median(key("seconds")), exported.median(key("cpu_seconds")),
                    exported.peakMb(), r.engineSeconds, r.enginePeakMb);
        std::printf(
            "SUMMARY|Print form's PDF export, %lld rows (medians of %d)|%.1f s, %.0f MB|%.1f s, %.0f MB "
            "(the engine's PDF device)|%.2fx time, %.2fx memory|memory as the device's\n",
            r.rows, bench::Runs, exported.median(key("seconds")), exported.peakMb(), r.engineSeconds,
            r.enginePeakMb, exported.median(key("seconds")) / r.engineSeconds,
            exported.peakMb() / r.enginePeakMb);
    }

    // The preview of the 100,000-row report, or of the largest size asked for below that.
    qint64 previewRows = sizes.front();
    for (qint64 s : sizes)
        if (s <= 100000)
            previewRows = std::max(previewRows, s);
    const bench::RepeatedRun preview =
        runCase(self, QStringLiteral("preview"), previewRows, QStringLiteral("-"));
    std::printf("\npreview of %lld rows (%d pages): generated in %.2f s, first page painted at %.2f s, last "
                "page at %.2f s, peak %.1f MB\n",
                previewRows, int(preview.median(key("pages"))), preview.median(key("generate_seconds")),
                preview.median(key("first_page_seconds")), preview.median(key("last_page_seconds")),
                preview.peakMb());
    const bench::RepeatedRun find = runCase(self, QStringLiteral("find"), previewRows, QStringLiteral("-"));
    const double readSeconds = find.median(key("read_seconds"));
    std::printf("\nfind in %lld rows (%d pages): reading the page file once %.3f s", previewRows,
                int(find.median(key("pages"))), readSeconds);
    for (const char *c : {"common", "agent", "figure"}) {
        const QString k = QString::fromLatin1(c);
        std::printf("; %s: first hit %.3f s, all %d hits %.3f s (%.2fx the read)", c,
                    find.median(k + QStringLiteral("_first_seconds")),
                    int(find.median(k + QStringLiteral("_hits"))),
                    find.median(k + QStringLiteral("_full_seconds")),
                    find.median(k + QStringLiteral("_full_seconds")) / readSeconds);
    }
    std::printf("\n");

    std::vector<std::pair<qint64, bench::RepeatedRun>> marks;
    for (qint64 rows : sizes) {
        if (rows != previewRows && rows != sizes.back())
            continue;
        const QString file = dir + QStringLiteral("/bookmarks-%1.pdf").arg(rows);
        marks.emplace_back(rows, runCase(self, QStringLiteral("bookmarks"), rows, file));
        QFile::remove(file);
        const bench::RepeatedRun &b = marks.back().second;
        std::printf("bookmarks of %lld rows (%d nodes): PDF %.2f s, bookmarks %.3f s (%.2f%% more), %.1f MB "
                    "added; peak %.1f MB before, %.1f MB after\n",
                    rows, int(b.median(key("nodes"))), b.median(key("pdf_seconds")),
                    b.median(key("bookmark_seconds")),
                    100 * b.median(key("bookmark_seconds")) / b.median(key("pdf_seconds")),
                    b.median(key("bytes_added")) / 1048576, b.median(key("peak_before_kb")) / 1024,
                    b.median(key("peak_after_kb")) / 1024);
    }

    std::printf("(every figure is the median of %d runs, each in a fresh process; s are wall time, cpu s the "
                "process's user + system time over the same span; speed and cpu: the engine's rate over the "
                "baseline's)\n",
                bench::Runs);

    printEngineSummary();
    for (size_t i = 1; i < results.size(); ++i) {
        const Result &a = results[i - 1], &b = results[i];
        const QString baseline = b.withRaw ? QStringLiteral("%1x time (CPU %2x)")
                                                 .arg(b.rawSeconds / a.rawSeconds, 0, 'f', 1)
                                                 .arg(b.rawCpu / a.rawCpu, 0, 'f', 1)
                                           : QStringLiteral("-");
        std::printf("SUMMARY|Engine growth %lld -> %lld rows (medians of %d)|%.1fx time (CPU %.1fx), %.2fx "
                    "memory (%.0f MB)|%s|-|<=11x time per 10x rows%s\n",
                    a.rows, b.rows, bench::Runs, b.engineSeconds / a.engineSeconds, b.engineCpu / a.engineCpu,
                    b.enginePeakMb / a.enginePeakMb, b.enginePeakMb, qPrintable(baseline),
                    b.rows == 1000000 ? ", <=1.5x memory" : "");
    }
    const Result &largest = results.back();
    std::printf("SUMMARY|Page file, %lld rows|%.0f MB (%.0f bytes a row)|-|-|%s\n", largest.rows,
                largest.temporaryMb, largest.temporaryMb * 1048576 / double(largest.rows),
                largest.rows == 1000000 ? "<=300 MB" : "<=300 bytes a row");
    std::printf(
        "SUMMARY|Preview, %lld rows (medians of %d)|first page %.2f s, last %.2f s, %.0f MB|-|-|first "
        "page <0.5 s, <300 MB\n",
        previewRows, bench::Runs, preview.median(key("first_page_seconds")),
        preview.median(key("last_page_seconds")), preview.peakMb());
    std::printf(
        "SUMMARY|Find, %lld rows, %d pages (medians of %d)|agent half-way: first hit %.2f s, all %.2f s; "
        "a word on every page: first hit %.3f s, all %d hits %.2f s|%.2f s (reading the page file "
        "once)|%.2fx and %.2fx the read|first hit <0.3 s, all <1 s\n",
        previewRows, int(find.median(key("pages"))), bench::Runs, find.median(key("agent_first_seconds")),
        find.median(key("agent_full_seconds")), find.median(key("common_first_seconds")),
        int(find.median(key("common_hits"))), find.median(key("common_full_seconds")), readSeconds,
        find.median(key("agent_full_seconds")) / readSeconds,
        find.median(key("common_full_seconds")) / readSeconds);
    for (const auto &[rows, b] : marks)
        std::printf(
            "SUMMARY|PDF bookmarks, %lld rows, %d nodes (medians of %d)|+%.3f s, peak %.0f MB -> %.0f "
            "MB|%.2f s (the PDF without them)|%.3fx the PDF's time|memory flat\n",
            rows, int(b.median(key("nodes"))), bench::Runs, b.median(key("bookmark_seconds")),
            b.median(key("peak_before_kb")) / 1024, b.median(key("peak_after_kb")) / 1024,
            b.median(key("pdf_seconds")), b.median(key("bookmark_seconds")) / b.median(key("pdf_seconds")));
    return 0;
}
