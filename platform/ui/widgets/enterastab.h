// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>

class QWidget;

namespace ui {

// The Enter rule of the module's forms, for their key preview. Enter (13) in a data grid
// moves its selected column one to the right, wrapping to the first, and still reaches the
// grid; in a multi-line text box it stays a new line; anywhere else it is swallowed (set to 0)
// and the focus moves to the next tab stop. Other characters are left alone.
void enterAsTab(QWidget *focused, QChar &key);

// Gives the focus to the next control in tab order within `from`'s window that takes the
// focus by Tab; returns false when there is none.
bool focusNextControl(QWidget *from);

} // namespace ui
