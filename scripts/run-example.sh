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
# The workbook of the items is part of every build's output: a build that
# could not write it would be a smaller program than the one documented.
test -s out/fci-itens.xlsx || { echo "fci-itens.xlsx was not written" >&2; exit 1; }
echo "Items for the ERP: $PWD/out/fci-itens.csv and $PWD/out/fci-itens.xlsx"
