#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database and writes the VEN111 report of
# the demo data as demo/VEN111.pdf. When there is a display it then opens the ERP host's
# window (erp-host --gui) on the same database, where the menu Relatórios opens the report
# window; --no-gui stops after the PDF.
# --postgres does the same on a private PostgreSQL server that it starts (a throwaway cluster
# in a temporary folder, unix socket only) and always stops: the demo database is created
# there and the report written as demo/VEN111-postgres.pdf.
set -euo pipefail
cd "$(dirname "$0")"

gui=1
postgres=0
for arg in "$@"; do
  case "$arg" in
    --no-gui) gui=0 ;;
    --postgres) postgres=1 ;;
    -h|--help) echo "Uso: ./run-demo.sh [--no-gui] [--postgres]"; exit 0 ;;
    *) echo "run-demo.sh: opção desconhecida: $arg (use --no-gui, --postgres ou nada)" >&2; exit 2 ;;
  esac
done

# The demo needs the build, its fonts and pdfinfo; --postgres adds the server, nothing more.
deps=demo
[ "$postgres" = 1 ] && deps="demo postgres"
VEN111_DEPS=$deps ./scripts/build.sh

bin=build/bin
host=build/host/erp-host
db=demo/erp-demo.db
pdf=demo/VEN111.pdf
mkdir -p demo

own_runtime=""
cluster=""
cleanup() {
  if [ -n "$cluster" ]; then ./scripts/pg-cluster.sh stop "$cluster" || true; fi
  if [ -n "$own_runtime" ]; then rm -rf "$own_runtime"; fi
}
trap cleanup EXIT

# Qt wants a private runtime folder; root sessions and containers often have none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  own_runtime=$XDG_RUNTIME_DIR
  export XDG_RUNTIME_DIR
fi

if [ "$postgres" = 1 ]; then
  cluster=$(mktemp -d /tmp/ven111-pg.XXXXXX)
  admin=$(./scripts/pg-cluster.sh start "$cluster")
  # The administrator's URI names the cluster's maintenance database; the demo gets its own.
  db=${admin/\/postgres\?//erp_demo?}
  pdf=demo/VEN111-postgres.pdf
  echo "Servidor PostgreSQL de demonstração em $cluster: $db"
  "$bin/erpdb" init "$db" --demo --scale 1
  # The users log in with their own login role (the URI's user is the administrator).
  db=${db/postgres@/@}
else
  # The demo data is dated relative to today, so it is made afresh on every run.
  rm -f "$db" "$db-wal" "$db-shm"
  "$bin/erpdb" init "$db" --demo --scale 1
fi

# The report's period: the last month, for the demo's sales manager DEMO and company 1.
first=$(date -d '-1 month' +%d/%m/%Y)
last=$(date +%d/%m/%Y)

# The demo's own PDF of an earlier run: the host keeps any existing file it did not write itself
# (an older build's, for instance), so the demo clears its own before printing afresh.
rm -f "$pdf"

echo
echo "== VEN111 for user DEMO, company 1, invoicing dates $first to $last"
QT_QPA_PLATFORM=offscreen "$host" --db "$db" --user DEMO \
  --batch ven111 --empresa 1 --de "$first" --ate "$last" --pdf "$pdf"
pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
echo "Relatório gravado em $pdf (${pages:-?} páginas). Para vê-lo: xdg-open $pdf"

if [ "$gui" = 1 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Abrindo o host do ERP (feche a janela para terminar; --no-gui evita este passo)."
  "$host" --db "$db" --user DEMO --gui
fi
