// SPDX-License-Identifier: MIT
#include "pagesearch.h"

#include "report/pagelist.h"
#include "report/textmetrics.h"

#include <QElapsedTimer>
#include <QPaintDevice>

#include <functional>
#include <optional>

namespace report {

PageSearch::PageSearch(std::shared_ptr<const PageList> pages, TextMatcher matcher)
    : m_pages(std::move(pages)), m_matcher(std::move(matcher)),
      m_text(m_pages ? std::make_unique<PageText>(*m_pages) : nullptr),
      m_blankPattern(m_matcher.pattern().trimmed().isEmpty())
{
}

PageSearch::~PageSearch() = default;

int PageSearch::pageCountToSearch() const
{
    if (!m_pages)
        return 0;
    // The last page of a list being laid out may still change.
    return m_pages->isComplete() ? m_pages->pageCount() : std::max(0, m_pages->pageCount() - 1);
}

bool PageSearch::isFinished() const
{
    return !m_pages || (m_pages->isComplete() && searchedPages() == m_pages->pageCount());
}

void PageSearch::run(int budgetMs)
{
    if (!m_pages || m_matcher.isEmpty())
        return;
    if (m_pageFieldMatchedEarly && m_pages->isComplete()) {
        m_counts.clear();
        m_total = 0;
        m_pageFieldMatchedEarly = false;
    }
    QElapsedTimer clock;
    clock.start();
    const int last = pageCountToSearch();
    const bool complete = m_pages->isComplete();
    while (searchedPages() < last) {
        const int index = searchedPages();
        const Page page = m_pages->page(index);
        m_text->read(page);
        const int count = m_blankPattern ? int(hitsOnRead(index).size()) : m_matcher.count(m_text->text());
        if (count > 0 && !complete && !m_pageFieldMatchedEarly) {
            for (const Hit &hit : hitsOnRead(index)) {
                for (const Piece &piece : hit.pieces)
                    m_pageFieldMatchedEarly =
                        m_pageFieldMatchedEarly || page.items[size_t(piece.item)].pageField;
            }
        }
        m_counts.push_back(count);
        m_total += count;
        if (budgetMs > 0 && clock.elapsed() >= budgetMs)
            break;
    }
}

int PageSearch::hitsOnPage(int page) const
{
    return page >= 0 && page < searchedPages() ? m_counts[size_t(page)] : -1;
}

std::vector<PageSearch::Hit> PageSearch::hitsOn(int page) const
{
    if (!m_pages || page < 0 || page >= m_pages->pageCount() || m_matcher.isEmpty())
        return {};
    return hitsOn(m_pages->page(page), page);
}

std::vector<PageSearch::Hit> PageSearch::hitsOn(const Page &page, int index) const
{
    if (m_matcher.isEmpty() || !m_text)
        return {};
    m_text->read(page);
    return hitsOnRead(index);
}

std::vector<PageSearch::Hit> PageSearch::hitsOnRead(int index) const
{
    std::vector<Hit> hits;
    for (const TextMatcher::Match &match : m_matcher.find(m_text->text())) {
        Hit hit{index, {}};
        m_text->piecesOf(match.start, match.length, hit.pieces);
        if (!hit.pieces.empty())
            hits.push_back(std::move(hit));
    }
    return hits;
}

int PageSearch::ordinal(const Position &position) const
{
    int before = 0;
    for (int page = 0; page < position.page && page < searchedPages(); ++page)
        before += m_counts[size_t(page)];
    return before + position.index;
}

PageSearch::Position PageSearch::firstFrom(int page, bool *wrapped) const
{
    if (wrapped)
        *wrapped = false;
    const int searched = searchedPages();
    for (int p = std::max(0, page); p < searched; ++p) {
        if (m_counts[size_t(p)] > 0)
            return {p, 0};
    }
    for (int p = 0; p < std::min(page, searched); ++p) {
        if (m_counts[size_t(p)] > 0) {
            if (wrapped)
                *wrapped = true;
            return {p, 0};
        }
    }
    return {};
}

PageSearch::Position PageSearch::next(const Position &from, bool *wrapped) const
{
    if (wrapped)
        *wrapped = false;
    if (!from.isValid())
        return firstFrom(0, wrapped);
    if (from.index + 1 < hitsOnPage(from.page))
        return {from.page, from.index + 1};
    const int searched = searchedPages();
    for (int p = from.page + 1; p < searched; ++p) {
        if (m_counts[size_t(p)] > 0)
            return {p, 0};
    }
    for (int p = 0; p <= std::min(from.page, searched - 1); ++p) {
        if (m_counts[size_t(p)] > 0) {
            if (wrapped)
                *wrapped = true;
            return {p, 0};
        }
    }
    return {};
}

PageSearch::Position PageSearch::previous(const Position &from, bool *wrapped) const
{
    if (wrapped)
        *wrapped = false;
    const int searched = searchedPages();
    if (from.isValid() && from.index > 0 && from.page < searched)
        return {from.page, from.index - 1};
    const int start = from.isValid() ? from.page : searched;
    for (int p = std::min(start, searched) - 1; p >= 0; --p) {
        if (m_counts[size_t(p)] > 0)
            return {p, m_counts[size_t(p)] - 1};
    }
    for (int p = searched - 1; p >= std::max(0, start); --p) {
        if (m_counts[size_t(p)] > 0) {
            if (wrapped)
                *wrapped = true;
            return {p, m_counts[size_t(p)] - 1};
        }
    }
    return {};
}

QRectF PageSearch::area(const PageList &pages, const PageItem &item, const TextMatcher::Match &match,
                        const QPaintDevice *device, double pixelsPerMm)
{
    const ItemStyle &style = pages.style(item.style);
    std::function<double(const QString &)> width;
    double height = 0;
    std::optional<QFontMetricsF> drawn;
    if (device && pixelsPerMm > 0) {
        // The font the page painter sets for this scale on this device.
        const double dpi = device->logicalDpiY();
        drawn.emplace(TextMetrics::font(style, style.fontSize * 25.4 * pixelsPerMm / dpi),
                      const_cast<QPaintDevice *>(device));
        width = [&drawn, pixelsPerMm](const QString &text) {
            return drawn->horizontalAdvance(text) / pixelsPerMm;
        };
        height = drawn->height() / pixelsPerMm;
    } else {
        const QFontMetricsF &metrics = TextMetrics::metrics(TextMetrics::font(style, style.fontSize));
        width = [&metrics](const QString &text) { return TextMetrics::width(metrics, text); };
        height = TextMetrics::height(metrics);
    }
    const double full = width(item.text);
    double x = item.x;
    if (style.alignment & Qt::AlignRight)
        x += item.width - full;
    else if (style.alignment & Qt::AlignHCenter)
        x += (item.width - full) / 2;
    const double before = width(item.text.left(match.start));
    return QRectF(x + before, item.y, width(item.text.mid(match.start, match.length)), height);
}

std::vector<QRectF> PageSearch::areas(const PageList &pages, const Page &page, const Hit &hit,
                                      const QPaintDevice *device, double pixelsPerMm)
{
    std::vector<QRectF> out;
    out.reserve(hit.pieces.size());
    for (const Piece &piece : hit.pieces)
        out.push_back(
            area(pages, page.items[size_t(piece.item)], {piece.start, piece.length}, device, pixelsPerMm));
    return out;
}

} // namespace report
