#!/usr/bin/env bash
# The ordinary user's desktop session in the fresh root: an X server and
# openbox, then the menu entry of dialgate started as the desktop starts it
# (its Exec line), on the display DISPLAY names. The test's hand presses OK
# from outside; the device says
# when the browser fetched its page. Ends the session and hangs the link up,
# unless LEAVE_LINK_UP=1: then the package's removal must end it.
set -uo pipefail
fail() { echo "FAIL: $*"; exit 1; }
logs=$HOME/session
rm -rf "$logs"
mkdir -p "$logs"
pids=()
end_session() {
  [[ ${LEAVE_LINK_UP:-0} == 1 ]] || corvane-dial hangup Device >/dev/null 2>&1
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap end_session EXIT
show_logs() {
  echo "the session's processes:"
  for process in /proc/[0-9]*; do
    [[ -O $process ]] && echo "  ${process#/proc/}: $(tr '\0' ' ' <"$process/cmdline" 2>/dev/null)"
  done
  echo "dialgate said:"
  cat "$logs/dialgate.log"
  echo "openbox said:"
  cat "$logs/openbox.log"
  echo "corvane-dial log Device:"
  corvane-dial log Device 2>&1
  echo "corvane-dial check:"
  corvane-dial check 2>&1 | head -20
}

echo "# id: $(id)"
Xvfb "$DISPLAY" -nolisten tcp -screen 0 1024x768x24 -displayfd 3 3>"$logs/display" >"$logs/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $logs/display ]] && break; sleep 0.1; done
[[ -s $logs/display ]] || { cat "$logs/xvfb.log"; fail "Xvfb did not start"; }
# A desktop starts menu entries once its window manager manages the screen.
openbox --startup "touch $logs/wm-ready" >"$logs/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -e $logs/wm-ready ]] && break; sleep 0.1; done
[[ -e $logs/wm-ready ]] || { cat "$logs/openbox.log"; fail "openbox did not start"; }

exec_line=$(grep '^Exec=' /usr/share/applications/dialgate.desktop | cut -d= -f2-)
echo "# the menu entry runs: $exec_line"
# What the device served and the browser kept before: another round's.
served_before=$(grep -c '^served ' /mnt/device.out)
rm -f "$HOME/fetched-page"
started=$EPOCHREALTIME
# The Exec line holds no quotes or field codes: words as the desktop splits them.
$exec_line >"$logs/dialgate.log" 2>&1 &
pids+=($!)

fetched=0
for _ in $(seq 600); do
  if (($(grep -c '^served GET ' /mnt/device.out) > served_before)); then fetched=1; break; fi
  sleep 0.1
done
((fetched)) || { show_logs; fail "no browser fetched the device's page within 60 s of the menu start"; }
awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "# the device served its page %.1f s after the menu start\n", b - a }'
for _ in $(seq 50); do [[ -s $HOME/fetched-page ]] && break; sleep 0.1; done
status=$(head -1 "$HOME/fetched-page" 2>/dev/null | tr -d '\r')
[[ $status == "HTTP/1."?" 200"* ]] || { show_logs; fail "the browser got '$status' from the device"; }
echo "# the browser got: $status"
