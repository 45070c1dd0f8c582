#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database when it is missing and shows the
# VEN111 report of the demo data.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/build.sh

bin=build/bin
db=demo/erp-demo.db
mkdir -p demo
if [ ! -f "$db" ]; then
  "$bin/erpdb" init "$db" --demo --scale 1
fi

# The report's period: the last month of the demo data, for the demo's sales manager.
first=$(date -d '-1 month' +%Y-%m-%d)
last=$(date +%Y-%m-%d)
binds=(--bind codigo_empresa=1 --bind codigo_representante=0
       --bind data_inicial="$first" --bind data_final="$last" --bind filtrar_equipe=0)

echo
echo "== What $db holds"
"$bin/erpdb" summary "$db"
echo
echo "== VEN111 for user DEMO, company 1, invoicing dates $first to $last: detail"
"$bin/ven111-statements" detail | "$bin/erpdb" sql "$db" --user DEMO "${binds[@]}" | column -t -s $'\t'
echo
echo "== Summary by price table"
"$bin/ven111-statements" summary | "$bin/erpdb" sql "$db" --user DEMO "${binds[@]}" | column -t -s $'\t'
