#!/usr/bin/env bash
# Builds, makes the benchmark databases when missing (build/bench-data) and runs the benchmarks.
# Each benchmark prints its figures and the ratio to a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/build.sh

bin=build/bin
data=build/bench-data
mkdir -p "$data"
scales=(${VEN111_BENCH_SCALES:-10 100 1000})
dbs=()
for scale in "${scales[@]}"; do
  db="$data/scale-$scale.db"
  if [ ! -f "$db" ]; then
    echo "Creating $db (scale $scale)..."
    "$bin/erpdb" init "$db" --demo --scale "$scale" --seed 1 > /dev/null
  fi
  dbs+=("$db")
done

echo
echo "== VEN111 statement: Oracle front and data layer vs. SQLite dialect through the C API"
"$bin/bench_ven111query" "${dbs[@]}"
