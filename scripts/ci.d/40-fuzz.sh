#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on), replays the committed corpus of each, then
# fuzzes each for a bounded time. Fails on any crash, leak, sanitizer report
# or broken rule; the input that did it is kept in build/fuzz/artifacts/ and
# belongs in fuzz/corpus/<target>/ once the fault is fixed.
#
# FUZZ_SECONDS (default 90) is the wall-clock time of the fuzzing. The
# targets run side by side, one lane a processor, and share the processors'
# time by weight: the readers of files from other people (workbooks, CSVs)
# have the most ways in and get the most. 0 only replays.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/fuzz
budget=${FUZZ_SECONDS:-90}
lanes=$(nproc)
# target:weight:dictionary
targets=(
  workbook_fuzzer:5:xml
  csv_fuzzer:3:csv
  session_fuzzer:3:
  validators_fuzzer:2:
  returned_fuzzer:2:fci
  replay_fuzzer:2:fci
  formatter_fuzzer:1:
  company_fuzzer:1:fci
  history_fuzzer:1:csv
  nfe_fuzzer:2:xml
)
weights=0
for entry in "${targets[@]}"; do weights=$((weights + $(cut -d: -f2 <<<"$entry"))); done

CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$lanes"

# The session fuzzer creates and deletes files on every input: a memory
# file system makes it several times faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

artifacts="$build/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for entry in "${targets[@]}"; do
  target=${entry%%:*}
  corpus="fuzz/corpus/$target"
  echo "--> $target: replaying $(find "$corpus" -type f | wc -l) committed inputs"
  "$build/$target" -runs=1 "$corpus"/* >"$work/$target.replay.log" 2>&1 || {
    cat "$work/$target.replay.log"
    echo "FAILED: $target on its committed corpus" >&2
    exit 1
  }
done
[ "$budget" -gt 0 ] || exit 0

# Fuzzes one target for its share; 1 when it found a fault.
fuzz_one() {
  local target=$1 weight=$2 dictionary=$3
  local seconds=$((budget * lanes * weight / weights)) options=()
  [ -z "$dictionary" ] || options=(-dict="fuzz/dictionaries/$dictionary.dict")
  # Fuzz on a copy, so that the committed corpus stays as reviewed.
  mkdir -p "$work/$target"
  cp "fuzz/corpus/$target"/* "$work/$target/"
  if ! "$build/$target" "${options[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$work/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    echo "FAILED: $target found a fault; the input is in $artifacts/" >&2
    return 1
  fi
  echo "--> $target: fuzzed for ${seconds}s, $(grep -oE '^stat::number_of_executed_units: [0-9]+' \
    "$work/$target.log" | grep -oE '[0-9]+$') inputs"
}

# The targets in lanes of about equal weight (heaviest first, each to the
# lightest lane); each lane runs its targets one after the other.
declare -a lane_weight lane_targets
for ((lane = 0; lane < lanes; lane++)); do lane_weight[lane]=0; lane_targets[lane]=""; done
for entry in "${targets[@]}"; do
  lightest=0
  for ((lane = 1; lane < lanes; lane++)); do
    [ "${lane_weight[lane]}" -lt "${lane_weight[lightest]}" ] && lightest=$lane
  done
  lane_weight[lightest]=$((lane_weight[lightest] + $(cut -d: -f2 <<<"$entry")))
  lane_targets[lightest]+="$entry "
done

pids=()
for ((lane = 0; lane < lanes; lane++)); do
  (
    for entry in ${lane_targets[lane]}; do
      IFS=: read -r target weight dictionary <<<"$entry"
      fuzz_one "$target" "$weight" "$dictionary" || exit 1
    done
  ) &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 1
echo "fuzzing: all targets passed"
