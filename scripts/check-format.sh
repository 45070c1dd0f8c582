#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as the committed .clang-format says.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh format

if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "Some files are not formatted. Run: git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
  exit 1
fi
