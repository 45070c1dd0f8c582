// SPDX-License-Identifier: MIT
#include "messagedialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <array>

namespace ui {

namespace {

using Texts = std::array<const char16_t *, 3>; // Portuguese, Spanish, English

// The captions of the module's message boxes, in the language of everything else the user
// reads (the ERP's own boxes showed the desktop platform's English ones in Portuguese).
Texts titleTexts(MessageDialog::Kind kind)
{
    switch (kind) {
    case MessageDialog::Warning:
        return {u"Aviso", u"Advertencia", u"Warning"};
    case MessageDialog::Error:
        return {u"Erro", u"Error", u"Error"};
    case MessageDialog::Information:
        return {u"Informação", u"Información", u"Information"};
    case MessageDialog::Confirmation:
        return {u"Confirmação", u"Confirmar", u"Confirm"};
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
    {MessageDialog::Yes, QMessageBox::YesRole, {u"&Sim", u"&Sí", u"&Yes"}},
    {MessageDialog::No, QMessageBox::NoRole, {u"&Não", u"&No", u"&No"}},
    {MessageDialog::Ok, QMessageBox::AcceptRole, {u"OK", u"OK", u"OK"}},
    {MessageDialog::Cancel, QMessageBox::RejectRole, {u"Cancelar", u"Cancelar", u"Cancel"}},
    {MessageDialog::Abort, QMessageBox::RejectRole, {u"&Anular", u"&Abortar", u"&Abort"}},
    {MessageDialog::Retry, QMessageBox::AcceptRole, {u"&Repetir", u"&Reintente", u"&Retry"}},
    {MessageDialog::Ignore, QMessageBox::AcceptRole, {u"&Ignorar", u"&Pasar por alto", u"&Ignore"}},
    {MessageDialog::All, QMessageBox::YesRole, {u"&Todos", u"&Todo", u"&All"}},
    {MessageDialog::NoToAll, QMessageBox::NoRole, {u"N&ão para todos", u"N&o a todo", u"N&o to All"}},
    {MessageDialog::YesToAll, QMessageBox::YesRole, {u"Sim para t&odos", u"Sí &a todo", u"Yes to &All"}},
    {MessageDialog::Help, QMessageBox::HelpRole, {u"A&juda", u"&Ayudar", u"&Help"}},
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

// The window a box opens over: its parent's window when that is on the screen, else the
// active window (a form that works through a hidden helper form asks through it), else none,
// and the box opens in the middle of the screen.
QWidget *owner(QWidget *parent)
{
    if (parent && parent->window()->isVisible())
        return parent->window();
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

// Room for the whole title in the title bar: its text in the title bar's (bold) font, with
// the window's icon and buttons beside it.
int titleWidth(const QMessageBox &box)
{
    QFont font = box.font();
    font.setBold(true);
    constexpr int iconAndButtons = 120;
    return QFontMetrics(font).horizontalAdvance(box.windowTitle()) + iconAndButtons;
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

    QMessageBox box(icon(kind), caption, text, QMessageBox::NoButton, owner(parent));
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
    // A message box sizes itself to its text and buttons; the spacer keeps it from making the
    // title bar cut the title.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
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
