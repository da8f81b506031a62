#!/usr/bin/env bash
# One command: sets up a fresh Debian 12 or 13 machine (as root), builds
# everything and runs every test. BUILD_DIR chooses the build folder (default: build/).
# Then a second build with clang in $BUILD_DIR/sanitize runs the unit and
# sequence tests under the address and undefined-behaviour sanitizers, and
# each libFuzzer target for a few seconds (CORVANE_FUZZ_SECONDS, default 4).
# The same sources are built as Windows programs (MinGW-w64) in
# WINDOWS_BUILD_DIR (default: build-windows/): their journeys under Wine run
# with the Linux tests, their own tests under Wine. Last, the other
# supported Debian release (13 from 12, 12 from 13) builds the tree in a
# fresh root of its own, runs the unit and sequence tests and makes its own
# package (scripts/test-other-release.sh), which is left in BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
sanitize=$build/sanitize

windows_build=${WINDOWS_BUILD_DIR:-$root/build-windows}
# In CI every compiler warning of ours is an error.
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi

"$root/scripts/install-packages.sh"
cmake -S "$root" -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCORVANE_WERROR=$werror
cmake --build "$windows_build" -j"$(nproc)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_WINDOWS_BUILD_DIR="$windows_build" -DCORVANE_WERROR=$werror
cmake --build "$build" -j"$(nproc)"
# Serially: the network tests make namespaces and time their probes.
ctest --test-dir "$build" --output-on-failure --timeout 600

cmake -S "$root" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_SANITIZE=ON \
  -DCORVANE_FUZZ_SECONDS="${CORVANE_FUZZ_SECONDS:-4}" -DCORVANE_WERROR=$werror
cmake --build "$sanitize" -j"$(nproc)"
ctest --test-dir "$sanitize" --output-on-failure --timeout 600

# The Windows build's own tests, under Wine.
ctest --test-dir "$windows_build" --output-on-failure --timeout 600

# The other Debian release, in a fresh root of its own.
"$root/scripts/test-other-release.sh" "$build"
