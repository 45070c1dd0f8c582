// SPDX-License-Identifier: MIT
#include "image.h"

#include "report/bandlayout.h"
#include "report/layoutcontext.h"
#include "report/pagelist.h"

namespace report {

double Image::layout(LayoutContext &context, BandLayout &out, double top)
{
    if (m_picture.isNull())
        return height();
    ItemStyle style;
    style.image = context.pages.addImage(m_picture);
    style.stretchImage = m_stretch;
    style.centreImage = m_centre;
    PageItem item;
    item.kind = PageItem::Kind::Image;
    item.style = context.pages.addStyle(style);
    item.source = source();
    item.x = float(left());
    item.y = float(top);
    item.width = float(width());
    item.height = float(height());
    out.items.push_back(std::move(item));
    return height();
}

} // namespace report
