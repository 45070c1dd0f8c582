// SPDX-License-Identifier: MIT
#pragma once

#include "report/pagetext.h"
#include "report/textmatcher.h"

#include <QRectF>

class QPaintDevice;

#include <memory>
#include <vector>

namespace report {

class PageList;
struct Page;
struct PageItem;

// Finds a text on every page of a page list, those waiting in its temporary file and those
// still being laid out included, without holding more than one page at a time: it reads
// each page once and keeps only how many hits it has. The hits of one page are found again
// when that page is wanted (the one shown), which takes a fraction of a millisecond.
//
// A page is searched as it reads (PageText): line by line, the texts of a line joined, so
// that a name or a figure printed as two items side by side, or a phrase across items, is
// found, and its hit lies in pieces, one in each item.
//
// Searching goes a slice at a time (run()), so that a window stays responsive and shows the
// first hit long before the last page is searched. A list still being laid out is searched
// as far as it is finished; run() again once it has grown picks up the new pages.
class PageSearch
{
public:
    using Piece = PageText::Piece;
    struct Hit
    {
        int page = -1;
        // The characters found, item by item in reading order (one piece for a hit within
        // one text).
        std::vector<Piece> pieces;
    };
    // A hit by its page and its place among that page's hits.
    struct Position
    {
        int page = -1;
        int index = -1;
        bool isValid() const { return page >= 0; }
        friend bool operator==(const Position &, const Position &) = default;
    };

    PageSearch(std::shared_ptr<const PageList> pages, TextMatcher matcher);
    ~PageSearch();

    const std::shared_ptr<const PageList> &pages() const { return m_pages; }
    const TextMatcher &matcher() const { return m_matcher; }

    // Searches the pages not searched yet, for about `budgetMs` milliseconds (0: no limit).
    // Raises core::Error when a page cannot be read back.
    void run(int budgetMs = 0);
    // Every page has been searched and no more will come.
    bool isFinished() const;
    int searchedPages() const { return int(m_counts.size()); }
    // Hits so far.
    int total() const { return m_total; }
    // Hits on a searched page; -1 for a page not searched yet.
    int hitsOnPage(int page) const;
    // The hits of `page` (0-based), in reading order, reading it from the list.
    std::vector<Hit> hitsOn(int page) const;
    // The same for a page already at hand, page `index` of the list.
    std::vector<Hit> hitsOn(const Page &page, int index) const;

    // The hit's number among all hits found so far, from 0.
    int ordinal(const Position &position) const;
    // The first hit on `page` or after it, going on from the first page when there is none
    // after (`wrapped` tells); invalid when no hit has been found.
    Position firstFrom(int page, bool *wrapped = nullptr) const;
    // The hit after (before) `from`, wrapping at the end (start) of the pages searched.
    Position next(const Position &from, bool *wrapped = nullptr) const;
    Position previous(const Position &from, bool *wrapped = nullptr) const;

    // Where on the page the matched characters of a text item are drawn, in millimetres:
    // as laid out, or (with a device) as the page painter draws them on `device` at
    // `pixelsPerMm`, where hinted fonts make text a little wider or narrower.
    static QRectF area(const PageList &pages, const PageItem &item, const TextMatcher::Match &match,
                       const QPaintDevice *device = nullptr, double pixelsPerMm = 0);
    // The same for every piece of a hit on `page`: one area for each item it lies in.
    static std::vector<QRectF> areas(const PageList &pages, const Page &page, const Hit &hit,
                                     const QPaintDevice *device = nullptr, double pixelsPerMm = 0);

private:
    int pageCountToSearch() const;
    // The hits of the page m_text has read, page `index` of the list.
    std::vector<Hit> hitsOnRead(int index) const;

    std::shared_ptr<const PageList> m_pages;
    TextMatcher m_matcher;
    std::unique_ptr<PageText> m_text; // the page read, reused from page to page
    // Spaces alone also match where texts are joined, in no item: such hits are not hits.
    bool m_blankPattern = false;
    std::vector<int> m_counts; // hits on each page searched
    int m_total = 0;
    // Page numbers and counts print "…" until the last page is laid out; a page-number text
    // that matched before may read otherwise afterwards.
    bool m_pageFieldMatchedEarly = false;
};

} // namespace report
