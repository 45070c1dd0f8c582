// SPDX-License-Identifier: MIT
#include "fieldtext.h"

#include "report/displayformat.h"
#include "report/layoutcontext.h"
#include "report/pipeline.h"

namespace report {

void FieldText::prepare(LayoutContext &context)
{
    TextComponent::prepare(context);
    m_field = context.pipeline ? context.pipeline->fieldIndex(m_fieldName) : -1;
    m_printedBefore = false;
    m_lastText.clear();
}

QString FieldText::text(LayoutContext &context)
{
    if (m_field < 0 || !context.pipeline || context.pipeline->eof())
        return QString();
    const Pipeline &pipeline = *context.pipeline;
    const QString text =
        m_displayFormat.isEmpty() ? pipeline.text(m_field) : m_displayFormat.apply(pipeline.value(m_field));
    if (!m_suppressRepeated)
        return text;
    const bool repeated = m_printedBefore && text == m_lastText;
    m_printedBefore = true;
    m_lastText = text;
    return repeated ? QString() : text;
}

} // namespace report
