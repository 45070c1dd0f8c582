// SPDX-License-Identifier: MIT
#include "generator.h"

#include "report/band.h"
#include "report/fieldtext.h"
#include "report/group.h"
#include "report/layoutcontext.h"
#include "report/pagelist.h"
#include "report/pipeline.h"
#include "report/report.h"
#include "report/subreport.h"
#include "report/sumcalc.h"
#include "report/systemfield.h"

#include "core/error.h"
#include "core/progress.h"

#include <QSet>

#include <limits>
#include <utility>

namespace report {

namespace {

constexpr double Unbounded = std::numeric_limits<double>::max();

// begin() and end() around a pipeline's walk, end() also when the walk fails.
class PipelineRun
{
public:
    explicit PipelineRun(Pipeline *pipeline) : m_pipeline(pipeline)
    {
        if (m_pipeline)
            m_pipeline->begin();
    }
    ~PipelineRun()
    {
        if (!m_pipeline)
            return;
        try {
            m_pipeline->end();
        } catch (...) {
            // The failure that ends the run matters more than restoring a row.
        }
    }
    PipelineRun(const PipelineRun &) = delete;
    PipelineRun &operator=(const PipelineRun &) = delete;

private:
    Pipeline *m_pipeline;
};

std::vector<SumCalc *> sumsOf(const Report &report)
{
    std::vector<SumCalc *> sums;
    for (Band *band : report.allBands()) {
        for (const auto &c : band->components()) {
            if (auto *sum = dynamic_cast<SumCalc *>(c.get()))
                sums.push_back(sum);
        }
    }
    return sums;
}

std::vector<FieldText *> repeatersOf(const Report &report)
{
    std::vector<FieldText *> fields;
    for (Band *band : report.allBands()) {
        for (const auto &c : band->components()) {
            if (auto *field = dynamic_cast<FieldText *>(c.get()); field && field->suppressRepeatedValues())
                fields.push_back(field);
        }
    }
    return fields;
}

} // namespace

Generator::Generator(Report &report, PagesReceiver progress)
    : m_report(report), m_progress(std::move(progress)), m_pages(std::make_shared<PageList>()),
      m_flow(*m_pages)
{
}

Generator::~Generator() = default;

std::shared_ptr<const PageList> Generator::run()
{
    m_pages->setup = m_report.pageSetup();
    m_pages->documentName = m_report.documentName();
    m_pages->info = m_report.documentInfo();
    if (m_pages->info.title.isEmpty())
        m_pages->info.title = m_report.documentName();
    m_pages->allowPrintToFile = m_report.allowPrintToFile();
    m_pages->setPagesInMemory(m_report.pagesInMemory());
    m_moment = m_report.dateTime().isValid() ? m_report.dateTime() : QDateTime::currentDateTime();

    const PageSetup &setup = m_report.pageSetup();
    const Band *footer = m_report.band(BandType::Footer);
    m_bodyBottom = setup.pageHeight() - setup.margins().bottom() - (footer ? footer->height() : 0);

    m_report.runBeforePrint();
    const PipelineRun run(m_report.pipeline());
    prepare(m_report);
    startPage();
    body(m_report);
    placeOutlineNodes(m_flow.mark());
    finishPage();
    m_pages->setComplete();
    return m_pages;
}

void Generator::prepare(Report &report)
{
    LayoutContext context{*m_pages, report.pipeline(), m_moment};
    for (Band *band : report.allBands()) {
        for (const auto &c : band->components())
            c->prepare(context);
    }
}

void Generator::body(Report &report)
{
    const std::vector<SumCalc *> outerSums = std::exchange(m_sums, sumsOf(report));
    const std::vector<FieldText *> outerRepeaters = std::exchange(m_repeaters, repeatersOf(report));
    m_walks.push_back({report.preventOrphans()});
    if (Band *title = report.band(BandType::Title))
        printBand(*title, Kind::Title);
    if (report.pipeline()) {
        walkRows(report);
    } else if (Band *detail = report.band(BandType::Detail)) {
        printBand(*detail, Kind::Detail);
    }
    if (Band *summary = report.band(BandType::Summary))
        printBand(*summary, Kind::Summary);
    m_sums = outerSums;
    m_repeaters = outerRepeaters;
    m_walks.pop_back();
}

void Generator::walkRows(Report &report)
{
    Pipeline &pipeline = *report.pipeline();
    const auto &groups = report.groups();
    const int groupCount = int(groups.size());
    std::vector<int> keys;
    for (const auto &g : groups)
        keys.push_back(pipeline.fieldIndex(g->breakField()));
    Band *detail = report.band(BandType::Detail);
    const size_t outerOpen = m_open.size();

    int startLevel = 0; // the outermost group that starts with the current row
    for (pipeline.first(); !pipeline.eof(); pipeline.next()) {
        for (int level = startLevel; level < groupCount; ++level) {
            Group *group = groups[size_t(level)].get();
            for (SumCalc *sum : m_sums) {
                if (sum->resetGroup() == group)
                    sum->reset();
            }
            for (FieldText *field : m_repeaters)
                field->groupStarted(group);
            int node = outlineParent();
            if (group->hasOutline()) {
                if (const QString title = group->outlineTitle(pipeline); !title.trimmed().isEmpty()) {
                    addOutlineNode(title);
                    node = m_pages->outline().size() - 1;
                }
            }
            m_open.push_back({group, m_flow.mark(), 0, node});
            printBand(group->header(), Kind::GroupHeader);
        }
        for (SumCalc *sum : m_sums)
            sum->accumulate(pipeline);
        if (detail)
            printBand(*detail, Kind::Detail);
        for (size_t i = outerOpen; i < m_open.size(); ++i)
            ++m_open[i].details;

        // The outermost group whose value changes with the next row ends here, and every
        // group inside it; after the last row they all do.
        int endLevel = groupCount;
        if (!pipeline.hasNext()) {
            endLevel = 0;
        } else {
            for (int level = 0; level < groupCount; ++level) {
                const int key = keys[size_t(level)];
                if (key >= 0 && pipeline.nextValue(key) != pipeline.value(key)) {
                    endLevel = level;
                    break;
                }
            }
        }
        for (int level = groupCount - 1; level >= endLevel; --level) {
            printBand(groups[size_t(level)]->footer(), Kind::GroupFooter);
            m_open.pop_back();
        }
        startLevel = endLevel;
    }
}

void Generator::child(Report &report)
{
    report.runBeforePrint();
    const PipelineRun run(report.pipeline());
    prepare(report);
    body(report);
}

void Generator::printBand(Band &band, Kind kind)
{
    band.runBeforePrint();
    if (!band.isVisible())
        return;
    if (!band.outlineTitle().isEmpty())
        addOutlineNode(band.outlineTitle());
    LayoutContext context{*m_pages, band.report().pipeline(), m_moment, band.stretches()};
    Group *group = band.group();
    double from = 0;
    // Each part gets a link of its own, made as it is placed, so that links come in the order
    // of the pages (PageList keeps in memory only those of the pages in memory).
    for (Subreport *subreport : band.visibleSubreports()) {
        BandLayout part = BandLayout::build(band, context, from, subreport->top(), subreport->top() - from);
        place(std::move(part), kind, group, linkFor(band, kind));
        child(subreport->report());
        from = subreport->top() + subreport->height();
    }
    BandLayout last = BandLayout::build(band, context, from, Unbounded, std::max(0.0, band.height() - from));
    place(std::move(last), kind, group, linkFor(band, kind));
}

// What the band's items print for: the break values of the groups open now (a footer prints
// while its own group is still open, with its last row current), then the band's own link
// fields. A report's title prints for nothing in particular.
quint32 Generator::linkFor(Band &band, Kind kind)
{
    if (kind == Kind::Title)
        return 0;
    PageLink link;
    link.band = band.name();
    for (const OpenGroup &open : m_open) {
        const Pipeline *pipeline = open.group->report().pipeline();
        const int field = pipeline ? pipeline->fieldIndex(open.group->breakField()) : -1;
        link.fields.append(open.group->breakField());
        link.values.append(field >= 0 ? pipeline->value(field) : QVariant());
    }
    const Pipeline *pipeline = band.report().pipeline();
    for (const QString &name : band.linkFields()) {
        const int field = pipeline ? pipeline->fieldIndex(name) : -1;
        link.fields.append(name);
        link.values.append(field >= 0 ? pipeline->value(field) : QVariant());
    }
    return m_pages->addLink(std::move(link));
}

void Generator::place(BandLayout &&layout, Kind kind, Group *group, quint32 link)
{
    if (link != 0) {
        for (PageItem &item : layout.items)
            item.link = link;
    }
    if (!m_flow.fits(layout.height)) {
        if (const PageFlow::Mark *mark = markToMove(kind, group))
            moveTail(*mark);
        if (!m_flow.fits(layout.height) && !m_flow.atBodyTop())
            newPage();
    }
    // A band that shows nothing (an empty group header) does not say where a node starts.
    if (layout.height > 0 || !layout.items.empty())
        placeOutlineNodes(m_flow.mark());
    // Taller than a whole page: it goes on over as many pages as it needs.
    while (!m_flow.fits(layout.height)) {
        BandLayout rest = layout.splitAt(m_flow.remaining());
        m_flow.place(std::move(layout));
        newPage();
        layout = std::move(rest);
    }
    const PageFlow::Mark before = m_flow.mark();
    m_flow.place(std::move(layout));
    Walk &walk = m_walks.back();
    if (kind == Kind::Detail) {
        m_lastDetail = before;
        ++walk.details;
    } else if (kind == Kind::Title && !walk.titled) {
        walk.title = before;
        walk.titled = true;
    }
}

PageFlow::Mark *Generator::markToMove(Kind kind, Group *group)
{
    // The outermost group that wants to stay on one page and can still move.
    for (OpenGroup &open : m_open) {
        if (open.group->keepTogether() && m_flow.canMove(open.mark))
            return &open.mark;
    }
    // A header with no row after it goes along with its first row.
    if (kind == Kind::Detail) {
        for (OpenGroup &open : m_open) {
            if (open.group->preventOrphans() && open.details == 0 && m_flow.canMove(open.mark))
                return &open.mark;
        }
    }
    // A footer takes the last row (and the footers after it) along.
    if (kind == Kind::GroupFooter && group && group->preventOrphans() && m_flow.canMove(m_lastDetail))
        return &m_lastDetail;
    // A report's title goes along with its first row, and its summary takes the last row
    // along (and the title with it when that row is the first).
    Walk &walk = m_walks.back();
    if (walk.preventOrphans) {
        const bool titleAlong = walk.titled && m_flow.canMove(walk.title);
        if (kind == Kind::Detail && walk.details == 0 && titleAlong)
            return &walk.title;
        if (kind == Kind::Summary && walk.details == 1 && titleAlong)
            return &walk.title;
        if (kind == Kind::Summary && walk.details > 0 && m_flow.canMove(m_lastDetail))
            return &m_lastDetail;
    }
    return nullptr;
}

void Generator::moveTail(const PageFlow::Mark &mark)
{
    PageFlow::Tail tail = m_flow.takeTail(mark);
    newPage();
    const PageFlow::Move move = m_flow.pasteTail(std::move(tail));
    for (OpenGroup &open : m_open)
        PageFlow::relocate(open.mark, move);
    for (Walk &walk : m_walks)
        PageFlow::relocate(walk.title, move);
    PageFlow::relocate(m_lastDetail, move);
    for (PlacedNode &placed : m_placedNodes) {
        PageFlow::relocate(placed.mark, move);
        m_pages->outline().move(placed.node, placed.mark.page, float(placed.mark.y));
    }
}

// The node of the innermost group printing that has one.
int Generator::outlineParent() const
{
    return m_open.empty() ? -1 : m_open.back().outline;
}

void Generator::addOutlineNode(const QString &title)
{
    const PageFlow::Mark at = m_flow.mark();
    m_pendingNodes.push_back(m_pages->outline().add(title, outlineParent(), at.page, float(at.y)));
}

// The nodes waiting start where the band about to be placed goes, after any page break.
void Generator::placeOutlineNodes(const PageFlow::Mark &at)
{
    std::erase_if(m_placedNodes, [&at](const PlacedNode &placed) { return placed.mark.page != at.page; });
    for (const int node : m_pendingNodes) {
        m_pages->outline().move(node, at.page, float(at.y));
        m_placedNodes.push_back({node, at});
    }
    m_pendingNodes.clear();
}

void Generator::startPage()
{
    const PageSetup &setup = m_report.pageSetup();
    m_flow.startPage(setup.margins().top(), m_bodyBottom, setup.margins().left());
    // The page now begun, to whoever shows the work; a cancel stops the layout here.
    core::reportProgress(core::Progress::Stage::Layout, m_pages->pageCount());
    if (Band *header = m_report.band(BandType::Header)) {
        header->runBeforePrint();
        if (header->isVisible()) {
            LayoutContext context{*m_pages, m_report.pipeline(), m_moment, header->stretches()};
            m_flow.place(BandLayout::build(*header, context, 0, Unbounded, header->height()));
        }
    }
    m_flow.startBody();
    // Otherwise no band would ever fit and every page would start another.
    if (m_flow.remaining() <= 0.1)
        throw core::Error(
            QStringLiteral("The page header and footer of report '%1' leave no room for the other bands")
                .arg(m_report.documentName()));
}

void Generator::finishPage()
{
    settleRepeats();
    Band *footer = m_report.band(BandType::Footer);
    if (!footer)
        return;
    footer->runBeforePrint();
    if (!footer->isVisible())
        return;
    LayoutContext context{*m_pages, m_report.pipeline(), m_moment, false};
    m_flow.placeAt(BandLayout::build(*footer, context, 0, Unbounded, footer->height()), m_bodyBottom);
}

void Generator::newPage()
{
    finishPage();
    closePage();
    startPage();
}

// The page is done: a repeated value shows where it is the first of its component on the page
// (a page that continues a group names it again), and nowhere else.
void Generator::settleRepeats()
{
    std::vector<PageItem> &items = m_pages->lastPage().items;
    QSet<quint32> printed;
    std::erase_if(items, [&printed](PageItem &item) {
        if (item.kind != PageItem::Kind::Text)
            return false;
        const bool shown = !item.repeat || !printed.contains(item.source);
        item.repeat = false;
        printed.insert(item.source);
        return !shown;
    });
}

void Generator::closePage()
{
    if (m_progress)
        m_progress(m_pages);
}

} // namespace report
