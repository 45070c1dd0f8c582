// SPDX-License-Identifier: MIT
#pragma once

#include "report/displayformat.h"
#include "report/textcomponent.h"

#include "core/sum.h"

namespace report {

class Group;

// The sum of a field over the rows of its report's pipeline, printed in a display format.
// Every row walked counts, whether or not its detail band prints. The sum starts again
// when its reset group starts a new value, or only at the start of its report's run when
// there is none. Amounts add up compensated, so long columns do not drift.
class SumCalc : public TextComponent
{
public:
    SumCalc();

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name) { m_fieldName = name; }
    QString displayFormat() const { return m_displayFormat.format(); }
    void setDisplayFormat(const QString &format) { m_displayFormat = DisplayFormat(format); }
    Group *resetGroup() const { return m_resetGroup; }
    void setResetGroup(Group *group) { m_resetGroup = group; }

    // The sum so far; event handlers read it (an overall rate from two totals).
    double value() const { return m_sum.value(); }

    void prepare(LayoutContext &context) override;
    // Called by the generator: a row walked, a group started.
    void accumulate(const class Pipeline &pipeline);
    void reset() { m_sum.reset(); }

protected:
    QString text(LayoutContext &context) override;

private:
    QString m_fieldName;
    DisplayFormat m_displayFormat;
    Group *m_resetGroup = nullptr;
    int m_field = -1;
    core::Sum m_sum;
};

} // namespace report
