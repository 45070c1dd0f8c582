// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>

namespace report {

class PageList;
class Pipeline;

// What a component needs while it lays itself out: the page list it adds styles, images and
// sources to, the current row of its report, and the moment the report is dated.
struct LayoutContext
{
    PageList &pages;
    Pipeline *pipeline = nullptr; // of the component's report; none for a report without data
    QDateTime moment;
    bool bandStretches = false; // whether a growing memo may make its band taller
};

} // namespace report
