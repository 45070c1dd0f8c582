// SPDX-License-Identifier: MIT
#include "bandlayout.h"

#include "report/band.h"
#include "report/component.h"
#include "report/layoutcontext.h"

#include <algorithm>

namespace report {

namespace {

constexpr double Tolerance = 1e-6;

bool isCuttable(const PageItem &item)
{
    return item.kind == PageItem::Kind::Line || item.kind == PageItem::Kind::Rect;
}

} // namespace

BandLayout BandLayout::build(Band &band, LayoutContext &context, double from, double to, double height)
{
    BandLayout out;
    out.height = height;

    std::vector<Component *> order;
    for (const auto &c : band.components()) {
        if (c->isVisible() && !c->printsInFlow() && c->top() >= from - Tolerance && c->top() < to - Tolerance)
            order.push_back(c.get());
    }
    // Top to bottom, so that a memo has grown before what lies below it is placed.
    std::stable_sort(order.begin(), order.end(),
                     [](const Component *a, const Component *b) { return a->top() < b->top(); });

    struct Growth
    {
        double bottom; // where the growing component ended as designed
        double amount;
    };
    std::vector<Growth> growths;
    std::vector<std::pair<size_t, size_t>> stretching; // item ranges that follow the band's height
    double bandGrowth = 0;

    for (Component *c : order) {
        const double designTop = c->top() - from;
        double shift = 0;
        for (const Growth &g : growths) {
            if (g.bottom <= designTop + Tolerance)
                shift = std::max(shift, g.amount);
        }
        const size_t first = out.items.size();
        const double designHeight = c->designHeight();
        const double used = c->layout(context, out, designTop + shift);
        if (c->growsBand() && context.bandStretches) {
            const double amount = shift + std::max(0.0, used - designHeight);
            if (used > designHeight + Tolerance) {
                growths.push_back({designTop + designHeight, amount});
                bandGrowth = std::max(bandGrowth, amount);
            }
        }
        if (c->stretchesWithBand())
            stretching.emplace_back(first, out.items.size());
    }

    if (context.bandStretches && bandGrowth > 0) {
        out.height += bandGrowth;
        for (const auto &[first, last] : stretching) {
            for (size_t i = first; i < last; ++i) {
                PageItem &item = out.items[i];
                // A horizontal line stays a line; everything with a height grows.
                if (item.height > 0)
                    item.height = float(item.height + bandGrowth);
            }
        }
    }
    return out;
}

BandLayout BandLayout::splitAt(double cut)
{
    // Text and pictures crossing the cut go whole to the rest; the rest starts at the
    // highest of them. One that starts at the very top stays, or nothing would move on.
    double restStart = cut;
    for (const PageItem &item : items) {
        if (!isCuttable(item) && item.y > Tolerance && item.y < cut - Tolerance &&
            item.y + item.height > cut + Tolerance)
            restStart = std::min(restStart, double(item.y));
    }

    BandLayout rest;
    rest.height = std::max(0.0, height - restStart);
    std::vector<PageItem> kept;
    for (PageItem &item : items) {
        const double top = item.y;
        const double bottom = top + item.height;
        if (top >= restStart - Tolerance) {
            item.y = float(top - restStart);
            rest.items.push_back(std::move(item));
        } else if (isCuttable(item) && bottom > restStart + Tolerance) {
            PageItem lower = item;
            lower.y = 0;
            lower.height = float(bottom - restStart);
            rest.items.push_back(std::move(lower));
            item.height = float(restStart - top);
            kept.push_back(std::move(item));
        } else {
            kept.push_back(std::move(item));
        }
    }
    items = std::move(kept);
    height = restStart;
    return rest;
}

} // namespace report
