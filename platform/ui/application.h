// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

namespace ui {

// The module's application object. The host owns the QApplication; this object belongs to
// the module and owns what the module makes: its data modules (as QObject children) and its
// forms (remembered here, destroyed with it), the exception event, and the dispatcher through
// which every form handler runs so that no exception ever reaches Qt's event loop.
// There is at most one at a time; instance() finds it.
class VEN111_UI_EXPORT Application : public QObject
{
    Q_OBJECT
public:
    using ExceptionEvent = std::function<void(QObject *sender, const std::exception &error)>;

    explicit Application(QObject *parent = nullptr);
    // Destroys the forms it still owns, last created first, then its children.
    ~Application() override;

    static Application *instance();

    // Takes ownership: a widget is destroyed with this object unless deleted before; any
    // other object becomes a child.
    void own(QObject *object);

    // The form factory: creates a Form without a parent, owns it and stores it in `global`
    // (a plain pointer or a QPointer) before returning it.
    template <class Form, class Global> Form *createForm(Global &global)
    {
        auto *form = new Form();
        own(form);
        global = form;
        return form;
    }

    // The application's own hidden window, made on first use; dialogs raised while no form
    // of the module is active take it as their parent.
    QWidget *handleWindow();
    bool hasHandleWindow() const { return !m_handleWindow.isNull(); }

    // Where exceptions go. Without an event, an error message box shows the text.
    void setOnException(ExceptionEvent event);
    bool hasOnException() const { return static_cast<bool>(m_onException); }

    // Runs `handler` on behalf of `sender`: the silent abort ends it quietly, any other
    // exception goes to handleException(). Never throws.
    void run(QObject *sender, const std::function<void()> &handler) noexcept;

    // Hands an exception to the exception event, or shows it when there is none. An
    // exception raised by the event itself is shown as a plain error. Never throws.
    void handleException(QObject *sender, const std::exception &error) noexcept;

    // The plain error message box, as before any event is installed.
    static void showException(const std::exception &error) noexcept;

    // Lets Qt process the events that are waiting.
    static void processMessages();

private:
    ExceptionEvent m_onException;
    QList<QPointer<QWidget>> m_forms;
    QPointer<QWidget> m_handleWindow;
};

// Runs before the outermost handler of each user action (a click, a key, a field left), in the
// dispatcher: what it raises ends the action as the handler's own exception would, and the
// silent abort ends it quietly. Handlers that run within another one's (a modal window's) are
// part of that action. One hook for the process (the host checks its database session there);
// an empty one removes it.
VEN111_UI_EXPORT void setBeforeAction(std::function<void()> hook);

// The dispatcher for code that may run without an application object (widgets in tests):
// the current one's run(), or the same rules with the plain error message box.
VEN111_UI_EXPORT void dispatch(QObject *sender, const std::function<void()> &handler) noexcept;

// Connects `signal` of `sender` to `handler` (a callable taking no arguments) so that it runs
// through the dispatcher. The connection lives as long as `sender` and `context`.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection bindHandler(Sender *sender, Signal signal, QObject *context, Handler handler)
{
    return QObject::connect(sender, signal, context, [sender, handler]() { dispatch(sender, handler); });
}

// The text of an exception as people read it: the message of platform errors, what() of the
// others (UTF-8).
VEN111_UI_EXPORT QString exceptionMessage(const std::exception &error);

} // namespace ui
