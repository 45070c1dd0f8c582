// SPDX-License-Identifier: MIT
#pragma once

#include "hostoptions.h"

class QWidget;

namespace host {

// Fills the report window's dates as the batch asks: --de and --ate as given, or the period
// of --periodo, which the window works out by the server's clock (as its period menu does).
// False, with `failure` for the user, when the window cannot take the period.
bool fillBatchDates(QWidget *window, const HostOptions &options, QString &failure);

// The dates the window holds now, as the report prints them.
QDate batchDate(QWidget *window, const char *name);

} // namespace host
