#!/usr/bin/env bash
# Runs a Windows test program under Wine, in a Wine prefix of the build folder
# (made on first use; the first start of Wine takes a while). The program's
# exit status is this script's.
set -euo pipefail
prefix=${CORVANE_WINEPREFIX:?the Wine prefix of the build folder}
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engine: Wine would offer to download them at first start.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
) 9>"$prefix.lock"
# Programs that make windows get a private X server when there is no display.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" wine "$@"
fi
exec wine "$@"
