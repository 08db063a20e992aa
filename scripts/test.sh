#!/usr/bin/env bash
# Sets up, checks the formatting, then builds (warnings as errors) and runs every test
# twice: an optimised build, and one under AddressSanitizer + UndefinedBehaviorSanitizer
# with leak detection.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh"
bash "$root/scripts/format-check.sh"

bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKAL_WERROR=ON
(cd "$root/build/release" && ctest --output-on-failure --parallel "$jobs")

bash "$root/scripts/build.sh" "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug \
  -DKAL_SANITIZE="address;undefined" -DKAL_WERROR=ON
(cd "$root/build/sanitize" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure --parallel "$jobs")

# A bounded fuzzing pass over every fuzz target, and the thread test under ThreadSanitizer.
bash "$root/scripts/fuzz.sh"
bash "$root/scripts/tsan.sh"
