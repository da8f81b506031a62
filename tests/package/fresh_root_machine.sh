#!/usr/bin/env bash
# The fresh Debian root's side of the journey, run as root inside it by
# fresh_root_enter.sh (the root is already the top of the mount tree; the
# host's tree is still mounted below /.old-root and goes first).
#
#   fetch DEB                             download what installing DEB needs
#   journey LINE DEB DEVICE_IP            the whole journey, offline
#
# What the administrator and the user do is marked as theirs; the rest makes
# the machine what a stock desktop is (a user, a default browser).
set -euo pipefail
umount -l /.old-root
rmdir /.old-root
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
phase=$1
shift

fail() { echo "FAIL: $*"; exit 1; }
started=
step() { started=$EPOCHREALTIME; echo "--- $*"; }
took() { awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "--- took %.1f s\n", b - a }'; }

if [[ $phase == fetch ]]; then
  said=$(apt-get install -y --download-only "$1" 2>&1) || { echo "$said"; fail "apt could not fetch what $1 needs"; }
  grep -E '^(Need to get|[0-9]+ upgraded)' <<<"$said" || true
  exit 0
fi

line=$1 deb=$2 device_address=$3
user=dana
port=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0
[[ $(readlink /proc/self/exe) == /usr/bin/readlink ]] ||
  fail "/proc/self/exe shows $(readlink /proc/self/exe): the root is not the top of its mount tree"
[[ -c /dev/ttyUSB0 && $(readlink -f "$port") == /dev/ttyUSB0 ]] || fail "the serial adapter $port is missing"

# ---- the machine as a stock desktop has it ----
ip link set lo up
mkdir -m 1777 /tmp/.X11-unix
# The desktop's default web browser: a stand-in that fetches the page it is
# given over HTTP, registered for web pages as a browser package does.
cat >/usr/local/bin/web-browser <<'EOF'
#!/bin/bash
# fetches $1 (http://HOST[:PORT]/PATH) into ~/fetched-page
url=${1#http://}
hostport=${url%%/*}
path=/${url#*/}
[[ $url == */* ]] || path=/
host=${hostport%:*}
port=80
[[ $hostport == *:* ]] && port=${hostport##*:}
exec 3<>"/dev/tcp/$host/$port"
printf 'GET %s HTTP/1.0\r\nHost: %s\r\n\r\n' "$path" "$hostport" >&3
cat <&3 >"$HOME/fetched-page"
EOF
chmod 755 /usr/local/bin/web-browser
printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Web Browser' 'Exec=/usr/local/bin/web-browser %u' \
  'MimeType=text/html;x-scheme-handler/http;' >/usr/share/applications/web-browser.desktop
printf '%s\n' '[Default Applications]' 'text/html=web-browser.desktop' 'x-scheme-handler/http=web-browser.desktop' \
  >/etc/xdg/mimeapps.list
useradd -m -s /bin/bash "$user"

# Every path of the machine's own file system but the users' homes and the
# package cache (the host's, mounted in): compared before and after.
# The PIDs of the connection processes running in this root.
connection_processes() {
  grep -lx corvane-link /proc/[0-9]*/comm 2>/dev/null | cut -d/ -f3 || true
}
machine_files() {
  find / -xdev \( -path /home -o -path /root -o -path /var/cache/apt/archives -o -path /mnt \) -prune \
    -o -print | sort
}
# The one administrator command: the device's address and port, and the
# user who may dial (this end of the link takes the address beside it).
administrator_sets_up_the_device() {
  echo "# corvane-setup --port $port --address $device_address --user $user --yes"
  corvane-setup --port "$port" --address "$device_address" --user "$user" --yes
}

# expect_grants LINK_MODE ECHO_MODE: what the postinst left on the helpers.
expect_grants() {
  local link=/usr/libexec/corvane/corvane-link echo_helper=/usr/libexec/corvane/corvane-echo
  [[ $(stat -c '%a %U:%G' "$link") == "$1 root:dip" && $(stat -c '%a %U:%G' "$echo_helper") == "$2 root:root" ]] ||
    fail "the helpers are $(stat -c '%a %U:%G' "$link" "$echo_helper" | tr '\n' ' ')"
  echo "# corvane-link is $1 root:dip, corvane-echo $2 root:root"
}

# walk WHAT DISPLAY LINK_MODE ECHO_MODE [APT_OPTION...]: the administrator
# installs the package and sets the device up, the user dials from the menu
# on DISPLAY and the device's page is fetched, the administrator purges the
# package and no file of ours is left.
walk() {
  local what=$1 display=$2 link_mode=$3 echo_mode=$4
  shift 4
  echo "=== $what"
  machine_files >/tmp/files-before

  # ===== the administrator =====
  step "administrator: apt install${*:+ $*} ./$(basename "$deb")"
  (cd "$(dirname "$deb")" && apt install -y "$@" "./$(basename "$deb")") >/tmp/apt-install.log 2>&1 ||
    { cat /tmp/apt-install.log; fail "apt install failed"; }
  grep -E '^[0-9]+ upgraded' /tmp/apt-install.log || true
  grep -i setuid /tmp/apt-install.log || true
  expect_grants "$link_mode" "$echo_mode"
  took
  step "administrator: the device's setup"
  administrator_sets_up_the_device
  took

  # ===== the user, in a fresh login =====
  step "user $user: the menu's dialgate under Xvfb with openbox, OK, the device's page"
  local session_status=0
  setpriv --reuid="$user" --regid="$user" --init-groups --reset-env \
    env DISPLAY="$display" LEAVE_LINK_UP="${LEAVE_LINK_UP:-0}" bash /mnt/fresh_root_session.sh || session_status=$?
  took
  ((session_status == 0)) || fail "the user's journey did not reach the device's page"

  # ===== the administrator removes the package =====
  step "administrator: apt purge corvane"
  local links_before
  links_before=$(connection_processes | wc -l)
  apt purge -y corvane >/tmp/apt-purge.log 2>&1 || { cat /tmp/apt-purge.log; fail "apt purge failed"; }
  # The removal hangs up every live link and says so; none runs on from a
  # deleted file.
  grep -q '^corvane: hanging up every live link' /tmp/apt-purge.log || { cat /tmp/apt-purge.log; fail "the removal did not say it hangs links up"; }
  if [[ ${LEAVE_LINK_UP:-0} == 1 ]]; then
    ((links_before == 1)) || fail "the user's link was not up before the purge ($links_before connection processes)"
    grep -q "^Device: hung up (user $user's link, pid " /tmp/apt-purge.log || { cat /tmp/apt-purge.log; fail "the removal did not name the link it hung up"; }
  fi
  [[ -z $(connection_processes) ]] || fail "a connection process outlived the purge: $(connection_processes)"
  grep "hung up" /tmp/apt-purge.log || true
  machine_files >/tmp/files-after
  # What the package's dependencies brought stays (apt purge leaves them); any
  # other new path is what we left behind.
  cat /var/lib/dpkg/info/*.list | sort -u >/tmp/files-of-packages
  local left ours
  left=$(comm -13 /tmp/files-before /tmp/files-after | comm -23 - /tmp/files-of-packages | grep -vxE "$(
    # dpkg's and apt's own records of what happened, and the caches that the
    # dependencies' triggers rebuild
    printf '%s|' '/var/lib/dpkg/.*' '/var/log/.*' '/var/cache/.*' '/etc/ld\.so\.cache' \
      '/usr/share/icons/hicolor/icon-theme\.cache' '/usr/lib/x86_64-linux-gnu/gdk-pixbuf.*/loaders\.cache'
    echo '/nothing')" || true)
  ours=$(grep -i corvane /tmp/files-after || true)
  [[ -z $left && -z $ours ]] || fail "the purge left behind: $left $ours"
  took
  echo "the purge left no file of ours; $(comm -13 /tmp/files-before /tmp/files-after | wc -l) new paths belong to the dependencies"
}

# The first round leaves the user's link up: the purge must end it.
LEAVE_LINK_UP=1 walk "a stock desktop: file capabilities, the link left up for the purge" :0 754 755
# An administrator who installs no recommended packages has no setcap
# (libcap2-bin is only recommended): the postinst falls back to setuid root,
# and the same journey works through it.
apt purge -y libcap2-bin >/tmp/apt-purge.log 2>&1 || { cat /tmp/apt-purge.log; fail "apt purge libcap2-bin failed"; }
walk "without recommended packages, so without setcap: setuid root" :1 4754 4755 --no-install-recommends
