#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack, checked by lintian
# (no errors), installed with apt-get, its programs run (the versions, the
# connection program, the menu's starter, dialgate's main window under a
# private Xvfb), and removed again, leaving the machine as it was; then
# installed once more under a dpkg-statoverride, which the postinst obeys.
#   debian_package_test.sh BUILD_DIR VERSION PACKAGE_VERSION
# VERSION is what the programs say; PACKAGE_VERSION the package's, which
# names the Debian release it was built for (1.2+deb12).
set -euo pipefail
build=$1
version=$2
package_version=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/probe_dial.sh"

fail() { echo "FAIL: $*"; exit 1; }
# Skips where it cannot run, except under CI=true, where a skip would hide
# that the package was never tried.
cannot_run() {
  [[ ${CI:-} == true ]] && fail "$* (CI must run this test)"
  echo "SKIP: $*"
  exit 77
}
[[ $(id -u) -eq 0 ]] || cannot_run "installing a package needs root"
for tool in lintian apt-get dpkg-deb Xvfb xwininfo xprop getcap setpriv; do
  command -v "$tool" >/dev/null || cannot_run "$tool is missing (scripts/install-packages.sh installs it)"
done
# The test would replace or mix with what this machine has.
dpkg-query -W -f='${Status}' corvane 2>/dev/null | grep -q installed &&
  cannot_run "a corvane package is installed on this machine"
[[ -e /etc/corvane ]] && cannot_run "/etc/corvane exists on this machine"
link=/usr/libexec/corvane/corvane-link
dpkg-statoverride --list "$link" >/dev/null && cannot_run "this machine has a dpkg-statoverride on $link"

scratch=$(mktemp -d /tmp/corvane-package-test.XXXXXX)
installed=0
overridden=0
xvfb_pid=
cleanup() {
  set +e
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  ((installed)) && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq corvane >/dev/null 2>&1
  ((overridden)) && dpkg-statoverride --remove "$link"
  rm -rf "$scratch"
}
trap cleanup EXIT

# ---- build and check ----
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/out/corvane_"$package_version"_*.deb)
echo "built $(basename "$deb")"
# lintian warns when run as root; its findings come on standard output.
lintian --fail-on error --display-level ">=info" "$deb" 2>/dev/null | tee "$scratch/lintian.txt" ||
  fail "lintian found errors"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$scratch/files"

# ---- install ----
packages_before=$(dpkg-query -W -f='${Package} ${Version}\n' | sort)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install failed"; }
installed=1
packages_installed=$(dpkg-query -W -f='${Package} ${Version}\n' | sort)
[[ $(comm -13 <(echo "$packages_before") <(echo "$packages_installed")) == "corvane $package_version" ]] ||
  fail "installing brought other packages: $(comm -13 <(echo "$packages_before") <(echo "$packages_installed"))"
[[ $(dpkg-query -W -f='${Conffiles}' corvane | awk '{print $1}' | sort | tr '\n' ' ') == \
   "/etc/corvane/current.cfg /etc/corvane/phonebook.ini /etc/corvane/registry.reg " ]] ||
  fail "the files in /etc/corvane are not conffiles"

# ---- what the postinst granted ----
# The connection program: the group dip may run it, with CAP_NET_ADMIN. The
# echo helper: anyone may run it, with CAP_NET_RAW. An upgrade unpacks fresh
# files without capabilities, so a reinstall must give them back.
echo_helper=/usr/libexec/corvane/corvane-echo
expect_grants() {
  [[ $(stat -c '%a %U:%G' "$link") == "754 root:dip" ]] ||
    fail "$1: $link is $(stat -c '%a %U:%G' "$link"), not 754 root:dip"
  [[ $(getcap "$link") == "$link cap_net_admin=ep" ]] || fail "$1: $link has the capabilities '$(getcap "$link")'"
  [[ $(stat -c '%a %U:%G' "$echo_helper") == "755 root:root" &&
     $(getcap "$echo_helper") == "$echo_helper cap_net_raw=ep" ]] ||
    fail "$1: $echo_helper is $(stat -c '%a %U:%G' "$echo_helper") with '$(getcap "$echo_helper")'"
}
expect_grants "after the install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install --reinstall failed"; }
expect_grants "after a reinstall"
# Anyone outside dip cannot start the connection program at all. (Through a shell: setpriv execs
# its command while it still holds root's capabilities.)
said=$(setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c 'exec "$0" --version' "$link" 2>&1) &&
  fail "a user outside dip ran $link: $said"
[[ $said == *"Permission denied"* ]] || fail "a user outside dip starting $link got: $said"

# ---- run what was installed ----
for program in dialgate readyscan corvane-dial; do
  said=$("/usr/bin/$program" --version)
  [[ $said == "$program (Corvane) $version" ]] || fail "$program --version said: $said"
done
/usr/bin/corvane-dial --help >/dev/null || fail "corvane-dial --help failed"
said=$(/usr/sbin/corvane-setup --version)
[[ $said == "corvane-setup (Corvane) $version" ]] || fail "corvane-setup --version said: $said"
for page in dialgate install readyscan; do
  [[ -s /usr/share/corvane/help/$page.html ]] || fail "the help page $page.html is not installed"
done
for page in dialgate.1 readyscan.1 corvane-dial.1 corvane-phonebook.5 corvane-setup.8; do
  man -w "${page%.*}" >/dev/null 2>&1 || fail "man finds no ${page%.*}"
done

user=$scratch/user
mkdir -p "$user/home" "$user/run"
chmod 700 "$user/run"
as_user() { env -i HOME="$user/home" XDG_RUNTIME_DIR="$user/run" PATH=/usr/bin:/bin "$@"; }
# The examples in /etc/corvane are comments only: no entry is in force.
status=$(as_user /usr/bin/corvane-dial status) || fail "corvane-dial status failed: $status"
[[ $status == "no phonebook entries"* ]] || fail "corvane-dial status said: $status"
probe_dial /usr/bin/corvane-dial "$scratch/dial"

# dialgate from the menu: the starter makes the user's Corvane folder with a
# copy of the settings template, and the main window comes up there.
display=
for n in $(seq 90 130); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
[[ -n $display ]] || fail "no free X display number"
Xvfb "$display" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$user/home/.config/corvane"
# A browser for .html, so dialgate goes straight to its main window.
printf 'REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.html]\n@="htmlfile"\n\n[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\n@="/bin/true %%1"\n' \
  >"$user/home/.config/corvane/registry.reg"
exec_line=$(grep '^Exec=' /usr/share/applications/dialgate.desktop | cut -d= -f2-)
[[ $exec_line == "/usr/libexec/corvane/corvane-start dialgate" ]] || fail "the menu entry runs: $exec_line"
# Started directly (not through the shell function), so that $! is dialgate.
env -i HOME="$user/home" XDG_RUNTIME_DIR="$user/run" PATH=/usr/bin:/bin DISPLAY="$display" $exec_line \
  >"$scratch/dialgate.log" 2>&1 &
dialgate_pid=$!
window=
for _ in $(seq 200); do
  window=$(xwininfo -display "$display" -root -tree 2>/dev/null | awk '/"Corvane V1.2"/ {print $1; exit}' || true)
  [[ -n $window ]] && break
  kill -0 "$dialgate_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $window ]] || { cat "$scratch/dialgate.log"; fail "dialgate's main window did not come up"; }
# A desktop ties a window to its menu entry when StartupWMClass names the
# window's class hint: its instance or its class.
wm_class=$(xprop -display "$display" -id "$window" WM_CLASS)
startup_class=$(grep '^StartupWMClass=' /usr/share/applications/dialgate.desktop | cut -d= -f2)
[[ $wm_class == *"\"$startup_class\""* ]] ||
  fail "the main window's $wm_class does not match the menu entry's StartupWMClass=$startup_class"
folder=$user/home/.local/share/corvane
cmp -s /etc/corvane/current.cfg "$folder/current.cfg" ||
  fail "dialgate did not give the user a copy of /etc/corvane/current.cfg"
[[ $(readlink "/proc/$dialgate_pid/cwd") == "$folder" ]] || fail "dialgate does not run in $folder"
kill "$dialgate_pid"
wait "$dialgate_pid" 2>/dev/null || true
echo "the installed dialgate showed its main window in $folder"
# A user's own settings are never replaced by the template, and
# XDG_DATA_HOME moves the folder (dialgate enters it before it looks for a
# display or a terminal, neither of which it has here).
mkdir -p -m 700 "$user/data/corvane"
printf '[init]\nconnName=Mine\n' >"$user/data/corvane/current.cfg"
as_user XDG_DATA_HOME="$user/data" /usr/libexec/corvane/corvane-start dialgate </dev/null >/dev/null 2>&1 || true
[[ $(cat "$user/data/corvane/current.cfg") == $'[init]\nconnName=Mine' ]] ||
  fail "dialgate replaced a user's current.cfg"
# The menu's readyscan runs in the folder of the device setup's starter.
[[ -x /usr/libexec/corvane/setup/install/disk1/Setup.exe ]] ||
  fail "the setup program of the menu's readyscan is not installed"

# ---- remove, and nothing is left ----
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq corvane >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get purge failed"; }
installed=0
[[ $(dpkg-query -W -f='${Package} ${Version}\n' | sort) == "$packages_before" ]] ||
  fail "the packages differ from before the test"
left=$(while read -r path; do if [[ -e $path && ! -d $path ]]; then echo "$path"; fi; done <"$scratch/files")
left+=$(for dir in /etc/corvane /usr/libexec/corvane /usr/share/doc/corvane; do if [[ -e $dir ]]; then echo "$dir"; fi; done)
[[ -z $left ]] || fail "left behind after the purge: $left"
echo "installed, ran and removed $(basename "$deb") without a trace"

# ---- an administrator's dpkg-statoverride wins over the postinst ----
dpkg-statoverride --add root root 0750 "$link"
overridden=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install with a statoverride failed"; }
installed=1
[[ $(stat -c '%a %U:%G' "$link") == "750 root:root" && -z $(getcap "$link") ]] ||
  fail "the postinst changed an overridden $link: $(stat -c '%a %U:%G' "$link") $(getcap "$link")"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq corvane >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get purge failed"; }
installed=0
dpkg-statoverride --remove "$link"
overridden=0
echo "the postinst left $link as its dpkg-statoverride says"
