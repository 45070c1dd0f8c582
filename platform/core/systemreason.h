// SPDX-License-Identifier: MIT
#pragma once

#include "core/coreexport.h"

#include <QString>

namespace core {

// The reason a file operation failed, as the system library words it ("Read-only file
// system", QFileDevice::errorString()), in the module's Portuguese, for the detail of a
// message about a file. A text it does not know is given back unchanged.
VEN111_CORE_EXPORT QString systemReason(const QString &systemText);

} // namespace core
