// SPDX-License-Identifier: MIT
#pragma once

#include "report/bandlayout.h"

#include <vector>

namespace report {

class PageList;

// The page being filled: where the next band goes, how much room is left above the page
// footer, and moving the last bands laid out over to a fresh page (keep-together, orphans)
// without laying them out again.
class PageFlow
{
public:
    // A position in the flow: a page, the number of items it held, the height reached.
    struct Mark
    {
        int page = -1;
        size_t item = 0;
        double y = 0;
    };
    // Items taken off the end of the current page, with the height they filled.
    struct Tail
    {
        Mark from;
        std::vector<PageItem> items;
        double height = 0;
    };
    // Where a tail went: marks inside it move along (relocate()).
    struct Move
    {
        Mark from;
        Mark to;
    };

    explicit PageFlow(PageList &pages);

    // Starts a page with the flow at the top margin; the body, where bands go, starts when
    // the page header is done (startBody) and ends at `bodyBottom`.
    void startPage(double topMargin, double bodyBottom, double leftMargin);
    void startBody() { m_bodyTop = m_y; }

    int pageIndex() const { return m_page; }
    double y() const { return m_y; }
    double remaining() const { return m_bodyBottom - m_y; }
    bool fits(double height) const;
    bool atBodyTop() const;

    // Places a band at the flow's position and moves the flow below it.
    void place(BandLayout &&layout);
    // Places a band at a fixed height of the page (the page footer); the flow stays.
    void placeAt(BandLayout &&layout, double y);

    Mark mark() const;
    // A mark from which moving to a fresh page would gain room: on this page, below the
    // top of its body.
    bool canMove(const Mark &mark) const;
    Tail takeTail(const Mark &mark);
    Move pasteTail(Tail &&tail);
    static void relocate(Mark &mark, const Move &move);

private:
    PageList &m_pages;
    int m_page = -1;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    double m_left = 0;
};

} // namespace report
