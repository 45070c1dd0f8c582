#!/usr/bin/env bash
# Installs what is missing, configures build/ on first use and builds everything, or only the
# targets named (./scripts/build.sh benchmarks). VEN111_CMAKE_ARGS adds options to the first
# configure (CI: -DVEN111_WARNINGS_AS_ERRORS=ON); VEN111_JOBS caps the parallel compile jobs
# (default: one per CPU). It installs the packages of the build; VEN111_DEPS names more groups
# of scripts/install-deps.sh for the caller (run-demo.sh: demo; run-tests.sh: all of them).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck disable=SC2086 # the groups are separate words
./scripts/install-deps.sh build ${VEN111_DEPS:-}

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
  # shellcheck disable=SC2086 # options are separate words
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VEN111_CMAKE_ARGS:-}
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build --parallel "${VEN111_JOBS:-$(nproc)}" "${targets[@]}"
