#!/usr/bin/env bash
# Takes docs/demo.png: the demo window as it opens, on a virtual X screen.
# Needs xvfb-run and ImageMagick's import; icewm, when installed, draws the
# window frame with its title bar.
# Usage: demo/take-screenshot.sh BUILD_DIR   (run from the repository root)
set -euo pipefail

build_dir=${1:?usage: demo/take-screenshot.sh BUILD_DIR}
program="$build_dir/demo/demo"
output=docs/demo.png
title="Corvella - Gerador do arquivo FCI"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  if command -v icewm >/dev/null; then icewm >/dev/null 2>&1 & sleep 1; fi
  "$1" & program=$!
  sleep 3
  if command -v icewm >/dev/null; then
    import -frame -window "$2" "$3"
  else
    import -window root "$3"
  fi
  kill "$program"
' screenshot "$program" "$title" "$output"
echo "wrote $output"
