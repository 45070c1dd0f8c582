// SPDX-License-Identifier: MIT
#include "pagetext.h"

#include "report/pagelist.h"
#include "report/textmetrics.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double MmPerPoint = 25.4 / 72;
// The least room between two texts that reads as a space, in parts of the font's size: less
// than any font's word space, more than the rounding of two texts set edge to edge.
constexpr double SpaceRoom = 0.1;

bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

PageText::PageText(const PageList &pages) : m_pages(pages) {}

PageText::~PageText() = default;

const PageText::Font &PageText::makeFont(quint32 style)
{
    if (style >= m_fonts.size())
        m_fonts.resize(size_t(style) + 1);
    Font &font = m_fonts[style];
    if (!font.metrics) {
        const ItemStyle &s = m_pages.style(style);
        font.metrics = &TextMetrics::metrics(TextMetrics::font(s, s.fontSize));
        font.height = float(TextMetrics::height(*font.metrics));
        font.room = float(s.fontSize * MmPerPoint * SpaceRoom);
    }
    return font;
}

void PageText::read(const Page &page)
{
    m_text.truncate(0); // keeps its buffer, as clear() would not
    m_segments.clear();
    m_entries.clear();
    for (size_t i = 0; i < page.items.size(); ++i) {
        const PageItem &item = page.items[i];
        if (item.kind != PageItem::Kind::Text || item.text.isEmpty() || isBlank(item.text))
            continue;
        const Font &f = font(item.style);
        // Its box, until it is measured; page numbers are filled in after the layout and are
        // always measured.
        m_entries.push_back(
            {item.y, item.y + f.height, item.x, item.x + item.width, f.room, int(i), item.pageField != 0});
    }
    // Top to bottom; texts at one height in the order they were laid out.
    const auto byTop = [](const Entry &a, const Entry &b) {
        return a.top < b.top || (a.top == b.top && a.item < b.item);
    };
    // Bands are laid out from the top, so texts come nearly in order: each is moved up past
    // the few of its own line laid out before it, and a page in another order is sorted.
    size_t moves = 0;
    for (size_t i = 1; i < m_entries.size() && moves <= 4 * m_entries.size(); ++i) {
        for (size_t j = i; j > 0 && byTop(m_entries[j], m_entries[j - 1]); --j, ++moves)
            std::swap(m_entries[j], m_entries[j - 1]);
    }
    if (moves > 4 * m_entries.size())
        std::sort(m_entries.begin(), m_entries.end(), byTop);

    const auto measure = [&](Entry &e) {
        const PageItem &item = page.items[size_t(e.item)];
        const ItemStyle &style = m_pages.style(item.style);
        const double width = TextMetrics::width(*font(item.style).metrics, item.text);
        double x = item.x;
        if (style.alignment & Qt::AlignRight)
            x += item.width - width;
        else if (style.alignment & Qt::AlignHCenter)
            x += (item.width - width) / 2;
        double left = x, right = x + width;
        if (item.clip) {
            left = std::max(left, double(item.x));
            right = std::min(right, double(item.x + item.width));
        }
        e.left = float(left);
        e.right = float(right);
    };
    const auto append = [&](const Entry &e) {
        const QString &text = page.items[size_t(e.item)].text;
        m_segments.push_back({int(m_text.size()), int(text.size()), e.item});
        m_text += text;
    };

    const size_t n = m_entries.size();
    for (size_t first = 0; first < n;) {
        // The line of the first text left: the texts below it that overlap it enough.
        const float top = m_entries[first].top, bottom = m_entries[first].bottom;
        size_t end = first + 1;
        while (end < n) {
            const Entry &e = m_entries[end];
            const float lower = std::min(bottom - top, e.bottom - e.top);
            if (std::min(bottom, e.bottom) - e.top < lower / 2)
                break;
            ++end;
        }
        if (end - first == 1) {
            append(m_entries[first]);
        } else {
            const auto line = [&] {
                return std::pair(m_entries.begin() + std::ptrdiff_t(first),
                                 m_entries.begin() + std::ptrdiff_t(end));
            };
            const auto byLeft = [](const Entry &a, const Entry &b) {
                return a.left < b.left || (a.left == b.left && a.item < b.item);
            };
            const auto roomBetween = [](const Entry &a, const Entry &b) { return std::max(a.room, b.room); };
            // A text lies within its box (one wider is clipped to it): texts whose boxes are
            // apart are apart, and need no measuring.
            bool boxesApart = true;
            for (size_t i = first; i < end; ++i)
                boxesApart = boxesApart && !m_entries[i].pageField;
            auto [from, to] = line();
            std::sort(from, to, byLeft);
            for (size_t i = first + 1; i < end && boxesApart; ++i)
                boxesApart =
                    m_entries[i].left - m_entries[i - 1].right > roomBetween(m_entries[i - 1], m_entries[i]);
            if (!boxesApart) {
                for (size_t i = first; i < end; ++i)
                    measure(m_entries[i]);
                std::sort(from, to, byLeft);
            }
            for (size_t i = first; i < end; ++i) {
                if (i > first) {
                    const Entry &before = m_entries[i - 1], &e = m_entries[i];
                    const QString &a = page.items[size_t(before.item)].text,
                                  &b = page.items[size_t(e.item)].text;
                    // Apart, or one drawn over the other: two texts.
                    if (std::abs(e.left - before.right) > roomBetween(before, e) && !a.back().isSpace() &&
                        !b.front().isSpace())
                        m_text += u' ';
                }
                append(m_entries[i]);
            }
        }
        m_text += u'\n';
        first = end;
    }
}

void PageText::piecesOf(int start, int length, std::vector<Piece> &pieces) const
{
    pieces.clear();
    const int end = start + length;
    // The last segment that starts at or before `start`, then those after it up to `end`.
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), start,
                               [](int at, const Segment &s) { return at < s.start; });
    if (it != m_segments.begin())
        --it;
    for (; it != m_segments.end() && it->start < end; ++it) {
        const int from = std::max(start, it->start);
        const int to = std::min(end, it->start + it->length);
        if (to > from)
            pieces.push_back({it->item, from - it->start, to - from});
    }
}

std::vector<PageText::Piece> PageText::piecesOf(int start, int length) const
{
    std::vector<Piece> pieces;
    piecesOf(start, length, pieces);
    return pieces;
}

} // namespace report
