// SPDX-License-Identifier: MIT
#pragma once

#include <QMenu>

namespace ui {

// A pop-up menu of one widget, its owner (and parent). A right click on the owner opens it,
// and the short-cuts of its items work wherever the focus is inside the owner's window part:
// a key is offered to the menus of the focused widget and of each of its parents in turn,
// before the focused widget sees it, so Esc reaches a form's menu from inside any panel
// unless a nearer menu has an Esc item of its own.
class PopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *owner);
    ~PopupMenu() override;

    QWidget *owner() const { return parentWidget(); }

    // Triggers the enabled item of this menu (or of its sub-menus) whose short-cut is
    // `shortcut`; false when none has it.
    bool triggerShortcut(const QKeySequence &shortcut);

    // Offers a key typed in `focused` to the menus on its way up to its window, nearest first.
    static bool dispatchShortcut(QWidget *focused, const QKeySequence &shortcut);

    // A short-cut as the menu shows it: keys named as keyboards print them ("Enter", "Esc",
    // "Ctrl+P"), not by the platform's key names ("Return").
    static QString shortcutText(const QKeySequence &shortcut);

protected:
    void actionEvent(QActionEvent *event) override;
    // Separators are lines, whatever caption marks them ("-"); short-cuts as shortcutText().
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

} // namespace ui
