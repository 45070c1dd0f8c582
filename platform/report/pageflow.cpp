// SPDX-License-Identifier: MIT
#include "pageflow.h"

#include "report/pagelist.h"

#include <iterator>

namespace report {

namespace {

// A thousandth of a millimetre: sums of band heights must not break a page by rounding.
constexpr double Tolerance = 1e-3;

} // namespace

PageFlow::PageFlow(PageList &pages) : m_pages(pages) {}

void PageFlow::startPage(double topMargin, double bodyBottom, double leftMargin)
{
    m_pages.appendPage();
    m_page = m_pages.pageCount() - 1;
    m_y = topMargin;
    m_bodyTop = topMargin;
    m_bodyBottom = bodyBottom;
    m_left = leftMargin;
}

bool PageFlow::fits(double height) const
{
    return m_y + height <= m_bodyBottom + Tolerance;
}

bool PageFlow::atBodyTop() const
{
    return m_y <= m_bodyTop + Tolerance;
}

void PageFlow::place(BandLayout &&layout)
{
    const double height = layout.height;
    placeAt(std::move(layout), m_y);
    m_y += height;
}

void PageFlow::placeAt(BandLayout &&layout, double y)
{
    std::vector<PageItem> &items = m_pages.lastPage().items;
    for (PageItem &item : layout.items) {
        item.x = float(item.x + m_left);
        item.y = float(item.y + y);
        items.push_back(std::move(item));
    }
    layout.items.clear();
}

PageFlow::Mark PageFlow::mark() const
{
    return {m_page, m_page >= 0 ? m_pages.lastPage().items.size() : 0, m_y};
}

bool PageFlow::canMove(const Mark &mark) const
{
    return mark.page == m_page && mark.y > m_bodyTop + Tolerance;
}

PageFlow::Tail PageFlow::takeTail(const Mark &mark)
{
    Tail tail;
    tail.from = mark;
    tail.height = m_y - mark.y;
    std::vector<PageItem> &items = m_pages.lastPage().items;
    const auto first = items.begin() + std::ptrdiff_t(mark.item);
    tail.items.assign(std::make_move_iterator(first), std::make_move_iterator(items.end()));
    items.erase(first, items.end());
    m_y = mark.y;
    return tail;
}

PageFlow::Move PageFlow::pasteTail(Tail &&tail)
{
    const Move move{tail.from, mark()};
    const double dy = m_y - tail.from.y;
    std::vector<PageItem> &items = m_pages.lastPage().items;
    for (PageItem &item : tail.items) {
        item.y = float(item.y + dy);
        items.push_back(std::move(item));
    }
    m_y += tail.height;
    return move;
}

void PageFlow::relocate(Mark &mark, const Move &move)
{
    if (mark.page != move.from.page || mark.item < move.from.item)
        return;
    mark.page = move.to.page;
    mark.item = mark.item - move.from.item + move.to.item;
    mark.y = mark.y - move.from.y + move.to.y;
}

} // namespace report
