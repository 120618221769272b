#!/usr/bin/env bash
# Runs every GoogleTest suite of the full build under valgrind memcheck:
# any invalid read or write, use of uninitialised memory or definite leak
# fails the step. CI runs it after the "all" preset was built and tested;
# MEMCHECK_BUILD_DIR points it at another build directory.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${MEMCHECK_BUILD_DIR:-build/all}
if ! command -v valgrind >/dev/null; then
  echo "valgrind is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  cmake --preset all >/dev/null
  cmake --build --preset all -j "$(nproc)"
fi
python3 tests/robustness/run_memcheck.py "$build" --jobs "$(nproc)" --timeout 600
