// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>

#include <functional>

namespace ui {

// A flat tool-bar button with one click handler that can be read, copied and rebound, so a
// form can wrap the handler a derived form bound (the print form's click guard does). The
// handler gets the button as sender and runs through the dispatcher: a silent abort ends it
// quietly, any other exception reaches the application's exception event.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject *sender)>;

    explicit SpeedButton(QWidget *parent = nullptr);

    const ClickHandler &onClick() const { return m_onClick; }
    void setOnClick(ClickHandler handler) { m_onClick = std::move(handler); }

private:
    ClickHandler m_onClick;
};

} // namespace ui
