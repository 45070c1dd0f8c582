// SPDX-License-Identifier: MIT
#include "ui/widgets/speedbutton.h"

#include "ui/application.h"

namespace ui {

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus from the fields
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QToolButton::clicked, this, [this] {
        if (!m_onClick)
            return;
        // A copy: the handler may rebind the button while it runs.
        const ClickHandler handler = m_onClick;
        dispatch(this, [this, &handler] { handler(this); });
    });
}

} // namespace ui
