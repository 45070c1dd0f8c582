// SPDX-License-Identifier: MIT
#pragma once

#include "report/pageitem.h"

#include <vector>

namespace report {

class Band;
class Component;
struct LayoutContext;

// A band laid out but not yet placed: its items with x from the left margin and y from the
// band's top, and the height it takes.
class BandLayout
{
public:
    std::vector<PageItem> items;
    double height = 0;

    // Lays out the visible components of `band` whose top lies in [from, to), moved up by
    // `from`, in a box of `height` that memos may stretch. Subreports are left to the
    // generator. Components below a growing memo move down with it; lines and shapes that
    // stretch with the band grow with it.
    static BandLayout build(Band &band, LayoutContext &context, double from, double to, double height);

    // Keeps what lies above `cut` and returns the rest, moved up to start at 0, for a band
    // that does not fit on a page. Text and images are not cut: one that crosses the cut
    // goes whole to the rest, and the rest starts at the first of those. Lines and
    // rectangles that cross are cut in two.
    BandLayout splitAt(double cut);
};

} // namespace report
