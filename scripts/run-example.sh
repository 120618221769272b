#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the library and writes an FCI file
# from the example data into ./out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --minimal
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target example_session
mkdir -p out
./build/default/examples/example_session "$PWD/out" "$PWD/examples/reference"
