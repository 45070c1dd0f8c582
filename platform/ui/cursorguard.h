// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

namespace ui {

// Shows the hourglass (or the SQL-wait cursor) for as long as it lives and restores the
// previous cursor on every path out of the scope, exceptions included. Guards nest.
class VEN111_UI_EXPORT CursorGuard
{
public:
    enum Shape { Hourglass, SqlWait };

    explicit CursorGuard(Shape shape = Hourglass);
    ~CursorGuard();

    CursorGuard(const CursorGuard &) = delete;
    CursorGuard &operator=(const CursorGuard &) = delete;
};

} // namespace ui
