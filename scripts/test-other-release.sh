#!/usr/bin/env bash
# The same tree on the other Debian release this project supports (Debian 13
# from a Debian 12 machine, Debian 12 from a Debian 13 one): a fresh root made
# by mmdebstrap from the package archive, where scripts/debian-packages.txt
# must resolve, the tree (mounted read-only) builds with warnings as errors,
# the unit and sequence tests pass, and that release's package builds and
# passes that release's lintian. The package is left in OUT_DIR.
#
#   scripts/test-other-release.sh [OUT_DIR]      (as root; default: build/)
#
# CORVANE_RELEASE_SUITE names the release instead (bookworm, trixie).
# Downloaded packages are kept in $CORVANE_TEST_CACHE/debs (default
# /var/cache/corvane-test), the made root as a tarball named after its
# package list, and the compiler's cache in ccache-SUITE, so a later run
# downloads nothing and compiles only what changed.
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
. "$tree/scripts/lib/debian-root.sh"
out=${1:-$tree/build}
cache=${CORVANE_TEST_CACHE:-/var/cache/corvane-test}

fail() { echo "other release: FAIL: $*"; exit 1; }
cannot_run() {
  [[ ${CI:-} == true ]] && fail "$* (CI must run this check)"
  echo "other release: SKIP: $*"
  exit 0
}
[[ $(id -u) -eq 0 ]] || cannot_run "making and entering a Debian root needs root"
for tool in mmdebstrap unshare pivot_root ip tar sha256sum; do
  command -v "$tool" >/dev/null || cannot_run "$tool is missing (scripts/install-packages.sh installs it)"
done

host_release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [[ -n ${CORVANE_RELEASE_SUITE:-} ]]; then
  suite=$CORVANE_RELEASE_SUITE
elif [[ $host_release == 13 ]]; then
  suite=bookworm
else
  suite=trixie
fi
# What building the programs, the tests and the package needs (a part of
# scripts/debian-packages.txt, all of which is resolved inside), and ccache.
root_packages=cmake,ninja-build,g++,libgtest-dev,libgmock-dev,libbenchmark-dev,libncurses-dev,libfltk1.3-dev
root_packages+=,libx11-dev,libxtst-dev,libpng-dev,python3,dpkg-dev,file,lintian,ccache

scratch=$(mktemp -d /var/tmp/corvane-other-release.XXXXXX)
cleanup() { rm -rf --one-file-system "$scratch"; }
trap cleanup EXIT
mkdir -p "$scratch/root" "$scratch/out" "$cache/debs" "$cache/ccache-$suite" "$out"

began=$EPOCHREALTIME
started=
step() { started=$EPOCHREALTIME; echo "--- $*"; }
took() { awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "--- took %.1f s\n", b - a }'; }

tarball=$(cached_root_tarball "$suite" "$root_packages" "$cache" build-root "$scratch")
step "unpacking the root ($(basename "$tarball"))"
tar -C "$scratch/root" -xf "$tarball"
cp "$tree/scripts/release-root/inside.sh" "$scratch/root/inside.sh"
mkdir "$scratch/root/out"
took

status=0
unshare --mount --pid --net --fork --propagation private \
  bash "$tree/scripts/release-root/enter.sh" "$scratch/root" "$tree" "$cache/ccache-$suite" \
  bash /inside.sh /out || status=$?
cp "$scratch"/root/out/*.deb "$out/" 2>/dev/null || true
awk -v a="$began" -v b="$EPOCHREALTIME" -v s="$suite" \
  'BEGIN { printf "other release: %s took %d min %d s\n", s, (b - a) / 60, (b - a) % 60 }'
((status == 0)) || fail "the tree does not build, pass or package on $suite"
echo "other release: $suite passed; its package is in $out"
