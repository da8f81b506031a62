#!/usr/bin/env bash
# `cmake --install BUILD --prefix DIR` into a fresh folder: every file lands
# below DIR, nothing under /etc or /usr, and the installed programs find
# their helpers and help pages there, not in the build folder.
#   prefix_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/probe_dial.sh"

scratch=$(mktemp -d /tmp/corvane-prefix-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/opt/corvane

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
outside=$(grep -E '^-- (Installing|Up-to-date): ' "$scratch/install.log" | sed 's/^-- [A-Za-z-]*: //' |
          grep -v "^$prefix/" || true)
if [[ -n $outside ]]; then
  echo "FAIL: installed outside the prefix:"
  echo "$outside"
  exit 1
fi

for file in bin/dialgate bin/readyscan bin/corvane-dial sbin/corvane-setup libexec/corvane/corvane-link \
            libexec/corvane/corvane-start libexec/corvane/setup/install/disk1/Setup.exe \
            etc/corvane/phonebook.ini etc/corvane/registry.reg \
            etc/corvane/current.cfg share/applications/dialgate.desktop \
            share/applications/readyscan.desktop share/man/man1/dialgate.1.gz \
            share/man/man1/readyscan.1.gz share/man/man1/corvane-dial.1.gz \
            share/man/man5/corvane-phonebook.5.gz share/man/man8/corvane-setup.8.gz \
            share/icons/hicolor/16x16/apps/corvane.png \
            share/icons/hicolor/32x32/apps/corvane.png share/icons/hicolor/48x48/apps/corvane.png \
            share/icons/hicolor/256x256/apps/corvane.png share/doc/corvane/copyright \
            share/doc/corvane/examples/registry.reg share/doc/corvane/examples/phonebook.ini \
            share/doc/corvane/user-guide.md.gz; do
  [[ -f $prefix/$file ]] || { echo "FAIL: $file is not installed"; exit 1; }
done
# Every help page of the source, in the build folder and in the installation,
# where the programs look for them.
shopt -s nullglob
for page in "$source_dir"/help/*.html; do
  name=$(basename "$page")
  for copy in "$build/share/corvane/help/$name" "$prefix/share/corvane/help/$name"; do
    cmp -s "$page" "$copy" || { echo "FAIL: help page $name is not at $copy"; exit 1; }
  done
done
shopt -u nullglob

grep -qx "Exec=$prefix/libexec/corvane/corvane-start dialgate" "$prefix/share/applications/dialgate.desktop" ||
  { echo "FAIL: the menu entry does not start this installation's dialgate"; exit 1; }

# The build folder's connection program is out of reach: what answers is the
# installed one.
probe_dial "$prefix/bin/corvane-dial" "$scratch/dial"

# The menu's starter runs this installation's programs: dialgate as it is
# (it finds the user's Corvane folder itself), readyscan in the folder that
# holds the device setup as its setup program.
home=$scratch/home
mkdir -p "$home"
for program in dialgate readyscan; do
  version=$(env -i HOME="$home" PATH=/usr/bin:/bin "$prefix/libexec/corvane/corvane-start" $program --version)
  [[ $version == "$program (Corvane) "* ]] || { echo "FAIL: the starter said: $version"; exit 1; }
done
# Without a display the programs turn to the terminal through the curses
# module of the installation: a terminal they cannot draw on is refused for
# its own reason, which only the loaded module can tell.
for program in dialgate readyscan; do
  said=$(env -i HOME="$home" PATH=/usr/bin:/bin TERM=dumb script -qec "$prefix/bin/$program" /dev/null || true)
  [[ $said == *'the terminal type "dumb" cannot place the cursor'* ]] ||
    { echo "FAIL: $program did not reach the terminal through its module: $said"; exit 1; }
done
[[ -x $prefix/libexec/corvane/setup/install/disk1/Setup.exe ]] ||
  { echo "FAIL: no setup program where the menu's readyscan looks for it"; exit 1; }
echo "the installation under $prefix is complete and uses its own helpers"
