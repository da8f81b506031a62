#!/bin/bash
# readyscan's setup program from the menu: it runs the device setup in the
# terminal it has, in a terminal window that waits for Enter when started
# from the desktop, and says what to run when it can do neither.
# usage: setup_starter_test.sh SETUP_STARTER_TEMPLATE
set -u
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The starter made for a stand-in of the setup command, which records its run.
mkdir -p "$work/bin" "$work/empty"
sed "s|@CORVANE_SETUP_COMMAND@|$work/corvane-setup|" "$template" >"$work/Setup.exe"
chmod 755 "$work/Setup.exe"
printf '#!/bin/sh\necho ran >>"%s/setup-runs"\nexit 3\n' "$work" >"$work/corvane-setup"
chmod 755 "$work/corvane-setup"
# A terminal emulator that notes its arguments and runs the command as a
# user who presses Enter at the end.
printf '#!/bin/sh\necho "$*" >"%s/terminal-args"\n[ "$1" = -e ] && shift\necho | "$@"\necho "status $?" >>"%s/terminal-args"\n' \
  "$work" "$work" >"$work/bin/x-terminal-emulator"
chmod 755 "$work/bin/x-terminal-emulator"
runs() { [[ -f $work/setup-runs ]] && wc -l <"$work/setup-runs" || echo 0; }

# From the desktop: a terminal window, which waits for Enter and keeps the status.
env -i PATH="$work/bin" DISPLAY=:7 "$work/Setup.exe" </dev/null >/dev/null 2>&1
[[ $(head -1 "$work/terminal-args" 2>/dev/null) == "-e $work/Setup.exe --in-window" ]] ||
  fail "no terminal window: $(cat "$work/terminal-args" 2>/dev/null)"
[[ $(tail -1 "$work/terminal-args" 2>/dev/null) == "status 3" ]] || fail "the setup's status was lost in the window"
[[ $(runs) == 1 ]] || fail "the setup did not run once in the window"

# In a terminal: run right there, with no window and no wait.
rm -f "$work/setup-runs" "$work/terminal-args"
env -i PATH="$work/bin:/usr/bin:/bin" DISPLAY=:7 script -qec "$work/Setup.exe" /dev/null </dev/null >/dev/null 2>&1
[[ $(runs) == 1 && ! -e $work/terminal-args ]] || fail "a terminal start did not run the setup directly"

# Neither a terminal nor a terminal emulator, or no display: the command to run.
rm -f "$work/setup-runs"
for display in "DISPLAY=:7" "NO_DISPLAY=1"; do
  said=$(env -i PATH="$work/empty" "$display" "$work/Setup.exe" </dev/null 2>&1 >/dev/null)
  status=$?
  [[ $status != 0 && $said == *"run $work/corvane-setup in a terminal"* ]] ||
    fail "$display: no word on what to run (status $status): $said"
done
[[ $(runs) == 0 ]] || fail "the setup ran without a terminal"

# A setup command that is not installed is named.
rm "$work/corvane-setup"
said=$(env -i PATH="$work/bin" DISPLAY=:7 "$work/Setup.exe" </dev/null 2>&1 >/dev/null)
[[ $said == *"$work/corvane-setup is not installed"* ]] || fail "a missing setup command was not named: $said"

exit $((failures > 0))
