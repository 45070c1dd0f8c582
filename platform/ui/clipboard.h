// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QString>

namespace ui {

// The system clipboard as plain text.
class VEN111_UI_EXPORT Clipboard
{
public:
    static void setText(const QString &text);
    static QString text();
};

} // namespace ui
