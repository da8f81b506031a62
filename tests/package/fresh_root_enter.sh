#!/usr/bin/env bash
# Makes ROOT a machine of its own and runs fresh_root_machine.sh PHASE there.
# Run as the first process of fresh mount and process namespaces (unshare
# --mount --pid --fork --propagation private): mounts what a booted system
# has (proc, sys, a /dev with the TUN device and fresh pseudo-terminals, /run,
# /tmp), binds the test's folder on /mnt and the package cache on apt's
# archive folder, then makes ROOT the top of the mount tree with pivot_root
# and unmounts the host's tree, so nothing of the host is reachable by path.
# With LINE (journey phase) that pseudo-terminal becomes /dev/ttyUSB0, group
# dialout, as udev gives a USB serial adapter.
#
#   fresh_root_enter.sh ROOT TALK_DIR DEB_CACHE PHASE [LINE ARGS...]
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/debian-root.sh"
root=$1
talk=$2
debs=$3
phase=$4
shift 4

close_host_descriptors

mount_booted_system "$root"
add_tun_device "$root"

if [[ $phase == journey ]]; then
  line=$1
  dialout=$(awk -F: '$1 == "dialout" { print $3 }' "$root/etc/group")
  chown "root:$dialout" "$line"
  chmod 0660 "$line"
  touch "$root/dev/ttyUSB0"
  mount --bind "$line" "$root/dev/ttyUSB0"
  mkdir -p "$root/dev/serial/by-id"
  ln -s ../../ttyUSB0 "$root/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0"
fi

mount --bind "$talk" "$root/mnt"
mount --bind "$debs" "$root/var/cache/apt/archives"

cd "$root"
mkdir .old-root
pivot_root . .old-root
# From here on every path is the new root's, the shell included.
exec /usr/bin/bash /mnt/fresh_root_machine.sh "$phase" "$@"
