#!/usr/bin/env bash
# Installs the Debian packages that the build, the demo and the tests need, when one is missing.
# As root it installs them; otherwise it prints the exact command to run and stops.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang-format # .ci/run checks that every C++ file is formatted
  clang libclang-rt-dev # the fuzz preset: libFuzzer and the sanitizers under clang
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc
  libsqlite3-dev sqlite3
  postgresql-15 libpq-dev libqt6sql6-psql # the PostgreSQL backend, its client, and Qt's pass-through driver
  libxlsxwriter-dev
  libqpdf-dev qpdf # bookmarks added to finished PDF files; the test reads them back with qpdf --json
  fonts-liberation
  fonts-dejavu-core # a font with ligatures: the page painter test shows such text is left to layout
  poppler-utils xvfb python3-openpyxl bsdextrautils
  locales # pt_BR locale source: the workbook test writes numbers under a comma-decimal locale
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
