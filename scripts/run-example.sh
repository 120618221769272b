#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the library and the corvella command
# line, and writes an FCI file from the example company and items into ./out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --minimal
cmake --preset default -DCORVELLA_BUILD_CLI=ON >/dev/null
cmake --build --preset default -j "$(nproc)" --target corvella_cli
./build/default/cli/corvella generate examples/items.csv \
  --company examples/company.ini \
  --input examples/reference \
  --output out
echo
echo "FCI file: $PWD/out/FCI.txt"
