// SPDX-License-Identifier: MIT
#include "page.h"

#include <algorithm>

namespace report {

const PageLink *Page::linkOf(const PageItem &item) const
{
    if (item.link == 0)
        return nullptr;
    const auto at = std::lower_bound(links.begin(), links.end(), item.link,
                                     [](const PageLink &link, quint32 id) { return link.id < id; });
    return at != links.end() && at->id == item.link ? &*at : nullptr;
}

} // namespace report
