// SPDX-License-Identifier: MIT
#include "label.h"

namespace report {

Label::Label()
{
    setAutoSize(true);
}

QString Label::text(LayoutContext &)
{
    return m_caption;
}

} // namespace report
