// SPDX-License-Identifier: MIT
#include "ui/widgets/keypreview.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui {

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form), m_form(form), m_handler(std::move(handler))
{
    // The application sees a key before the focused control, wherever it lies in the form.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

QChar KeyPreview::typedChar(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const int key = event->key();
        return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(key - Qt::Key_A + 1) : QChar();
    }
    const QString text = event->text();
    if (text.size() != 1 || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return {};
    return text.at(0);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_form || !m_handler)
        return false;
    // Only the first delivery, to the focused widget; the key may travel up to parents later.
    auto *focused = qobject_cast<QWidget *>(watched);
    if (!focused || focused != QApplication::focusWidget())
        return false;
    if (focused != m_form && !m_form->isAncestorOf(focused))
        return false;
    QChar key = typedChar(static_cast<QKeyEvent *>(event));
    if (key.isNull())
        return false;
    m_handler(focused, key);
    return key.isNull();
}

} // namespace ui
