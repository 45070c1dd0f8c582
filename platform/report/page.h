// SPDX-License-Identifier: MIT
#pragma once

#include "report/pageitem.h"
#include "report/pagelink.h"

#include <vector>

namespace report {

// The items of one page, in the order they were laid out. A page handed out by PageList
// also carries the links its items refer to, in the order of their ids.
struct Page
{
    std::vector<PageItem> items;
    std::vector<PageLink> links;

    // The link of `item`; nullptr when it has none (or the page does not carry it).
    const PageLink *linkOf(const PageItem &item) const;
};

} // namespace report
