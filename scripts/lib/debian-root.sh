# Sourced by the scripts that test in a fresh Debian root of their own (the
# package's journey on a new machine, the other supported release): how the
# root is made and kept, and what a booted system mounts in it. The caller
# defines step, took and fail.

# cached_root_tarball SUITE PACKAGES CACHE NAME SCRATCH
# Prints the path of a minbase root of SUITE with PACKAGES (comma-separated)
# as a tarball in CACHE, named NAME-SUITE-KEY.tar after its package list, and
# makes it with mmdebstrap when it is not there yet. The archive's packages go
# through CACHE/debs both ways: what is there is not downloaded again, what was
# downloaded is kept. The package lists stay in the root, so apt inside it can
# resolve dependencies.
cached_root_tarball() {
  local suite=$1 packages=$2 cache=$3 name=$4 scratch=$5
  local key tarball
  key=$(printf '%s\n' "$suite" minbase "$packages" | sha256sum | cut -c1-16)
  tarball=$cache/$name-$suite-$key.tar
  if [[ ! -s $tarball ]]; then
    step "making a $suite root with mmdebstrap ($packages)" >&2
    mkdir -p "$cache/debs"
    mmdebstrap --variant=minbase --format=tar --include="$packages" --skip=essential/unlink \
      --skip=cleanup/apt/lists \
      --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
      --setup-hook="sync-in $cache/debs /var/cache/apt/archives/" \
      --customize-hook="sync-out /var/cache/apt/archives $cache/debs" \
      "$suite" "$tarball.part" >"$scratch/mmdebstrap.log" 2>&1 ||
      { tail -30 "$scratch/mmdebstrap.log" >&2; rm -f "$tarball.part"; fail "mmdebstrap failed"; }
    mv "$tarball.part" "$tarball"
    took >&2
  fi
  echo "$tarball"
}

# mount_booted_system ROOT
# Run in fresh mount namespaces: ROOT bound on itself (so pivot_root can make
# it the top of the tree) with proc, sys, a /dev of the host's plain nodes and
# fresh pseudo-terminals, /run with its lock folder, and /tmp.
mount_booted_system() {
  local root=$1 node
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount -t tmpfs -o mode=0755,nosuid dev "$root/dev"
  for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
  mount -t tmpfs -o mode=0755,nosuid,nodev run "$root/run"
  mkdir -m 1777 "$root/run/lock"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
}

# close_host_descriptors
# Nothing of the host's stays open in the machine (a test runner's log, say):
# closes every descriptor of this shell above standard error.
close_host_descriptors() {
  local fd
  for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    ((fd > 2)) && eval "exec $fd>&-" 2>/dev/null || true
  done
}

# add_tun_device ROOT
# The TUN device as Debian's udev leaves it (0666), whatever the host did
# with its own.
add_tun_device() {
  mkdir -p "$1/dev/net"
  mknod -m 0666 "$1/dev/net/tun" c 10 200
}

# leave_host_tree ROOT
# Makes ROOT (mounted by mount_booted_system) the top of the mount tree with
# pivot_root and unmounts the host's tree, so nothing of the host is
# reachable by path and /proc/self/exe shows paths inside ROOT. The shell
# ends up in / of ROOT.
leave_host_tree() {
  cd "$1"
  mkdir .old-root
  pivot_root . .old-root
  umount -l /.old-root
  rmdir /.old-root
  cd /
}
