#!/usr/bin/env bash
# Inside a fresh root of another Debian release (see enter.sh): checks that
# every name in the package list resolves there, builds the read-only tree
# in /src into /build with warnings as errors, runs the unit and sequence
# tests, and builds the release's package and checks it with its lintian.
# Prints each step's time; the last line counts the tests.
#
#   inside.sh OUT_DIR      (the package is copied to OUT_DIR, in the root)
set -euo pipefail
out=$1

started=
step() { started=$EPOCHREALTIME; echo "--- $*"; }
took() { awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "--- took %.1f s\n", b - a }'; }

. /etc/os-release
echo "--- in $PRETTY_NAME: $(g++ --version | head -1), $(cmake --version | head -1)"

step "resolving every package of scripts/debian-packages.txt"
mapfile -t wanted < <(grep -v '^\s*#' /src/scripts/debian-packages.txt | sed 's/\s*$//' | grep -v '^$' | sort -u)
# A simulation resolves names and dependencies from the root's package
# lists without downloading anything.
if ! apt-get install --simulate --no-install-recommends "${wanted[@]}" >/tmp/resolve.log 2>&1; then
  grep -E '^E:|has no installation candidate|Unable to locate' /tmp/resolve.log || tail -5 /tmp/resolve.log
  echo "FAIL: scripts/debian-packages.txt does not resolve on Debian $VERSION_ID"
  exit 1
fi
took

step "building with warnings as errors (-j2)"
export CCACHE_DIR=/ccache CCACHE_BASEDIR=/
cmake -S /src -B /build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/tmp/configure.log 2>&1 ||
  { cat /tmp/configure.log; echo "FAIL: cmake could not configure"; exit 1; }
cmake --build /build -j2 >/tmp/build.log 2>&1 ||
  { grep -E -B2 -A12 'error:|warning:' /tmp/build.log | head -150; echo "FAIL: the build failed"; exit 1; }
took

step "the unit and sequence tests"
status=0
ctest --test-dir /build -L '^(unit|sequence)$' --output-on-failure --timeout 600 >/tmp/ctest.log 2>&1 || status=$?
grep -E '^[0-9]+% tests passed|^The following tests FAILED|^\s+[0-9]+ - ' /tmp/ctest.log || true
((status == 0)) || { grep -B30 -E '\*\*\*Failed|\*\*\*Timeout' /tmp/ctest.log | head -200; echo "FAIL: tests failed"; exit 1; }
took

step "the package, checked with lintian"
cpack --config /build/CPackConfig.cmake -B /tmp/package >/tmp/cpack.log 2>&1 ||
  { cat /tmp/cpack.log; echo "FAIL: cpack failed"; exit 1; }
deb=$(ls /tmp/package/corvane_*.deb)
echo "built $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
# lintian warns when run as root; its findings come on standard output.
lintian --fail-on error --display-level ">=info" "$deb" 2>/dev/null || { echo "FAIL: lintian found errors"; exit 1; }
cp "$deb" "$out/"
took
