#!/usr/bin/env bash
# Builds the Debian package of build/ (cpack -G DEB), checks that apt can meet its
# dependencies on this machine, installs it into a scratch root (dpkg -x) and runs the demo
# from the installed files alone: the installed erpdb makes the demo database and the
# installed erp-host prints the report of the last month to a PDF in batch mode.
#   scripts/check-package.sh                      after ./scripts/build.sh (CI: after the tests)
#   scripts/check-package.sh --installed BUILD    the same with cmake --install of BUILD into
#                                                 the scratch root instead of the package (a
#                                                 test of the build, tst_installeddemo)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
package=1
if [ "${1:-}" = --installed ]; then
  package=0
  build=${2:?"usage: $0 [--installed BUILD_DIR]"}
fi
[ -f "$build/CMakeCache.txt" ] || { echo "check-package: $build is not configured; run ./scripts/build.sh" >&2; exit 1; }

root=$(mktemp -d /tmp/ven111-package.XXXXXX)
trap 'rm -rf "$root"' EXIT

if [ "$package" = 1 ]; then
  rm -f "$build"/ven111_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  deb=$(ls "$build"/ven111_*.deb)
  echo "Package: $deb"
  dpkg-deb -f "$deb" Package Version Depends
  # apt resolves the package's dependencies from the archive (simulated: nothing is installed).
  apt-get install --simulate --no-install-recommends "$(realpath "$deb")" >/dev/null ||
    { echo "check-package: apt cannot meet the dependencies of $deb" >&2; exit 1; }
  dpkg -x "$deb" "$root"
else
  cmake --install "$build" --prefix "$root/usr" >/dev/null
fi
bin=$root/usr/bin

# The programs take their libraries from the scratch root, not from the build tree.
for program in erp-host erpdb; do
  if ldd "$bin/$program" | grep -E 'libven111_[a-z]+\.so' | grep -v -q "$root/"; then
    ldd "$bin/$program" >&2
    echo "check-package: $program finds its libraries outside the installed files" >&2
    exit 1
  fi
done
"$bin/erpdb" --version

db=$root/demo/erp-demo.db
pdf=$root/demo/VEN111.pdf
mkdir -p "$root/demo"
"$bin/erpdb" init "$db" --demo --scale 1
export XDG_RUNTIME_DIR=$root/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$bin/erp-host" --db "$db" --user DEMO --batch ven111 --empresa 1 \
  --de "$(date -d '-1 month' +%d/%m/%Y)" --ate "$(date +%d/%m/%Y)" --pdf "$pdf"
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
[ "${pages:-0}" -ge 1 ] || { echo "check-package: the installed host wrote no pages" >&2; exit 1; }
echo "check-package: the installed files wrote the demo report ($pages pages)."
