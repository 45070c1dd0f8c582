// SPDX-License-Identifier: MIT
#include "group.h"

#include "report/pipeline.h"

namespace report {

Group::Group(Report &report, QString breakField)
    : m_report(report), m_breakField(std::move(breakField)), m_header(report, BandType::GroupHeader, this),
      m_footer(report, BandType::GroupFooter, this)
{
}

QString Group::outlineTitle(const Pipeline &pipeline) const
{
    return m_outlineTitle ? m_outlineTitle(pipeline) : QString();
}

void Group::setOutlineField(const QString &field)
{
    m_outlineTitle = [field](const Pipeline &pipeline) {
        const int index = pipeline.fieldIndex(field);
        return index >= 0 ? pipeline.text(index) : QString();
    };
}

} // namespace report
