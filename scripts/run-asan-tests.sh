#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers (the asan preset, in
# build-asan/) and runs every test through CTest on it, with a throwaway PostgreSQL cluster as
# run-tests.sh does. About 20 minutes to build from nothing on two CPUs, 2 to 3 minutes to test.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh build demo postgres tests
[ -f build-asan/CMakeCache.txt ] || cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"

cluster=$(mktemp -d /tmp/ven111-pg.XXXXXX)
trap './scripts/pg-cluster.sh stop "$cluster"' EXIT
if ! VEN111_PG_URI=$(./scripts/pg-cluster.sh start "$cluster"); then
  echo "run-asan-tests: the PostgreSQL test cluster could not start (see above); no test was run" >&2
  exit 1
fi
export VEN111_PG_URI
# A finding is a failure: UBSan stops the test at its first report, as ASan does.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --preset asan --parallel "$(nproc)" "$@"
