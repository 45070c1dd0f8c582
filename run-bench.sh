#!/usr/bin/env bash
# Builds the benchmarks (not the tests), makes the benchmark databases when missing
# (build/bench-data) and runs the benchmarks.
# Each benchmark runs every case three times (start-up: seven) and prints the medians and their
# ratio to a baseline measured in the same run, on wall and on CPU time; the end of the run
# gathers them into one summary table (also kept in build/bench-data/summary.txt).
#
#   VEN111_BENCH_SCALES="10 100 1000"       demo database scales of the statement benchmark
#   VEN111_BENCH_YEAR_SCALE=1000             density of the year's demo database (0: no year)
#   VEN111_BENCH_ROWS="10000 100000 1000000" report sizes of the engine benchmark
#   VEN111_BENCH_EXPORT_ROWS=200000          rows of the export benchmark
set -euo pipefail
cd "$(dirname "$0")"

# VEN111_BENCH_BUILD_DIR: an optimised build tree that is already built (then nothing is built).
if [ -n "${VEN111_BENCH_BUILD_DIR:-}" ]; then
  bin="$VEN111_BENCH_BUILD_DIR/bin"
else
  # The benchmarks compare with PostgreSQL too.
  VEN111_DEPS="demo postgres" ./scripts/build.sh benchmarks
  bin=build/bin
fi
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

data=build/bench-data
mkdir -p "$data"
log="$data/last-run.txt"
: > "$log"
started=$(date +%s)
started_load=$(uptime | sed 's/.*load average/load average/')

# Databases made by an older schema or demo loader (indexes included) are made again.
stamp=$(cat server/sqlite/schema.cpp server/demo/demodata.cpp | md5sum | cut -c1-12)
if [ "$(cat "$data/schema.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -f "$data"/*.db "$data"/*.db-wal "$data"/*.db-shm
  echo "$stamp" > "$data/schema.stamp"
fi

# A database the server no longer opens (an older schema) is made again.
usable() { [ -f "$1" ] && "$bin/erpdb" summary "$1" > /dev/null 2>&1; }

make_demo() { # FILE SCALE
  if ! usable "$1"; then
    rm -f "$1" "$1-wal" "$1-shm"
    echo "Creating $1 (scale $2)..."
    "$bin/erpdb" init "$1" --demo --scale "$2" --seed 1 > /dev/null
  fi
}

scales=(${VEN111_BENCH_SCALES:-10 100 1000})
dbs=()
for scale in "${scales[@]}"; do
  make_demo "$data/scale-$scale.db" "$scale"
  dbs+=("$data/scale-$scale.db")
done
make_demo "$data/demo.db" 1
# A year of invoicing at the density of a scale (about 3.6 million items and receipts in the
# statement at scale 1000), for the year's report.
year_scale=${VEN111_BENCH_YEAR_SCALE:-1000}
year_db="$data/year-$year_scale.db"
if [ "$year_scale" -gt 0 ] && ! usable "$year_db"; then
  rm -f "$year_db" "$year_db-wal" "$year_db-shm"
  echo "Creating $year_db (12 months at the density of scale $year_scale)..."
  "$bin/erpdb" init "$year_db" --demo --scale "$year_scale" --months 12 --seed 1 > /dev/null
fi

# DuckDB from npm, a baseline of the benchmarks only (never a dependency of the product):
# installed into build/duckdb on first use, and left out with a message when npm cannot reach
# its registry or node is missing.
duck=build/duckdb
duck_package="@duckdb/node-api@2.0.0-r.1"
duck_results="$data/duckdb-results.jsonl"
: > "$duck_results"
if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
  echo "DuckDB baseline left out: node and npm are not installed (Debian: apt-get install nodejs npm)."
elif [ ! -d "$duck/node_modules/@duckdb/node-api" ]; then
  mkdir -p "$duck"
  echo "Installing $duck_package from npm into $duck (benchmark baseline only)..."
  if ! (cd "$duck" && timeout 600 npm install --no-audit --no-fund --prefix . "$duck_package") > "$duck/npm.log" 2>&1; then
    echo "DuckDB baseline left out: npm could not install $duck_package (no registry?); see $duck/npm.log."
  fi
fi
duckdb_baseline() { # DATABASE MONTHS
  node bench/duckdb-baseline.mjs "$duck" "$bin/erpdb" "$1" "$2" 3 "$duck_results"
}
if [ -d "$duck/node_modules/@duckdb/node-api" ]; then
  echo
  echo "== 0. DuckDB, one thread: the statement's plain-SQL baseline, for steps 1 and 1b"
  for db in "${dbs[@]}"; do
    duckdb_baseline "$db" 1 | tee -a "$log" || echo "DuckDB baseline failed on $db: left out."
  done
  if [ "$year_scale" -gt 0 ]; then
    duckdb_baseline "$year_db" 12 | tee -a "$log" || echo "DuckDB baseline failed on $year_db: left out."
  fi
fi
export VEN111_BENCH_DUCKDB="$duck_results"

run() { # TITLE COMMAND...
  echo
  echo "== $1"
  shift
  "$@" | tee -a "$log"
}

run "1. VEN111 statement: Oracle front and data layer vs. SQLite dialect through the C API" \
  "$bin/bench_ven111query" "${dbs[@]}"
if [ "$year_scale" -gt 0 ]; then
  run "1b. A year's VEN111 statement on the embedded server vs. SQLite dialect through the C API" \
    "$bin/bench_ven111query" --months 12 --no-checksums "$year_db"
fi
# The fonts the report's "Arial" can resolve to: Liberation Sans 1 (fonts-liberation) or 2
# (fonts-liberation2, chosen when both are installed), which the page painter reads otherwise.
font_packages() {
  for p in fonts-liberation fonts-liberation2 fonts-dejavu-core; do
    dpkg-query -W -f='${Package} ${Version}\n' "$p" 2> /dev/null | grep . || echo "$p not installed"
  done | paste -sd, - | sed 's/,/, /g'
}
echo
echo "Font packages: $(font_packages); \"Arial\" is $(fc-match -f '%{file}' Arial)" | tee -a "$log"
run "2/3. VEN111 layout through the engine to PDF vs. QPdfWriter alone; preview" \
  "$bin/bench_reportpdf" ${VEN111_BENCH_ROWS:-10000 100000 1000000}
# With both Liberation packages installed, the engine against QPdfWriter once more with
# Liberation Sans 1 alone (fontconfig told to leave out Liberation 2's files), at 100,000 rows.
liberation2=/usr/share/fonts/truetype/liberation2
if dpkg-query -W -f='${Status}' fonts-liberation 2> /dev/null | grep -q 'install ok installed' &&
  [ -d "$liberation2" ] && [ -f /etc/fonts/fonts.conf ]; then
  fc_file="$data/fonts-without-liberation2.conf"
  cat > "$fc_file" << EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><glob>$liberation2/*</glob></rejectfont></selectfont>
</fontconfig>
EOF
  run "2b. The engine to PDF vs. QPdfWriter alone with Liberation Sans 1 (fonts-liberation2 left out)" \
    env FONTCONFIG_FILE="$fc_file" "$bin/bench_reportpdf" --engine-only 100000
fi
run "4. .xlsx export vs. libxlsxwriter" \
  "$bin/bench_xlsxexport" "$data/export-${VEN111_BENCH_EXPORT_ROWS:-200000}.db" "${VEN111_BENCH_EXPORT_ROWS:-200000}"
run "4b. VEN111's workbook vs. libxlsxwriter writing the same cells alone" \
  "$bin/bench_ven111workbook" "$data/workbook-${VEN111_BENCH_WORKBOOK_ROWS:-100000}.db" "${VEN111_BENCH_WORKBOOK_ROWS:-100000}"
run "5. Start-up through the host's code: session, module, DBSync, report window with its companies" \
  "$bin/bench_startup" "$data/demo.db"
run "5c. Month-end: 100 agents' PDFs from one run (erp-host --por agente) vs. the one report, scale 100" \
  "$bin/bench_ven111burst" "$data"
run "5d. A 4 MB file replacing its target through core::WholeFile vs. QSaveFile" \
  "$bin/bench_wholefile" "$data" 4
run "5b. Opening a session on the largest demo database; the integrity checks after a crash" \
  "$bin/bench_sessionopen" "$data/scale-${scales[-1]}.db"

# The statement on PostgreSQL, on a throwaway cluster of its own (always removed), against the
# embedded server on the same rows: both loaded with the same seed, dated on the same day.
pg_cluster=$(mktemp -d /tmp/ven111-pg.XXXXXX)
trap './scripts/pg-cluster.sh stop "$pg_cluster"' EXIT
pg_uri=$(./scripts/pg-cluster.sh start "$pg_cluster")
pg_args=()
for scale in "${scales[@]}"; do
  file="$data/pg-scale-$scale.db" uri="${pg_uri/\/postgres\?//ven111_scale_$scale?}"
  usable "$file" || "$bin/erpdb" init "$file" --demo --scale "$scale" --seed 1 --today 2026-12-15 > /dev/null
  echo "Loading the same data into PostgreSQL (scale $scale)..."
  "$bin/erpdb" init "$uri" --demo --scale "$scale" --seed 1 --today 2026-12-15 > /dev/null
  pg_args+=("$file" "$uri")
done
# The year, on PostgreSQL too.
if [ "$year_scale" -gt 0 ]; then
  pg_year_file="$data/pg-year-$year_scale.db" pg_year_uri="${pg_uri/\/postgres\?//ven111_year_$year_scale?}"
  usable "$pg_year_file" ||
    "$bin/erpdb" init "$pg_year_file" --demo --scale "$year_scale" --months 12 --seed 1 --today 2026-12-15 > /dev/null
  echo "Loading the same year into PostgreSQL (12 months at the density of scale $year_scale)..."
  "$bin/erpdb" init "$pg_year_uri" --demo --scale "$year_scale" --months 12 --seed 1 --today 2026-12-15 > /dev/null
fi
run "6. VEN111 statement on PostgreSQL vs. the embedded server; 8 sessions at once vs. one" \
  "$bin/bench_ven111postgres" "${pg_args[@]}"
if [ "$year_scale" -gt 0 ]; then
  run "6b. A year's VEN111 statement on PostgreSQL vs. the embedded server" \
    "$bin/bench_ven111postgres" --months 12 "$pg_year_file" "$pg_year_uri"
fi
run "7. The preview's Detalhe window, largest figure of each kind, vs. the report's statement" \
  "$bin/bench_ven111detalhe" "${pg_args[@]}"
run "8. Cancelar during the report's statement until the window is back, vs. the statement to its end" \
  "$bin/bench_cancel" "${pg_args[@]}"
./scripts/pg-cluster.sh stop "$pg_cluster"
trap - EXIT
run "9. 16 users' reports on a PostgreSQL primary with 2 hot standbys vs. the primary alone" \
  "$bin/bench_ven111standby" "${VEN111_BENCH_STANDBY_SCALE:-10}"

{
  echo
  echo "Summary ($(date -u '+%Y-%m-%d %H:%M UTC'), $(( $(date +%s) - started )) s for the databases and benchmarks)"
  echo "Load: $started_load at the start, $(uptime | sed 's/.*load average/load average/') at the end"
  echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs," \
    "$(free -g | awk '/^Mem:/ {print $2}') GB RAM, $(uname -sr), load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "Fonts: $(font_packages); \"Arial\" is $(fc-match -f '%{file}' Arial)"
  echo
  echo "| Measure | This system | Baseline | Ratio | Target |"
  echo "|---|---|---|---|---|"
  grep '^SUMMARY|' "$log" | sed 's/^SUMMARY//; s/|/ | /g; s/$/ |/; s/^ //; s/  */ /g'
  echo
  echo "Times, rates and memory are medians over the runs each measure names, every run in the same"
  echo "process for the statement and in a fresh process otherwise; ratios are taken on the medians,"
  echo "on wall time and on CPU time (user + system, all threads) where both are given. Sizes and"
  echo "counts are the same in every run."
} | tee "$data/summary.txt"
