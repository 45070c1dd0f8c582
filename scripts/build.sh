#!/usr/bin/env bash
# Installs what is missing, configures build/ on first use and builds everything, or only the
# targets named (./scripts/build.sh benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
