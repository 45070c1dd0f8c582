// SPDX-License-Identifier: MIT
#include "FocusExit.h"

#include "ui/abort.h"
#include "ui/application.h"
#include "ui/widgets/dateedit.h"

#include <QEvent>
#include <QWidget>

#include <exception>

namespace {

// Where takeFocusAway() collects the failure of the exit handler it triggers; null when no
// one waits. User-interface thread only.
std::exception_ptr *pendingFailure = nullptr;

class ExitFilter : public QObject
{
public:
    ExitFilter(QWidget *control, std::function<void()> handler)
        : QObject(control), m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            TFocusExit::run(watched, m_handler);
        return false;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

void TFocusExit::run(QObject *sender, const std::function<void()> &handler) noexcept
{
    if (!pendingFailure) {
        ui::dispatch(sender, handler);
        return;
    }
    try {
        handler();
    } catch (...) {
        if (!*pendingFailure)
            *pendingFailure = std::current_exception();
    }
}

void TFocusExit::bind(QWidget *control, std::function<void()> handler)
{
    new ExitFilter(control, std::move(handler));
}

void TFocusExit::takeFocusAway(QWidget *form)
{
    QWidget *focused = form->focusWidget();
    if (!focused || !focused->hasFocus())
        return;
    std::exception_ptr failure;
    std::exception_ptr *outer = pendingFailure;
    pendingFailure = &failure;
    focused->clearFocus();
    pendingFailure = outer;
    if (failure)
        std::rethrow_exception(failure);
    // A date field that refused what was typed keeps the focus, and the action does not run
    // on the older date it still holds; the beep was the field's.
    if (auto *date = qobject_cast<ui::DateEdit *>(focused); date && date->hasRefusedText()) {
        date->setFocus(Qt::OtherFocusReason);
        throw ui::Abort();
    }
}
