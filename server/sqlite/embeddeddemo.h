// SPDX-License-Identifier: MIT
#pragma once

#include "demo/demodata.h"

struct sqlite3;

namespace server {

// Fills an empty embedded database with the demo data (see server::loadDemoData), in one
// transaction of its own through prepared INSERTs.
DemoSummary loadDemoData(sqlite3 *db, const DemoOptions &options);

} // namespace server
