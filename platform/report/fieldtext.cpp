// SPDX-License-Identifier: MIT
#include "fieldtext.h"

#include "report/bandlayout.h"
#include "report/displayformat.h"
#include "report/layoutcontext.h"
#include "report/pipeline.h"

namespace report {

void FieldText::prepare(LayoutContext &context)
{
    TextComponent::prepare(context);
    m_field = context.pipeline ? context.pipeline->fieldIndex(m_fieldName) : -1;
    m_printedBefore = false;
    m_repeated = false;
    m_lastText.clear();
}

void FieldText::groupStarted(const Group *group)
{
    if (group == m_repeatedValuesGroup)
        m_printedBefore = false;
}

// A repeat is laid out whole and marked: whether it shows depends on the page it ends up on,
// which keep-together may still change.
double FieldText::layout(LayoutContext &context, BandLayout &out, double top)
{
    const size_t before = out.items.size();
    const double height = TextComponent::layout(context, out, top);
    if (m_repeated && out.items.size() > before)
        out.items.back().repeat = true;
    return height;
}

QString FieldText::text(LayoutContext &context)
{
    m_repeated = false;
    if (m_field < 0 || !context.pipeline || context.pipeline->eof())
        return QString();
    const Pipeline &pipeline = *context.pipeline;
    const QString text =
        m_displayFormat.isEmpty() ? pipeline.text(m_field) : m_displayFormat.apply(pipeline.value(m_field));
    if (!m_suppressRepeated)
        return text;
    m_repeated = m_printedBefore && text == m_lastText;
    m_printedBefore = true;
    m_lastText = text;
    return text;
}

} // namespace report
