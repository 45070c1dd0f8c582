// SPDX-License-Identifier: MIT
#include "TitledMessage.h"

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>

namespace TitledMessage {

namespace {

using ui::MessageDialog;

QMessageBox::Icon icon(MessageDialog::Kind kind)
{
    switch (kind) {
    case MessageDialog::Warning:
        return QMessageBox::Warning;
    case MessageDialog::Error:
        return QMessageBox::Critical;
    case MessageDialog::Information:
        return QMessageBox::Information;
    case MessageDialog::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole role(MessageDialog::Button button)
{
    switch (button) {
    case MessageDialog::Yes:
    case MessageDialog::All:
    case MessageDialog::YesToAll:
        return QMessageBox::YesRole;
    case MessageDialog::No:
    case MessageDialog::NoToAll:
        return QMessageBox::NoRole;
    case MessageDialog::Cancel:
    case MessageDialog::Abort:
        return QMessageBox::RejectRole;
    case MessageDialog::Help:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

} // namespace

MessageDialog::Button show(const QString &title, const QString &text, MessageDialog::Kind kind,
                           MessageDialog::Buttons buttons, QWidget *parent)
{
    if (MessageDialog::isNonInteractive())
        return MessageDialog::show(text, kind, buttons, parent);

    const MessageDialog::Button fallback = MessageDialog::defaultButton(buttons);
    const MessageDialog::Button escape = MessageDialog::escapeButton(buttons);
    QMessageBox box(icon(kind), title, text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    QHash<QAbstractButton *, MessageDialog::Button> chosen;
    // The enumeration's order is the order the buttons appear in.
    for (int bit = MessageDialog::Yes; bit <= MessageDialog::Help; bit <<= 1) {
        const auto button = MessageDialog::Button(bit);
        if (!buttons.testFlag(button))
            continue;
        QPushButton *push = box.addButton(MessageDialog::caption(button, MessageDialog::language()), role(button));
        chosen.insert(push, button);
        if (button == fallback)
            box.setDefaultButton(push);
        if (button == escape)
            box.setEscapeButton(push);
    }
    box.exec();
    return chosen.value(box.clickedButton(), escape);
}

} // namespace TitledMessage
