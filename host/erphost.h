// SPDX-License-Identifier: MIT
#pragma once

#include "hostoptions.h"

#include <QTextStream>

namespace host {

// One run of erp-host: opens the session, hands it to the module, shows the main window or
// runs the report in batch, and lets the module go in the order of the contract.
// Returns the process's exit status: 0 success, 1 failure, 3 batch not available yet.
int runHost(const HostOptions &options, QTextStream &out, QTextStream &err);

} // namespace host
