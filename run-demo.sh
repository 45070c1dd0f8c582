#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database and writes the VEN111 report of
# the demo data as demo/VEN111.pdf. When there is a display it then opens the ERP host's
# window (erp-host --gui) on the same database, where the menu Relatórios opens the report
# window; --no-gui stops after the PDF.
set -euo pipefail
cd "$(dirname "$0")"

gui=1
for arg in "$@"; do
  case "$arg" in
    --no-gui) gui=0 ;;
    -h|--help) echo "Uso: ./run-demo.sh [--no-gui]"; exit 0 ;;
    *) echo "run-demo.sh: opção desconhecida: $arg (use --no-gui ou nada)" >&2; exit 2 ;;
  esac
done

./scripts/build.sh

bin=build/bin
host=build/host/erp-host
db=demo/erp-demo.db
pdf=demo/VEN111.pdf
mkdir -p demo

# Qt wants a private runtime folder; root sessions and containers often have none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

# The demo data is dated relative to today, so it is made afresh on every run.
rm -f "$db" "$db-wal" "$db-shm"
"$bin/erpdb" init "$db" --demo --scale 1

# The report's period: the last month, for the demo's sales manager DEMO and company 1.
first=$(date -d '-1 month' +%d/%m/%Y)
last=$(date +%d/%m/%Y)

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
