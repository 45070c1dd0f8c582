// SPDX-License-Identifier: MIT
#pragma once

#include "report/displayformat.h"
#include "report/textcomponent.h"

namespace report {

// A field of the current row of its report's pipeline, in a display format. A field the
// pipeline does not have prints nothing.
class FieldText : public TextComponent
{
public:
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name) { m_fieldName = name; }
    // A platform float format ("#,0.00;-#,0.00") or date format; empty prints the value as
    // the pipeline delivers it.
    QString displayFormat() const { return m_displayFormat.format(); }
    void setDisplayFormat(const QString &format) { m_displayFormat = DisplayFormat(format); }
    // Prints the text only when it differs from what this component printed on the line
    // before (runs of equal team or agent names show once).
    bool suppressRepeatedValues() const { return m_suppressRepeated; }
    void setSuppressRepeatedValues(bool suppress) { m_suppressRepeated = suppress; }

    void prepare(LayoutContext &context) override;

protected:
    QString text(LayoutContext &context) override;

private:
    QString m_fieldName;
    DisplayFormat m_displayFormat;
    bool m_suppressRepeated = false;
    int m_field = -1;
    bool m_printedBefore = false;
    QString m_lastText;
};

} // namespace report
