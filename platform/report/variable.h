// SPDX-License-Identifier: MIT
#pragma once

#include "report/textcomponent.h"

#include <QVariant>

namespace report {

// A value that event handlers set (text, or a number or date printed in the display
// format); it prints what it holds when its band prints.
class Variable : public TextComponent
{
public:
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }

protected:
    QString text(LayoutContext &context) override;

private:
    QVariant m_value;
    QString m_displayFormat;
};

} // namespace report
