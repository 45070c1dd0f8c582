// SPDX-License-Identifier: MIT
// Finding text on every page of a page list (those in its temporary file too) and the outline
// the generator makes of the groups that name one.
#include "reportfixture.h"

#include "report/pagesearch.h"
#include "report/subreport.h"
#include "report/textmetrics.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using fixture::Fixture;
using fixture::row;
using fixture::Rows;
using report::PageSearch;
using report::TextMatcher;

namespace {

// Four teams of ten agents with four lines each: a dozen A5 pages.
Rows manyRows()
{
    Rows rows;
    for (int team = 1; team <= 4; ++team)
        for (int agent = 0; agent < 10; ++agent)
            for (int line = 0; line < 4; ++line)
                rows << row(team, u"%1 Agente João %1"_s.arg(team * 10 + agent), 4, 1000.5 + line, 10.25);
    return rows;
}

// The outline the VEN111 report names: team, agent, "Resumo", "Total Geral".
void nameOutline(Fixture &f)
{
    f.team->setOutlineField(u"EQUIPE"_s);
    f.agent->setOutlineField(u"AGENTE"_s);
    auto *sub = static_cast<report::Subreport *>(f.report.findComponent(u"subResumo"_s));
    sub->report().band(report::BandType::Title)->setOutlineTitle(u"Resumo"_s);
    sub->report().band(report::BandType::Summary)->setOutlineTitle(u"Total Geral"_s);
}

// Hits counted the plain way: every text of every page.
int naiveCount(const report::PageList &pages, const TextMatcher &matcher)
{
    int n = 0;
    for (int p = 0; p < pages.pageCount(); ++p)
        for (const report::PageItem &item : pages.page(p).items)
            if (item.kind == report::PageItem::Kind::Text)
                n += matcher.count(item.text);
    return n;
}

} // namespace

class tst_PageSearch : public QObject
{
    Q_OBJECT
private slots:
    void countsEveryPage_data();
    void countsEveryPage();
    void walksHitsAndWraps();
    void searchesWhileLaidOut();
    void areaOfRightAlignedFigure();
    void outlineOfGroupsAndBands();
    void outlineFollowsMovedGroups();
};

void tst_PageSearch::countsEveryPage_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("expected");
    // The lines print the agent's name once per agent and page; the page count
    // comes from the pages themselves.
    QTest::newRow("accent-free agent name") << u"joao"_s << false << -1;
    QTest::newRow("a figure as printed") << u"1.000,50"_s << false << 40;
    QTest::newRow("whole word team") << u"norte"_s << true << -1;
    QTest::newRow("nothing") << u"inexistente"_s << false << 0;
}

void tst_PageSearch::countsEveryPage()
{
    QFETCH(QString, pattern);
    QFETCH(bool, wholeWord);
    QFETCH(int, expected);
    Fixture f(manyRows());
    f.report.setPagesInMemory(1); // all but the last page wait in the temporary file
    const auto pages = f.report.generate();
    QVERIFY(pages->pageCount() > 5);
    QVERIFY(pages->storedBytes() > 0);
    const TextMatcher matcher(pattern, {false, wholeWord});
    PageSearch search(pages, matcher);
    search.run(1); // a slice, then the rest
    search.run();
    QVERIFY(search.isFinished());
    QCOMPARE(search.searchedPages(), pages->pageCount());
    const int naive = naiveCount(*pages, matcher);
    QCOMPARE(search.total(), naive);
    if (expected >= 0)
        QCOMPARE(search.total(), expected);
    else
        QVERIFY(naive > 0);
    int sum = 0;
    for (int p = 0; p < pages->pageCount(); ++p) {
        QCOMPARE(int(search.hitsOn(p).size()), search.hitsOnPage(p));
        sum += search.hitsOnPage(p);
    }
    QCOMPARE(sum, naive);
}

void tst_PageSearch::walksHitsAndWraps()
{
    Fixture f(manyRows());
    f.report.setPagesInMemory(2);
    const auto pages = f.report.generate();
    PageSearch search(pages, TextMatcher(u"EQUIPE SUL"_s));
    search.run();
    const int total = search.total();
    QVERIFY(total >= 2);

    bool wrapped = true;
    PageSearch::Position at = search.next({}, &wrapped);
    QVERIFY(!wrapped);
    QCOMPARE(search.ordinal(at), 0);
    QVERIFY(search.hitsOnPage(at.page) > 0);
    for (int k = 1; k < total; ++k) {
        const PageSearch::Position before = at;
        at = search.next(at, &wrapped);
        QVERIFY(!wrapped);
        QCOMPARE(search.ordinal(at), k);
        QVERIFY(at.page >= before.page);
        // Back and forth again.
        QCOMPARE(search.previous(at, &wrapped), before);
        QVERIFY(!wrapped);
    }
    // Past the last hit: the first one, with a note.
    const PageSearch::Position first = search.next(at, &wrapped);
    QVERIFY(wrapped);
    QCOMPARE(search.ordinal(first), 0);
    QCOMPARE(search.previous(first, &wrapped), at);
    QVERIFY(wrapped);
    // From a page after the hits: on from the start.
    QCOMPARE(search.firstFrom(pages->pageCount(), &wrapped), first);
    QVERIFY(wrapped);
}

void tst_PageSearch::searchesWhileLaidOut()
{
    Fixture f(manyRows());
    f.report.setPagesInMemory(1);
    const TextMatcher matcher(u"agente"_s);
    std::unique_ptr<PageSearch> search;
    QList<int> totals;
    const auto pages = f.report.generate([&](const std::shared_ptr<const report::PageList> &growing) {
        if (!search)
            search = std::make_unique<PageSearch>(growing, matcher);
        search->run();
        QVERIFY(!search->isFinished());
        QVERIFY(search->searchedPages() <= growing->pageCount());
        totals << search->total();
    });
    QVERIFY(search);
    QCOMPARE(search->pages(), pages);
    search->run();
    QVERIFY(search->isFinished());
    QCOMPARE(search->total(), naiveCount(*pages, matcher));
    // Hits joined the count page by page.
    QVERIFY(totals.first() < totals.last());
    QVERIFY(totals.last() < search->total() || totals.size() == 1);
    QVERIFY(std::is_sorted(totals.begin(), totals.end()));
}

void tst_PageSearch::areaOfRightAlignedFigure()
{
    Fixture f(manyRows());
    const auto pages = f.report.generate();
    PageSearch search(pages, TextMatcher(u",50"_s));
    search.run();
    const std::vector<PageSearch::Hit> hits = search.hitsOn(0);
    QVERIFY(!hits.empty());
    const report::Page page = pages->page(0);
    const report::PageItem &item = page.items[size_t(hits.front().item)];
    QCOMPARE(item.text, u"1.000,50"_s);
    const QRectF area = PageSearch::area(*pages, item, hits.front().match);
    // Right-aligned in its box: the last three characters end at the box's right edge.
    QVERIFY(qAbs(area.right() - (item.x + item.width)) < 0.05);
    QVERIFY(area.width() > 0.5 && area.width() < item.width / 2);
    QCOMPARE(area.top(), double(item.y));
}

void tst_PageSearch::outlineOfGroupsAndBands()
{
    Fixture f(manyRows());
    nameOutline(f);
    f.report.setPagesInMemory(1);
    const auto pages = f.report.generate();
    const report::Outline &outline = pages->outline();
    // Four teams, ten agents each, then the summary's two.
    QCOMPARE(outline.size(), 4 + 4 * 10 + 2);
    QCOMPARE(outline.title(0), u"Equipe Norte"_s);
    QCOMPARE(outline.node(0).level, 0);
    QCOMPARE(outline.title(1), u"10 Agente João 10"_s);
    QCOMPARE(outline.node(1).parent, 0);
    QCOMPARE(outline.node(1).level, 1);
    QCOMPARE(outline.title(11), u"Equipe Sul"_s);
    QCOMPARE(outline.node(12).parent, 11);
    QCOMPARE(outline.title(12), u"20 Agente João 20"_s);
    QCOMPARE(outline.title(outline.size() - 2), u"Resumo"_s);
    QCOMPARE(outline.node(outline.size() - 2).parent, -1);
    QCOMPARE(outline.title(outline.size() - 1), u"Total Geral"_s);
    QCOMPARE(outline.node(outline.size() - 1).parent, -1);
    // Every node is on the page where its first text prints, at or above it.
    for (int i = 0; i < outline.size(); ++i) {
        const report::Outline::Node &node = outline.node(i);
        QVERIFY(i == 0 || node.page >= outline.node(i - 1).page);
        const QString title = outline.title(i) == u"Total Geral"_s ? u"Total Geral:"_s : outline.title(i);
        bool found = false;
        for (const report::PageItem &item : pages->page(node.page).items)
            found = found || (item.text == title && item.y >= node.y - 0.01f);
        QVERIFY2(found, qPrintable(outline.title(i)));
        QCOMPARE(outline.nodeAtPage(node.page) >= i, true);
    }
    QCOMPARE(outline.nodeAtPage(pages->pageCount() - 1), outline.size() - 1);
}

// An agent kept together moves to the next page with its rows: its node goes with it.
void tst_PageSearch::outlineFollowsMovedGroups()
{
    Rows rows;
    for (int agent = 0; agent < 12; ++agent)
        for (int line = 0; line < 7; ++line)
            rows << row(1, u"Agente %1"_s.arg(agent), 7, 1, 1);
    Fixture f(rows);
    nameOutline(f);
    const auto pages = f.report.generate();
    const report::Outline &outline = pages->outline();
    QCOMPARE(outline.size(), 1 + 12 + 2);
    int movedAgents = 0;
    for (int i = 1; i <= 12; ++i) {
        const report::Outline::Node &node = outline.node(i);
        int firstPage = -1;
        for (int p = 0; p < pages->pageCount() && firstPage < 0; ++p)
            for (const report::PageItem &item : pages->page(p).items)
                if (item.text == outline.title(i))
                    firstPage = p;
        QCOMPARE(node.page, firstPage);
        // Kept together: its node is where the agent's first line is, the top of the body
        // when it moved.
        if (node.page > outline.node(i - 1).page && i > 1)
            ++movedAgents;
    }
    QVERIFY(movedAgents > 0);
}

QTEST_MAIN(tst_PageSearch)
#include "tst_pagesearch.moc"
