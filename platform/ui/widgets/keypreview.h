// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ui {

// Lets a form see every character typed anywhere inside it before the focused control does,
// as the desktop platform's key preview. The handler gets the focused widget and the character
// (Enter as 13, Backspace as 8, Ctrl+letter as 1 to 26); setting the character to 0 swallows
// the key. Keys that type nothing (arrows, F-keys...) are not previewed.
class KeyPreview : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget *focused, QChar &key)>;

    // Watches `form` for as long as both live; owned by the form.
    KeyPreview(QWidget *form, Handler handler);
    ~KeyPreview() override;

    // The character a key event types, as the preview reports it; 0 for none.
    static QChar typedChar(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_form;
    Handler m_handler;
};

} // namespace ui
