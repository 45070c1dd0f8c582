// SPDX-License-Identifier: MIT
#include "variable.h"

#include "report/displayformat.h"

namespace report {

QString Variable::text(LayoutContext &)
{
    return DisplayFormat::apply(m_displayFormat, m_value);
}

} // namespace report
