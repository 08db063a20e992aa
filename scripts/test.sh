#!/usr/bin/env bash
# Sets up, checks the formatting, then builds (warnings as errors) and runs every test
# twice: an optimised build, and one under AddressSanitizer + UndefinedBehaviorSanitizer
# with leak detection; then the fuzzing pass, the thread test, the Windows x64 cross build
# under Wine, and the managed assembly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh"
bash "$root/scripts/format-check.sh"
bash "$root/scripts/layer-check.sh"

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

# The Windows x64 DLL and its tests, cross-built and run under Wine.
bash "$root/scripts/windows-test.sh"

# The managed assembly over the optimised native build: its tests on .NET and on Mono, and
# the package consumer tests.
bash "$root/scripts/dotnet-test.sh"
