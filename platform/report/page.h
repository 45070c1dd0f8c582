// SPDX-License-Identifier: MIT
#pragma once

#include "report/pageitem.h"

#include <vector>

namespace report {

// The items of one page, in the order they were laid out.
struct Page
{
    std::vector<PageItem> items;
};

} // namespace report
