// SPDX-License-Identifier: MIT
#include "component.h"

#include "report/band.h"
#include "report/bandlayout.h"
#include "report/layoutcontext.h"
#include "report/pagelist.h"

namespace report {

Component::Component() = default;

Component::~Component() = default;

void Component::setGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void Component::move(double left, double top)
{
    m_left = left;
    m_top = top;
}

double Component::placeItem(BandLayout &out, PageItem::Kind kind, quint32 style, double top, double width,
                            double height) const
{
    PageItem item;
    item.kind = kind;
    item.style = style;
    item.source = m_source;
    item.x = float(m_left);
    item.y = float(top);
    item.width = float(width);
    item.height = float(height);
    out.items.push_back(std::move(item));
    return m_height;
}

void Component::prepare(LayoutContext &context)
{
    m_source = context.pages.addSource(m_band ? m_band->name() : QString(), m_name);
}

} // namespace report
