#!/usr/bin/env bash
# Installs the Debian packages that a task needs, when one is missing. As root it installs
# them; otherwise it prints the exact command to run and stops.
#
#   scripts/install-deps.sh [GROUP]...     GROUP: build demo postgres tests format
#                                          (no GROUP: every group)
#
#   build     compiling everything (scripts/build.sh)
#   demo      running the demo: ./run-demo.sh installs build and demo
#   postgres  the PostgreSQL server: ./run-demo.sh --postgres adds it, as do the tests
#   tests     what only the tests and CI use: ./run-tests.sh installs every group
#   format    the format check (scripts/check-format.sh, in CI)
#
# One package a line, each with what needs it, in the first group that needs it.
set -euo pipefail

build=(
  build-essential
  cmake
  ninja-build
  pkg-config
  qt6-base-dev      # Widgets, Gui, PrintSupport, Sql, Test
  libsqlite3-dev    # the embedded server's storage
  libpq-dev         # the PostgreSQL backend's client
  libxlsxwriter-dev # .xlsx export
  libqpdf-dev       # bookmarks added to finished PDF files
)

demo=(
  fonts-liberation # "Arial" of the report's layout resolves to Liberation Sans
  poppler-utils    # pdfinfo: run-demo.sh counts the PDF's pages (the tests read PDFs with pdftotext)
  qt6-translations-l10n # Qt's own dialogs (print, file chooser, buttons) in the module's language
)

postgres=(
  postgresql-15 # the server: run-demo.sh --postgres and the tests start a throwaway cluster
)

tests=(
  clang              # the asan and fuzz presets: the sanitizers and libFuzzer under clang
  libclang-rt-dev    # their runtime libraries
  libqt6sql6-sqlite  # tst_qtsqldriver: the pass-through driver over QSQLITE
  libqt6sql6-psql    # tst_qtsqlpostgres: the pass-through driver over QPSQL
  sqlite3            # tst_databasefile: the sqlite3 shell holds a lock on a file
  qpdf               # tst_pdfoutline reads the bookmarks back with qpdf --json
  fonts-dejavu-core  # a font with ligatures: the page painter test shows such text is left to layout
  fonts-liberation2  # Liberation Sans 2, with substitutions: the page painter test still places its text as glyphs
  python3-openpyxl   # the workbook tests read .xlsx files back
  locales            # pt_BR locale source: the workbook test writes numbers under a comma-decimal locale
)

format=(
  clang-format # scripts/check-format.sh checks that every C++ file is formatted
)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build demo postgres tests format)

packages=()
for group in "${groups[@]}"; do
  case "$group" in
    build) packages+=("${build[@]}") ;;
    demo) packages+=("${demo[@]}") ;;
    postgres) packages+=("${postgres[@]}") ;;
    tests) packages+=("${tests[@]}") ;;
    format) packages+=("${format[@]}") ;;
    *)
      echo "install-deps: unknown group \"$group\" (build, demo, postgres, tests, format)" >&2
      exit 2
      ;;
  esac
done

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
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
