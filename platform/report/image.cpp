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
    return placeItem(out, PageItem::Kind::Image, context.pages.addStyle(style), top, width(), height());
}

} // namespace report
