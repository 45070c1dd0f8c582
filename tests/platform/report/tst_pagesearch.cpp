// SPDX-License-Identifier: MIT
// Finding text on every page of a page list (those in its temporary file too) and the outline
// the generator makes of the groups that name one.
#include "reportfixture.h"

#include "report/pagesearch.h"
#include "report/pagetext.h"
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

// A page drawn by hand: one line of a name in three texts laid out out of order (with a
// word space between them), a figure in two texts set edge to edge in a smaller font a little
// lower, and a second line under it.
struct SplitPage
{
    std::shared_ptr<report::PageList> pages = std::make_shared<report::PageList>();
    int maria = -1, da = -1, conceicao = -1, whole = -1, cents = -1, silva = -1, far = -1;

    SplitPage()
    {
        report::ItemStyle name{u"Arial"_s, 8, false, false, quint16(Qt::AlignLeft)};
        report::ItemStyle wholePart{u"Arial"_s, 7, false, false, quint16(Qt::AlignRight)};
        report::ItemStyle centsPart{u"Arial"_s, 7, false, false, quint16(Qt::AlignLeft)};
        const quint32 nameStyle = pages->addStyle(name);
        const quint32 wholeStyle = pages->addStyle(wholePart);
        const quint32 centsStyle = pages->addStyle(centsPart);
        const QFont font = report::TextMetrics::font(name, name.fontSize);
        const double space = report::TextMetrics::width(font, u" "_s);
        report::Page &page = pages->appendPage();
        const auto add = [&](quint32 style, double x, double y, double width, const QString &text) {
            report::PageItem item;
            item.style = style;
            item.x = float(x);
            item.y = float(y);
            item.width = float(width);
            item.height = 4;
            item.text = text;
            page.items.push_back(item);
            return int(page.items.size()) - 1;
        };
        const double mariaWidth = report::TextMetrics::width(font, u"Maria"_s);
        const double daWidth = report::TextMetrics::width(font, u"da"_s);
        const double daAt = 20 + mariaWidth + space;
        conceicao = add(nameStyle, daAt + daWidth + space, 20, 40, u"Conceição"_s);
        silva = add(nameStyle, 20, 24, 40, u"Silva"_s);
        maria = add(nameStyle, 20, 20, mariaWidth, u"Maria"_s);
        // "1.234" ends at 120 mm, right-aligned; ",56" starts there.
        whole = add(wholeStyle, 100, 20.3f, 20, u"1.234"_s);
        cents = add(centsStyle, 120, 20.3f, 10, u",56"_s);
        da = add(nameStyle, daAt, 20, daWidth, u"da"_s);
        far = add(nameStyle, 150, 20, 30, u"Ltda"_s);
        add(nameStyle, 60, 24, 10, u"   "_s); // blank: nothing to read
        pages->setComplete();
    }
};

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
    void pageReadsLineByLine();
    void findsAcrossTexts_data();
    void findsAcrossTexts();
    void findsAcrossTextsOfAReport();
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
    QCOMPARE(int(hits.front().pieces.size()), 1);
    const PageSearch::Piece piece = hits.front().pieces.front();
    const report::PageItem &item = page.items[size_t(piece.item)];
    QCOMPARE(item.text, u"1.000,50"_s);
    const QRectF area = PageSearch::area(*pages, item, {piece.start, piece.length});
    // Right-aligned in its box: the last three characters end at the box's right edge.
    QVERIFY(qAbs(area.right() - (item.x + item.width)) < 0.05);
    QVERIFY(area.width() > 0.5 && area.width() < item.width / 2);
    QCOMPARE(area.top(), double(item.y));
}

void tst_PageSearch::pageReadsLineByLine()
{
    SplitPage split;
    report::PageText text(*split.pages);
    const report::Page page = split.pages->page(0);
    text.read(page);
    // Touching texts joined as they are, texts apart with a space, lines apart.
    QCOMPARE(text.text(), u"Maria da Conceição 1.234,56 Ltda\nSilva\n"_s);
    std::vector<int> order;
    for (const report::PageText::Segment &segment : text.segments()) {
        QCOMPARE(text.text().mid(segment.start, segment.length), page.items[size_t(segment.item)].text);
        order.push_back(segment.item);
    }
    QCOMPARE(order, (std::vector<int>{split.maria, split.da, split.conceicao, split.whole, split.cents,
                                      split.far, split.silva}));
    // Read again, another page in between: the same.
    report::PageList other;
    report::PageText again(other);
    again.read(report::Page());
    QVERIFY(again.text().isEmpty());
    text.read(page);
    QCOMPARE(text.text(), u"Maria da Conceição 1.234,56 Ltda\nSilva\n"_s);
}

void tst_PageSearch::findsAcrossTexts_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("wholeWord");
    // "item:start:length" of each piece of each hit, hits apart with "|".
    QTest::addColumn<QString>("expected");
    QTest::newRow("a name in three texts")
        << u"maria da conceicao"_s << false << u"maria:0:5 da:0:2 conceicao:0:9"_s;
    QTest::newRow("a phrase across two texts, part of each")
        << u"ria da con"_s << false << u"maria:2:3 da:0:2 conceicao:0:3"_s;
    QTest::newRow("a figure in two texts edge to edge") << u"1.234,56"_s << false << u"whole:0:5 cents:0:3"_s;
    QTest::newRow("texts edge to edge have no space between") << u"1.234 ,56"_s << false << QString();
    QTest::newRow("texts apart have one") << u"mariada"_s << false << QString();
    QTest::newRow("one text still found alone") << u"conceição"_s << false << u"conceicao:0:9"_s;
    QTest::newRow("across the gap to a far text") << u",56 ltda"_s << false << u"cents:0:3 far:0:4"_s;
    QTest::newRow("never from one line into the next") << u"ltda silva"_s << false << QString();
    QTest::newRow("whole word: the figure goes on in the next text") << u"1.234,5"_s << true << QString();
    QTest::newRow("whole word: the figure's end in the next text")
        << u"234,56"_s << true << u"whole:2:3 cents:0:3"_s;
    QTest::newRow("whole word across a space") << u"da"_s << true << u"da:0:2"_s;
}

void tst_PageSearch::findsAcrossTexts()
{
    QFETCH(QString, pattern);
    QFETCH(bool, wholeWord);
    QFETCH(QString, expected);
    SplitPage split;
    const QHash<int, QString> names{
        {split.maria, u"maria"_s}, {split.da, u"da"_s},       {split.conceicao, u"conceicao"_s},
        {split.whole, u"whole"_s}, {split.cents, u"cents"_s}, {split.silva, u"silva"_s},
        {split.far, u"far"_s}};
    PageSearch search(split.pages, TextMatcher(pattern, {false, wholeWord}));
    search.run();
    const std::vector<PageSearch::Hit> hits = search.hitsOn(0);
    QStringList found;
    for (const PageSearch::Hit &hit : hits) {
        QStringList pieces;
        for (const PageSearch::Piece &piece : hit.pieces)
            pieces << u"%1:%2:%3"_s.arg(names.value(piece.item)).arg(piece.start).arg(piece.length);
        found << pieces.join(u' ');
    }
    QCOMPARE(found.join(u'|'), expected);
    QCOMPARE(search.total(), int(hits.size()));
    QCOMPARE(search.hitsOnPage(0), int(hits.size()));
    if (hits.empty())
        return;
    // One area for each piece, on the piece's own text: the figure's meet at 120 mm.
    const report::Page page = split.pages->page(0);
    const std::vector<QRectF> areas = PageSearch::areas(*split.pages, page, hits.front());
    QCOMPARE(areas.size(), hits.front().pieces.size());
    for (size_t i = 0; i < areas.size(); ++i) {
        const report::PageItem &item = page.items[size_t(hits.front().pieces[i].item)];
        QCOMPARE(areas[i].top(), double(item.y));
        QVERIFY(areas[i].left() >= item.x - 0.01 && areas[i].right() <= item.x + item.width + 0.01);
        if (i > 0)
            QVERIFY(areas[i].left() >= areas[i - 1].right() - 0.01);
    }
    if (pattern == u"1.234,56"_s) {
        QVERIFY(qAbs(areas[0].right() - 120) < 0.01);
        QVERIFY(qAbs(areas[1].left() - 120) < 0.01);
    }
}

// The page header prints "Empresa:" right-aligned in its box and the company in the next: one
// hit on every page, in two pieces.
void tst_PageSearch::findsAcrossTextsOfAReport()
{
    Fixture f(manyRows());
    f.report.setPagesInMemory(1);
    const auto pages = f.report.generate();
    PageSearch search(pages, TextMatcher(u"empresa: (1) empresa"_s));
    search.run();
    QCOMPARE(search.total(), pages->pageCount());
    for (int p = 0; p < pages->pageCount(); ++p) {
        const std::vector<PageSearch::Hit> hits = search.hitsOn(p);
        QCOMPARE(int(hits.size()), 1);
        QCOMPARE(int(hits.front().pieces.size()), 2);
        const report::Page page = pages->page(p);
        QCOMPARE(page.items[size_t(hits.front().pieces[0].item)].text, u"Empresa:"_s);
        QCOMPARE(page.items[size_t(hits.front().pieces[1].item)].text, u"(1) EMPRESA TESTE"_s);
        QCOMPARE(hits.front().pieces[1].length, 11);
    }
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
