#!/usr/bin/env bash
# Builds the browser page (the library and the command line compiled to
# WebAssembly with Emscripten) and serves it at http://localhost:8000.
# The built folder, build/web/web/site, can be put on any static host.
#
# Usage: bash scripts/serve-web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1:-8000}
bash scripts/setup.sh --web
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
echo "Corvella in the browser: http://localhost:$port/ (Ctrl-C stops it)"
exec python3 web/serve.py build/web/web/site --port "$port"
