#!/usr/bin/env bash
# Takes docs/demo-windows.png: the Windows demo window as it opens, under
# wine64 in a virtual desktop on a virtual X screen (wine draws the frame
# and title bar itself there). The driver that CI uses saves the picture;
# Debian's python3-pil turns it into a PNG.
# Usage: demo/take-windows-screenshot.sh BUILD_DIR   (a mingw64 build, from the repository root)
set -euo pipefail

build_dir=${1:?usage: demo/take-windows-screenshot.sh BUILD_DIR}
output=docs/demo-windows.png
work=$(mktemp -d /tmp/corvella-shot.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

timeout 900 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
# As a user would have it: the program in C:\Corvella, the tables beside it.
program="$WINEPREFIX/drive_c/Corvella"
mkdir -p "$program" "$work/output"
cp "$build_dir/demo/corvella-demo.exe" "$build_dir/demo/demo_driver.exe" "$build_dir/library/corvella.dll" \
  examples/reference/*.res "$program/"
z="Z:${work//\//\\}"
LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1024x768x24" /usr/lib/wine/wine64 explorer /desktop=corvella,1024x768 \
  "$program/demo_driver.exe" 'C:\Corvella\corvella-demo.exe' "$z\\output" 'C:\Corvella' \
  "$z\\transcript.txt" "$z\\window.bmp"
/usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("RGB").save(sys.argv[2])' \
  "$work/window.bmp" "$output"
echo "wrote $output"
