// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The small magnifier of the buttons beside a field that open a chooser (lookups, files).
QIcon lookupPicture();
