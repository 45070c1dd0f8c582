// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>

#include <functional>

class QObject;

// When a form's creation handler runs. A C++ base constructor cannot call a handler that a
// derived form overrides, so the handler runs once the whole form is built: at the first of
// its first show, or the next turn of the event loop after construction (a posted event).
class TFormCreation
{
public:
    // Posts the creation event to `form`; `handler` runs on the first of run() and that event.
    TFormCreation(QObject *form, std::function<void()> handler);

    // Runs the handler unless it ran already.
    void run();
    bool done() const { return m_done; }

    // Call from the form's event(); true when `event` was the creation event.
    bool handle(QEvent *event);

    static QEvent::Type eventType();

private:
    std::function<void()> m_handler;
    bool m_done = false;
};
