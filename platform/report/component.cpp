// SPDX-License-Identifier: MIT
#include "component.h"

#include "report/band.h"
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

void Component::prepare(LayoutContext &context)
{
    m_source = context.pages.addSource(m_band ? m_band->name() : QString(), m_name);
}

} // namespace report
