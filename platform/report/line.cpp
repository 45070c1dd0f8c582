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
    const bool horizontal = m_orientation == Orientation::Horizontal;
    return placeItem(out, PageItem::Kind::Line, m_style, top, horizontal ? width() : 0,
                     horizontal ? 0 : height());
}

} // namespace report
