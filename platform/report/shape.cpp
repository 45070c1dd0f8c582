// SPDX-License-Identifier: MIT
#include "shape.h"

#include "report/bandlayout.h"
#include "report/layoutcontext.h"
#include "report/pagelist.h"

namespace report {

void Shape::prepare(LayoutContext &context)
{
    Component::prepare(context);
    ItemStyle style;
    style.colour = m_borderColour.rgba();
    style.lineWidth = float(m_borderWidth);
    style.filled = m_fill.isValid();
    if (style.filled)
        style.fill = m_fill.rgba();
    m_style = context.pages.addStyle(style);
}

double Shape::layout(LayoutContext &, BandLayout &out, double top)
{
    return placeItem(out, PageItem::Kind::Rect, m_style, top, width(), height());
}

} // namespace report
