// SPDX-License-Identifier: MIT
#include "FormCreation.h"

#include "ui/application.h"

#include <QCoreApplication>

TFormCreation::TFormCreation(QObject *form, std::function<void()> handler) : m_handler(std::move(handler))
{
    QCoreApplication::postEvent(form, new QEvent(eventType()));
}

QEvent::Type TFormCreation::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TFormCreation::run()
{
    if (m_done)
        return;
    m_done = true;
    if (m_handler)
        m_handler();
}

bool TFormCreation::handle(QEvent *event)
{
    if (event->type() != eventType())
        return false;
    run();
    return true;
}
