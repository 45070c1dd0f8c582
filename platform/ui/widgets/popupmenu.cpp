// SPDX-License-Identifier: MIT
#include "ui/widgets/popupmenu.h"

#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QStyleOptionMenuItem>

namespace ui {

namespace {

// Offers every key typed in the application to the pop-up menus around the focused widget.
// One while any menu lives: installed with the first, removed with the last, so that nothing
// of a module's code stays in the host's application after the module is unloaded.
class ShortcutDispatcher : public QObject
{
public:
    static void addMenu()
    {
        if (menus++ == 0) {
            dispatcher = new ShortcutDispatcher;
            qApp->installEventFilter(dispatcher);
        }
    }
    static void removeMenu()
    {
        if (--menus == 0) {
            delete dispatcher; // leaves the application's filter list
            dispatcher = nullptr;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget != QApplication::focusWidget())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_unknown || key->key() == 0 || key->key() == Qt::Key_Control ||
            key->key() == Qt::Key_Shift || key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta)
            return false;
        return PopupMenu::dispatchShortcut(widget, QKeySequence(key->keyCombination()));
    }

private:
    static inline int menus = 0;
    static inline ShortcutDispatcher *dispatcher = nullptr;
};

bool triggerIn(QMenu *menu, const QKeySequence &shortcut)
{
    for (QAction *action : menu->actions()) {
        if (action->menu() && triggerIn(action->menu(), shortcut))
            return true;
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == shortcut) {
            action->trigger();
            return true;
        }
    }
    return false;
}

} // namespace

PopupMenu::PopupMenu(QWidget *owner) : QMenu(owner)
{
    Q_ASSERT(owner);
    ShortcutDispatcher::addMenu();
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popup(this->owner()->mapToGlobal(pos)); });
}

PopupMenu::~PopupMenu()
{
    ShortcutDispatcher::removeMenu();
}

void PopupMenu::actionEvent(QActionEvent *event)
{
    // The menu dispatches its short-cuts itself; Qt's own would fire only while it is open.
    if (event->type() == QEvent::ActionAdded)
        event->action()->setShortcutContext(Qt::WidgetShortcut);
    QMenu::actionEvent(event);
}

QString PopupMenu::shortcutText(const QKeySequence &shortcut)
{
    QStringList keys;
    for (int i = 0; i < shortcut.count(); ++i) {
        const QKeyCombination combination = shortcut[i];
        // Enter is the key's name on keyboards; Qt calls the main one Return.
        const Qt::Key key = combination.key() == Qt::Key_Return ? Qt::Key_Enter : combination.key();
        keys << QKeySequence(QKeyCombination(combination.keyboardModifiers(), key))
                    .toString(QKeySequence::PortableText);
    }
    return keys.join(QStringLiteral(", "));
}

void PopupMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (option->menuItemType == QStyleOptionMenuItem::Separator) {
        option->text.clear();
        return;
    }
    // The text's own short-cut part (after a tab) when it has one; the action's otherwise.
    const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
    if (tab >= 0 && action->text().contains(QLatin1Char('\t')))
        return;
    if (!action->shortcut().isEmpty() && tab >= 0)
        option->text = option->text.left(tab + 1) + shortcutText(action->shortcut());
}

bool PopupMenu::triggerShortcut(const QKeySequence &shortcut)
{
    return isEnabled() && triggerIn(this, shortcut);
}

bool PopupMenu::dispatchShortcut(QWidget *focused, const QKeySequence &shortcut)
{
    for (QWidget *w = focused; w; w = w->parentWidget()) {
        const auto menus = w->findChildren<PopupMenu *>(Qt::FindDirectChildrenOnly);
        for (PopupMenu *menu : menus) {
            if (menu->triggerShortcut(shortcut))
                return true;
        }
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace ui
