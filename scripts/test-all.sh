#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test:
# the full build with warnings as errors, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the extra suites in scripts/ci.d/.
#
# Every step runs even when an earlier one failed, so that one failing step
# cannot hide another; the failed steps are listed at the end and the exit
# status is 1 when there was any.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1
jobs=$(nproc)
failed=()

run_step() {
  local name=$1 started=$SECONDS
  shift
  echo "==> $name"
  if ! "$@"; then
    echo "==> FAILED: $name"
    failed+=("$name")
  fi
  echo "==> $name: $((SECONDS - started)) s"
}

build_and_test() {
  local preset=$1
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs"
}

for preset in all sanitize; do
  run_step "build and test: $preset" build_and_test "$preset"
done

for step in scripts/ci.d/*.sh; do
  [ -e "$step" ] || continue
  run_step "$(basename "$step")" bash "$step"
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "==> ${#failed[@]} step(s) failed:"
  printf '    %s\n' "${failed[@]}"
  exit 1
fi
echo "==> all tests passed"
