// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace report {

class PageList;

// A page list as text, one item to a line (source band and component, kind, box in
// millimetres, style, text), for reference files that show what a report printed.
class PageDump
{
public:
    static QString dump(const PageList &pages);
};

} // namespace report
