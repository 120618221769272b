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

run_step "build and test: all" build_and_test all

# A step marked "# ci: in the background" (one that keeps a single core
# busy for long, as the 32-bit programs under emulation do) runs beside the
# steps after it, from as soon as what it compares against (the "all"
# build's program) is there; its output is shown, and its result counted,
# at the end.
background=()
for step in scripts/ci.d/*.sh; do
  [ -e "$step" ] || continue
  grep -qx '# ci: in the background' "$step" || continue
  log=$(mktemp /tmp/corvella-ci-step.XXXXXX)
  (
    failed=()
    run_step "$(basename "$step")" bash "$step"
    [ "${#failed[@]}" -eq 0 ]
  ) >"$log" 2>&1 &
  background+=("$!|$(basename "$step")|$log")
  echo "==> $(basename "$step"): started in the background"
done

run_step "build and test: sanitize" build_and_test sanitize

for step in scripts/ci.d/*.sh; do
  [ -e "$step" ] || continue
  grep -qx '# ci: in the background' "$step" && continue
  run_step "$(basename "$step")" bash "$step"
done
for entry in "${background[@]}"; do
  IFS='|' read -r pid name log <<<"$entry"
  wait "$pid" || failed+=("$name")
  cat "$log"
  rm -f "$log"
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "==> ${#failed[@]} step(s) failed:"
  printf '    %s\n' "${failed[@]}"
  exit 1
fi
echo "==> all tests passed"
