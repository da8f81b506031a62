#!/usr/bin/env bash
# The README's test command as a newcomer on another Debian release runs it:
# a clone of this tree's committed state in a fresh minimal root of SUITE
# that mmdebstrap makes from the package archive, the root the top of its
# own mount tree, with the host's network so that the command can install
# what it needs; there, as root, `bash scripts/test.sh`. Everything it prints
# is kept in LOG. For checking a release by hand: it takes as long as the
# whole command on a machine that has compiled nothing yet.
#
#   scripts/test-command-on-release.sh [SUITE [LOG]]   (as root; default: trixie)
#
# The made root is kept as a tarball in $CORVANE_TEST_CACHE (default
# /var/cache/corvane-test), which the command inside uses as its own cache.
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
. "$tree/scripts/lib/debian-root.sh"
suite=${1:-trixie}
log=${2:-$tree/build/test-command-$suite.log}
cache=${CORVANE_TEST_CACHE:-/var/cache/corvane-test}
# As CI runs it: a test that cannot run fails instead of skipping.
export CI=${CI:-true}

fail() { echo "test command on $suite: FAIL: $*"; exit 1; }
step() { echo "--- $*"; }
took() { :; }
[[ $(id -u) -eq 0 ]] || fail "making and entering a Debian root needs root"
for tool in mmdebstrap unshare pivot_root git tar; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

scratch=$(mktemp -d /var/tmp/corvane-test-command.XXXXXX)
cleanup() { rm -rf --one-file-system "$scratch"; }
trap cleanup EXIT
mkdir -p "$scratch/root" "$(dirname "$log")"

tarball=$(cached_root_tarball "$suite" ca-certificates "$cache" fresh-machine "$scratch")
tar -C "$scratch/root" -xf "$tarball"
git clone --quiet "$tree" "$scratch/root/root/corvane"
cp /etc/resolv.conf "$scratch/root/etc/resolv.conf"

began=$EPOCHREALTIME
status=0
unshare --mount --pid --fork --propagation private \
  bash "$tree/scripts/release-root/enter-machine.sh" "$scratch/root" "$cache" \
  bash -c 'cd /root/corvane && bash scripts/test.sh' >"$log" 2>&1 || status=$?
awk -v a="$began" -v b="$EPOCHREALTIME" -v s="$suite" -v st="$status" \
  'BEGIN { printf "test command on %s: exit %d after %d min %d s\n", s, st, (b - a) / 60, (b - a) % 60 }'
grep -E '^[0-9]+% tests passed|tests passed|other release:|FAIL' "$log" | tail -20 || true
((status == 0)) || fail "see $log"
