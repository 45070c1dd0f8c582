// SPDX-License-Identifier: MIT
#include "application.h"

#include "core/progress.h"

#include "ui/abort.h"
#include "ui/messagedialog.h"

#include "core/error.h"

#include <QCoreApplication>

namespace ui {

namespace {

Application *g_instance = nullptr;

// What a handler threw that is no std::exception.
const core::Error &unknownException()
{
    static const core::Error error(QStringLiteral("Unknown exception"));
    return error;
}

std::function<void()> &beforeAction()
{
    static std::function<void()> hook;
    return hook;
}

// How many handlers are running, one within the other. User-interface thread only.
int g_handlerDepth = 0;

// Runs `handler` as one handler of an action: the outermost one first runs the hook.
void runHandler(const std::function<void()> &handler)
{
    struct Depth
    {
        Depth() { ++g_handlerDepth; }
        ~Depth() { --g_handlerDepth; }
    } depth;
    if (g_handlerDepth == 1 && beforeAction()) {
        const std::function<void()> hook = beforeAction(); // a copy: the hook may reset it
        hook();
    }
    handler();
}

} // namespace

void setBeforeAction(std::function<void()> hook)
{
    beforeAction() = std::move(hook);
}

Application::Application(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Application"));
    g_instance = this;
}

Application::~Application()
{
    // Forms first: their handlers may still reach the data modules among the children.
    while (!m_forms.isEmpty())
        delete m_forms.takeLast().data();
    delete m_handleWindow.data();
    if (g_instance == this)
        g_instance = nullptr;
}

Application *Application::instance()
{
    return g_instance;
}

void Application::own(QObject *object)
{
    if (!object)
        return;
    if (object->isWidgetType()) {
        // A widget's parent would make it a child control; forms stay top-level windows.
        m_forms.removeAll(nullptr);
        m_forms.append(QPointer<QWidget>(static_cast<QWidget *>(object)));
    } else {
        object->setParent(this);
    }
}

QWidget *Application::handleWindow()
{
    if (!m_handleWindow) {
        m_handleWindow = new QWidget;
        m_handleWindow->setObjectName(QStringLiteral("ApplicationWindow"));
    }
    return m_handleWindow;
}

void Application::setOnException(ExceptionEvent event)
{
    m_onException = std::move(event);
}

void Application::run(QObject *sender, const std::function<void()> &handler) noexcept
{
    try {
        runHandler(handler);
    } catch (const Abort &) {
        // the operation ends here, as intended
    } catch (const core::Cancelled &) {
        // the person stopped it; the window that started it says so
    } catch (const std::exception &error) {
        handleException(sender, error);
    } catch (...) {
        handleException(sender, unknownException());
    }
}

void Application::handleException(QObject *sender, const std::exception &error) noexcept
{
    if (dynamic_cast<const Abort *>(&error) || dynamic_cast<const core::Cancelled *>(&error))
        return;
    try {
        if (m_onException)
            m_onException(sender, error);
        else
            showException(error);
    } catch (const Abort &) {
    } catch (const core::Cancelled &) {
    } catch (const std::exception &inner) {
        showException(inner);
    } catch (...) {
        showException(unknownException());
    }
}

void Application::showException(const std::exception &error) noexcept
{
    try {
        MessageDialog::show(exceptionMessage(error), MessageDialog::Error, MessageDialog::Ok);
    } catch (...) {
        // Nothing is left to tell the user with; the event loop must not see it.
    }
}

void Application::processMessages()
{
    QCoreApplication::processEvents();
}

void dispatch(QObject *sender, const std::function<void()> &handler) noexcept
{
    if (Application *app = Application::instance()) {
        app->run(sender, handler);
        return;
    }
    try {
        runHandler(handler);
    } catch (const Abort &) {
    } catch (const core::Cancelled &) {
    } catch (const std::exception &error) {
        Application::showException(error);
    } catch (...) {
        Application::showException(unknownException());
    }
}

QString exceptionMessage(const std::exception &error)
{
    if (const auto *platform = dynamic_cast<const core::Error *>(&error))
        return platform->message();
    return QString::fromUtf8(error.what());
}

} // namespace ui
