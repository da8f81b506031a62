# Shared by the package tests (sourced): a dial that proves which connection
# program a corvane-dial started. The entry's serial device does not exist, so
# the connection program itself fails with RAS error 608; a corvane-dial that
# found no connection program fails with 633 instead.
#
#   probe_dial CORVANE_DIAL SCRATCH_DIR
probe_dial() {
  local dial=$1 scratch=$2
  mkdir -p "$scratch/config/corvane"
  printf '[Probe]\ndevice=%s/no-such-tty\nlocal=10.213.77.1\nremote=10.213.77.2\n' "$scratch" \
    >"$scratch/config/corvane/phonebook.ini"
  local said
  # Root's links are recorded in /run/corvane: the probe's goes to a private
  # one, in a mount namespace of its own, and leaves nothing on the machine.
  # The mount point is made as root's record folder is (0700), and only for
  # this probe: a 0755 one left behind would be refused by every later link.
  local made=0 status=0
  [[ -e /run/corvane ]] || { mkdir -m 0700 /run/corvane && made=1; }
  said=$(XDG_CONFIG_HOME=$scratch/config unshare --mount --propagation private \
           sh -c 'mount -t tmpfs -o mode=0700 corvane-probe /run/corvane && exec "$0" up Probe' "$dial" 2>&1) ||
    status=$?
  ((made)) && rmdir /run/corvane
  ((status != 0)) || {
    echo "FAIL: $dial up Probe succeeded on a serial device that does not exist"
    return 1
  }
  if [[ $said != *"error 608"* ]]; then
    echo "FAIL: $dial did not reach its connection program; it said:"
    echo "$said"
    return 1
  fi
}
