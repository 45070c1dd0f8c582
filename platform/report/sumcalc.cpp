// SPDX-License-Identifier: MIT
#include "sumcalc.h"

#include "report/displayformat.h"
#include "report/layoutcontext.h"
#include "report/pipeline.h"

namespace report {

SumCalc::SumCalc()
{
    setAlignment(Qt::AlignRight);
}

void SumCalc::prepare(LayoutContext &context)
{
    TextComponent::prepare(context);
    m_field = context.pipeline ? context.pipeline->fieldIndex(m_fieldName) : -1;
    m_sum.reset();
}

void SumCalc::accumulate(const Pipeline &pipeline)
{
    if (m_field >= 0)
        m_sum.add(pipeline.number(m_field));
}

QString SumCalc::text(LayoutContext &)
{
    return m_displayFormat.apply(m_sum.value());
}

} // namespace report
