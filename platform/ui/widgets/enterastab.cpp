// SPDX-License-Identifier: MIT
#include "ui/widgets/enterastab.h"

#include "ui/widgets/datagrid.h"

#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

namespace {

// The grid or memo the focus is in: a composite editor may hand the focus to an inner child.
template <typename T> T *enclosing(QWidget *widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (auto *found = qobject_cast<T *>(widget))
            return found;
    }
    return nullptr;
}

} // namespace

bool focusNextControl(QWidget *from)
{
    QWidget *window = from->window();
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy() && !from->isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void enterAsTab(QWidget *focused, QChar &key)
{
    if (key != QChar(13) || !focused)
        return;
    if (auto *grid = enclosing<DataGrid>(focused)) {
        grid->moveSelectedIndexRight();
        return;
    }
    if (enclosing<QPlainTextEdit>(focused) || enclosing<QTextEdit>(focused))
        return;
    key = QChar();
    focusNextControl(focused);
}

} // namespace ui
