// SPDX-License-Identifier: MIT
#pragma once

#include "front/statementtree.h"

namespace server::tree {

// DECODE(key, ...) as a CASE with SQLite's IS and TYPEOF, where that gives Oracle's answer
// without a call; the embedded server's own rewrite.
void rewriteDecodeAsCase(Nodes &nodes);

} // namespace server::tree
