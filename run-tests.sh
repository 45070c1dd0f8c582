#!/usr/bin/env bash
# Installs what is missing, builds in build/, starts a throwaway PostgreSQL cluster and runs
# every test through CTest; the cluster is stopped and removed however the run ends.
set -euo pipefail
cd "$(dirname "$0")"

# The tests need every group of scripts/install-deps.sh.
VEN111_DEPS="demo postgres tests format" ./scripts/build.sh

cluster=$(mktemp -d /tmp/ven111-pg.XXXXXX)
trap './scripts/pg-cluster.sh stop "$cluster"' EXIT
if ! VEN111_PG_URI=$(./scripts/pg-cluster.sh start "$cluster"); then
  echo "run-tests: the PostgreSQL test cluster could not start (see above); no test was run" >&2
  exit 1
fi
export VEN111_PG_URI

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" "$@"
