#!/usr/bin/env bash
# Makes ROOT a fresh machine of its own, with the host's network, and runs
# COMMAND there as root. Run as the first process of fresh mount and process
# namespaces (unshare --mount --pid --fork --propagation private): mounts what
# a booted system has (proc, sys, a /dev with the TUN device and fresh
# pseudo-terminals, /run, /tmp), binds CACHE on /var/cache/corvane-test (the
# test command's own cache of roots and packages), then leaves the host's tree.
#
#   enter-machine.sh ROOT CACHE COMMAND [ARGS...]
set -euo pipefail
. "$(dirname "$0")/../lib/debian-root.sh"
root=$1
cache=$2
shift 2

close_host_descriptors

mount_booted_system "$root"
add_tun_device "$root"
mkdir -p "$root/var/cache/corvane-test"
mount --bind "$cache" "$root/var/cache/corvane-test"
leave_host_tree "$root"
exec env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  CI="${CI:-}" TERM=dumb "$@"
