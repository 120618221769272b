#!/usr/bin/env bash
# Threads: the library and its thread test built with ThreadSanitizer, so
# that a data race between host threads fails the run, not only a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)"
ctest --preset tsan
