#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on), replays the committed corpus of each, then
# fuzzes each for a bounded time. Fails on any crash, leak, sanitizer report
# or broken rule; the input that did it is kept in build/fuzz/artifacts/ and
# belongs in fuzz/corpus/<target>/ once the fault is fixed.
#
# FUZZ_SECONDS (default 360) is the fuzzing time of all targets together,
# shared by weight: the readers of files from other people (workbooks,
# CSVs) have the most ways in and get the most; 0 only replays.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/fuzz
total=${FUZZ_SECONDS:-360}
# target:weight:dictionary
targets=(
  validators_fuzzer:2:
  formatter_fuzzer:1:
  session_fuzzer:3:
  returned_fuzzer:2:fci
  csv_fuzzer:3:csv
  workbook_fuzzer:5:xml
  company_fuzzer:1:fci
  history_fuzzer:1:csv
  replay_fuzzer:2:fci
)
weights=0
for entry in "${targets[@]}"; do weights=$((weights + $(cut -d: -f2 <<<"$entry"))); done

CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"

# The session fuzzer creates and deletes files on every input: a memory
# file system makes it several times faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

artifacts="$build/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for entry in "${targets[@]}"; do
  IFS=: read -r target weight dictionary <<<"$entry"
  seconds=$((total * weight / weights))
  binary="$build/$target"
  corpus="fuzz/corpus/$target"
  echo "--> $target: replaying $(find "$corpus" -type f | wc -l) committed inputs"
  "$binary" -runs=1 "$corpus"/* >"$work/$target.replay.log" 2>&1 || {
    cat "$work/$target.replay.log"
    echo "FAILED: $target on its committed corpus" >&2
    exit 1
  }
  [ "$seconds" -gt 0 ] || continue
  dictionary_option=()
  [ -z "$dictionary" ] || dictionary_option=(-dict="fuzz/dictionaries/$dictionary.dict")

  echo "--> $target: fuzzing for ${seconds}s"
  # Fuzz on a copy, so that the committed corpus stays as reviewed.
  mkdir -p "$work/$target"
  cp "$corpus"/* "$work/$target/"
  if ! "$binary" "${dictionary_option[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "$work/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    echo "FAILED: $target found a fault; the input is in $artifacts/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
done
echo "fuzzing: all targets passed"
