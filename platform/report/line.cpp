// SPDX-License-Identifier: MIT
#include "line.h"

#include "report/bandlayout.h"
#include "report/layoutcontext.h"
#include "report/pagelist.h"

namespace report {

void Line::prepare(LayoutContext &context)
{
    Component::prepare(context);
    ItemStyle style;
    style.colour = m_colour.rgba();
    style.lineWidth = float(m_thickness);
    m_style = context.pages.addStyle(style);
}

double Line::layout(LayoutContext &, BandLayout &out, double top)
{
    PageItem item;
    item.kind = PageItem::Kind::Line;
    item.style = m_style;
    item.source = source();
    item.x = float(left());
    item.y = float(top);
    if (m_orientation == Orientation::Horizontal)
        item.width = float(width());
    else
        item.height = float(height());
    out.items.push_back(std::move(item));
    return height();
}

} // namespace report
