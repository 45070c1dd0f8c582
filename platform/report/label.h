// SPDX-License-Identifier: MIT
#pragma once

#include "report/textcomponent.h"

namespace report {

// A fixed caption; events may change it before its band prints. Sized to its text unless
// told otherwise.
class Label : public TextComponent
{
public:
    Label();

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

protected:
    QString text(LayoutContext &context) override;

private:
    QString m_caption;
};

} // namespace report
