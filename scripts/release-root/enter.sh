#!/usr/bin/env bash
# Makes ROOT a machine of its own and runs COMMAND there. Run as the first
# process of fresh mount, process and network namespaces (unshare --mount
# --pid --net --fork --propagation private): mounts what a booted system has
# (proc, sys, a /dev with fresh pseudo-terminals, /run, /tmp), the source
# tree read-only on /src and the compiler cache on /ccache, then makes ROOT
# the top of the mount tree with pivot_root and unmounts the host's tree,
# so nothing of the host is reachable by path and /proc/self/exe shows
# paths inside ROOT.
#
#   enter.sh ROOT SOURCE CCACHE COMMAND [ARGS...]
set -euo pipefail
. "$(dirname "$0")/../lib/debian-root.sh"
root=$1
source=$2
ccache=$3
shift 3

close_host_descriptors

# The network namespace is new: only loopback, for the tests that talk to
# themselves.
ip link set lo up

mount_booted_system "$root"

mkdir -p "$root/src" "$root/ccache"
mount --bind -o ro "$source" "$root/src"
mount --bind "$ccache" "$root/ccache"

leave_host_tree "$root"
exec env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 CI="${CI:-}" TERM=dumb "$@"
