#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test:
# the full build with warnings as errors, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the extra suites in scripts/ci.d/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

for preset in all sanitize; do
  echo "==> build and test: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

for step in scripts/ci.d/*.sh; do
  [ -e "$step" ] || continue
  echo "==> $(basename "$step")"
  bash "$step"
done
echo "==> all tests passed"
