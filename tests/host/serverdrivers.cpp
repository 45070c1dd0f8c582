// SPDX-License-Identifier: MIT
// The host's tests register the servers' drivers as erp-host's main() does, before any test
// runs: the host library reaches the servers only through platform/db's driver registry.
#include "postgres/postgresdriver.h"
#include "sqlite/embeddeddriver.h"

namespace {

const bool registered = [] {
    server::EmbeddedDriver::install();
    server::postgres::PostgresDriver::install();
    return true;
}();

} // namespace
