#!/usr/bin/env bash
# The whole journey on a fresh Debian machine of the release the package was
# built on (12 or 13), as a new user would walk it: a root made by mmdebstrap
# from the package archive (a stock desktop's pieces: X, openbox, a default
# browser), the package installed with apt, the administrator's one setup
# step, then an ordinary user's menu start of dialgate, OK, and the device's
# page fetched by the desktop's browser; at last `apt purge corvane` leaves
# no file of ours.
#
# The machine runs in namespaces of its own: its network (where the link
# comes up; it has no route to the archive, so the install is offline from
# a cache), its processes, and its mounts, where the root is the top of the
# mount tree (pivot_root), so /proc/self/exe shows paths inside it. The
# demo device runs in another network namespace, its pseudo-terminal given
# to the machine as /dev/ttyUSB0 with a /dev/serial/by-id name, as udev
# names a USB serial adapter.
#
#   fresh_root_test.sh BUILD_DIR PACKAGE_VERSION PRESS_PROGRAM
#
# Downloaded packages are kept in $CORVANE_TEST_CACHE/debs (default
# /var/cache/corvane-test), and the made root as a tarball named after its
# package list, so a second run downloads nothing and makes no root.
set -euo pipefail
build=$1
version=$2
press=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/debian-root.sh"
cache=${CORVANE_TEST_CACHE:-/var/cache/corvane-test}

fail() { echo "FAIL: $*"; exit 1; }
cannot_run() {
  [[ ${CI:-} == true ]] && fail "$* (CI must run this test)"
  echo "SKIP: $*"
  exit 77
}
[[ $(id -u) -eq 0 ]] || cannot_run "making and entering a Debian root needs root"
for tool in mmdebstrap cpack unshare pivot_root ip tar sha256sum; do
  command -v "$tool" >/dev/null || cannot_run "$tool is missing (scripts/install-packages.sh installs it)"
done
[[ -c /dev/net/tun ]] || cannot_run "/dev/net/tun is missing"
[[ -x $build/bin/corvane-demo-device && -x $press ]] || fail "build corvane-demo-device and $(basename "$press") first"

# What a stock Debian desktop has that the journey needs, beyond minbase:
# an X server, a window manager, xdg-utils (which the package recommends),
# setcap, ip, and the tools that add users.
# The package depends on the libraries of the release that built it.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ $suite == bookworm || $suite == trixie ]] || cannot_run "this machine is not Debian 12 or 13 ('$suite')"
root_packages=xvfb,xfonts-base,xauth,openbox,xdg-utils,libcap2-bin,iproute2,passwd,adduser
# The addresses of the link: the machine has no other network, so any pair;
# the PC's is the one corvane-setup gives it beside the device's.
pc_address=10.213.9.1
device_address=10.213.9.2

scratch=$(mktemp -d /var/tmp/corvane-fresh-root.XXXXXX)
talk=$scratch/talk
root=$scratch/root
mkdir -p "$talk" "$root" "$cache/debs"
chmod 755 "$scratch" "$talk"
machine_ns=corvane-machine-$$
device_ns=corvane-device-$$
device_pid=
press_pid=
cleanup() {
  set +e
  [[ -n $press_pid ]] && kill "$press_pid" 2>/dev/null
  if [[ -n $device_pid ]]; then
    kill "$device_pid" 2>/dev/null
    wait "$device_pid" 2>/dev/null
  fi
  ip netns del "$machine_ns" 2>/dev/null
  ip netns del "$device_ns" 2>/dev/null
  # Every mount of the machine lived in its own namespace, gone with it.
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT

started=
step() { started=$EPOCHREALTIME; echo "--- $*"; }
took() { awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "--- took %.1f s\n", b - a }'; }

# ---- the package ----
step "building the package"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/out/corvane_"$version"_*.deb)
took

# ---- the root: from the cache, or made by mmdebstrap ----
tarball=$(cached_root_tarball "$suite" "$root_packages" "$cache" root "$scratch")
step "unpacking the root ($(basename "$tarball"))"
tar -C "$root" -xf "$tarball"
cp "$deb" "$root/root/"
cp "$here/fresh_root_machine.sh" "$here/fresh_root_session.sh" "$talk/"
took

# enter_machine NETWORK_NAMESPACE|- PHASE [ARGS]: runs fresh_root_machine.sh
# PHASE inside the root, in mount and process namespaces of its own, in the
# given network namespace ("-": the host's).
enter_machine() {
  local network=$1
  shift
  local run=(unshare --mount --pid --fork --propagation private
             bash "$here/fresh_root_enter.sh" "$root" "$talk" "$cache/debs" "$@")
  if [[ $network == - ]]; then "${run[@]}"; else ip netns exec "$network" "${run[@]}"; fi
}

# ---- what the administrator's apt will need, fetched while there is a network ----
step "fetching the package's dependencies into the cache"
enter_machine - fetch "/root/$(basename "$deb")" || fail "fetching the dependencies failed"
took

# ---- the device, at the far end of a serial line ----
step "starting the demo device"
ip netns add "$device_ns"
ip -n "$device_ns" link set lo up
ip netns exec "$device_ns" "$build/bin/corvane-demo-device" "$device_address" "$pc_address" \
  >"$talk/device.out" 2>"$talk/device.log" &
device_pid=$!
line=
for _ in $(seq 100); do
  if read -r word path <"$talk/device.out" 2>/dev/null && [[ $word == ready ]]; then
    line=$path
    break
  fi
  kill -0 "$device_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $line ]] || fail "the demo device did not start: $(cat "$talk/device.log")"
took

# ---- the journey ----
step "the journey in the fresh root"
ip netns add "$machine_ns"
# The user's hand on the keyboard: presses OK once dialgate's main window
# has the focus, on the machine's display of each round.
ip netns exec "$machine_ns" "$press" "Corvane V1.2" 60 :0 :1 >"$talk/press.log" 2>&1 &
press_pid=$!
status=0
enter_machine "$machine_ns" journey "$line" "/root/$(basename "$deb")" "$device_address" ||
  status=$?
wait "$press_pid" || status=1
press_pid=
echo "the user's press: $(cat "$talk/press.log")"
echo "the device: $(grep -c '^served ' "$talk/device.out") pages served: $(grep '^served ' "$talk/device.out" | tr '\n' ' ')"
if ((status != 0)); then
  echo "the device said:"
  cat "$talk/device.log"
fi
took
((status == 0)) || fail "the journey in the fresh root failed"
echo "from apt install to the device's page and back to nothing, as an ordinary user on a fresh $suite"
