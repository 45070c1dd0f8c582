// SPDX-License-Identifier: MIT
#include "messagedialog.h"

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>

#include <array>

namespace ui {

namespace {

using Texts = std::array<const char16_t *, 3>; // Portuguese, Spanish, English

// The captions of the module's message boxes. The Portuguese column keeps the desktop
// platform's own (English) texts, as the ERP always showed them.
Texts titleTexts(MessageDialog::Kind kind)
{
    switch (kind) {
    case MessageDialog::Warning:
        return {u"Warning", u"Advertencia", u"Warning"};
    case MessageDialog::Error:
        return {u"Error", u"Error", u"Error"};
    case MessageDialog::Information:
        return {u"Information", u"Información", u"Information"};
    case MessageDialog::Confirmation:
        return {u"Confirm", u"Confirmar", u"Confirm"};
    }
    return {u"", u"", u""};
}

struct ButtonInfo
{
    MessageDialog::Button button;
    QMessageBox::ButtonRole role;
    Texts texts;
};

const ButtonInfo buttonTable[] = {
    {MessageDialog::Yes, QMessageBox::YesRole, {u"&Yes", u"&Sí", u"&Yes"}},
    {MessageDialog::No, QMessageBox::NoRole, {u"&No", u"&No", u"&No"}},
    {MessageDialog::Ok, QMessageBox::AcceptRole, {u"OK", u"OK", u"OK"}},
    {MessageDialog::Cancel, QMessageBox::RejectRole, {u"Cancel", u"Cancelar", u"Cancel"}},
    {MessageDialog::Abort, QMessageBox::RejectRole, {u"&Abort", u"&Abortar", u"&Abort"}},
    {MessageDialog::Retry, QMessageBox::AcceptRole, {u"&Retry", u"&Reintente", u"&Retry"}},
    {MessageDialog::Ignore, QMessageBox::AcceptRole, {u"&Ignore", u"&Pasar por alto", u"&Ignore"}},
    {MessageDialog::All, QMessageBox::YesRole, {u"&All", u"&Todo", u"&All"}},
    {MessageDialog::NoToAll, QMessageBox::NoRole, {u"N&o to All", u"N&o a todo", u"N&o to All"}},
    {MessageDialog::YesToAll, QMessageBox::YesRole, {u"Yes to &All", u"Sí &a todo", u"Yes to &All"}},
    {MessageDialog::Help, QMessageBox::HelpRole, {u"&Help", u"&Ayudar", u"&Help"}},
};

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

int validLanguage(int language)
{
    return language >= 1 && language <= 3 ? language : 1;
}

QString pick(const Texts &texts, int language)
{
    return QString::fromUtf16(texts[std::size_t(validLanguage(language) - 1)]);
}

struct State
{
    bool nonInteractive = false;
    int language = 1;
    QList<MessageDialog::Record> records;
};

State &state()
{
    static State instance;
    return instance;
}

} // namespace

MessageDialog::Button MessageDialog::show(const QString &text, Kind kind, Buttons buttons, QWidget *parent)
{
    return showTitled(title(kind, state().language), text, kind, buttons, parent);
}

MessageDialog::Button MessageDialog::showTitled(const QString &caption, const QString &text, Kind kind,
                                                Buttons buttons, QWidget *parent)
{
    const Button fallback = defaultButton(buttons);
    State &s = state();
    if (s.nonInteractive) {
        s.records.append({text, kind, fallback});
        return fallback;
    }

    QMessageBox box(icon(kind), caption, text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    QHash<QAbstractButton *, Button> chosen;
    for (const ButtonInfo &info : buttonTable) {
        if (!buttons.testFlag(info.button))
            continue;
        QPushButton *button = box.addButton(pick(info.texts, s.language), info.role);
        chosen.insert(button, info.button);
        if (info.button == fallback)
            box.setDefaultButton(button);
        if (info.button == escapeButton(buttons))
            box.setEscapeButton(button);
    }
    box.exec();
    return chosen.value(box.clickedButton(), escapeButton(buttons));
}

void MessageDialog::information(const QString &text, QWidget *parent)
{
    show(text, Information, Ok, parent);
}

void MessageDialog::warning(const QString &text, QWidget *parent)
{
    show(text, Warning, Ok, parent);
}

void MessageDialog::error(const QString &text, QWidget *parent)
{
    show(text, Error, Ok, parent);
}

MessageDialog::Button MessageDialog::question(const QString &text, Buttons buttons, QWidget *parent)
{
    return show(text, Confirmation, buttons, parent);
}

MessageDialog::Button MessageDialog::defaultButton(Buttons buttons)
{
    for (Button b : {Ok, Yes, Retry})
        if (buttons.testFlag(b))
            return b;
    for (const ButtonInfo &info : buttonTable)
        if (buttons.testFlag(info.button))
            return info.button;
    return NoButton;
}

MessageDialog::Button MessageDialog::escapeButton(Buttons buttons)
{
    for (Button b : {Cancel, No, Ok})
        if (buttons.testFlag(b))
            return b;
    return NoButton;
}

void MessageDialog::setNonInteractive(bool on)
{
    state().nonInteractive = on;
}

bool MessageDialog::isNonInteractive()
{
    return state().nonInteractive;
}

QList<MessageDialog::Record> MessageDialog::records()
{
    return state().records;
}

QList<MessageDialog::Record> MessageDialog::takeRecords()
{
    return std::exchange(state().records, {});
}

void MessageDialog::clearRecords()
{
    state().records.clear();
}

void MessageDialog::setLanguage(int language)
{
    state().language = validLanguage(language);
}

int MessageDialog::language()
{
    return state().language;
}

QString MessageDialog::title(Kind kind, int language)
{
    return pick(titleTexts(kind), language);
}

QString MessageDialog::caption(Button button, int language)
{
    for (const ButtonInfo &info : buttonTable)
        if (info.button == button)
            return pick(info.texts, language);
    return {};
}

} // namespace ui
