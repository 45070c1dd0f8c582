// SPDX-License-Identifier: MIT
#include "abort.h"

namespace ui {

// The text is never shown; it only helps when an abort turns up in a debugger.
Abort::Abort() : core::Error(QStringLiteral("Operation aborted")) {}

} // namespace ui
