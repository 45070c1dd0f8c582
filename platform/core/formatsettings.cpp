// SPDX-License-Identifier: MIT
#include "formatsettings.h"

namespace core {

FormatSettings &formatSettings()
{
    // Built on first use, so that it exists before any static initialiser of another unit
    // formats a value.
    static FormatSettings settings;
    return settings;
}

} // namespace core
