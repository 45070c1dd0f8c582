// SPDX-License-Identifier: MIT
#pragma once

#include "ui/messagedialog.h"

// A message box with a title of its own instead of the kind's ("Warning", "Confirm"), as
// some of the framework's boxes have (".:: Advertência ::."). Buttons, their captions in the
// active language, the default and escape buttons and the non-interactive mode are those of
// ui::MessageDialog; in non-interactive mode the box is recorded there (without its title).
namespace TitledMessage {

ui::MessageDialog::Button show(const QString &title, const QString &text, ui::MessageDialog::Kind kind,
                               ui::MessageDialog::Buttons buttons, QWidget *parent = nullptr);

} // namespace TitledMessage
