// SPDX-License-Identifier: MIT
#pragma once

#include "report/displayformat.h"
#include "report/textcomponent.h"

namespace report {

class Group;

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
    // Runs of equal values (team or agent names) show once: a value equal to the line before
    // is left out, except on the first line of a page and on the first line of each run of
    // repeatedValuesGroup() (and so of every group around it), where it always prints.
    bool suppressRepeatedValues() const { return m_suppressRepeated; }
    void setSuppressRepeatedValues(bool suppress) { m_suppressRepeated = suppress; }
    Group *repeatedValuesGroup() const { return m_repeatedValuesGroup; }
    void setRepeatedValuesGroup(Group *group) { m_repeatedValuesGroup = group; }

    void prepare(LayoutContext &context) override;
    double layout(LayoutContext &context, BandLayout &out, double top) override;
    // Called by the generator when a run of `group` starts.
    void groupStarted(const Group *group);

protected:
    QString text(LayoutContext &context) override;

private:
    QString m_fieldName;
    DisplayFormat m_displayFormat;
    bool m_suppressRepeated = false;
    Group *m_repeatedValuesGroup = nullptr;
    int m_field = -1;
    bool m_printedBefore = false;
    bool m_repeated = false; // the text just made equals the line before's
    QString m_lastText;
};

} // namespace report
