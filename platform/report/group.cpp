// SPDX-License-Identifier: MIT
#include "group.h"

namespace report {

Group::Group(Report &report, QString breakField)
    : m_report(report), m_breakField(std::move(breakField)), m_header(report, BandType::GroupHeader, this),
      m_footer(report, BandType::GroupFooter, this)
{
}

} // namespace report
