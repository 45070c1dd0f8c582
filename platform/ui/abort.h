// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include "core/error.h"

namespace ui {

// The silent abort: ends the current operation without a word. The dispatcher swallows it;
// raise it after the user has been told what went wrong, or when there is nothing to tell.
class VEN111_UI_EXPORT Abort : public core::Error
{
public:
    Abort();
};

} // namespace ui
