#!/usr/bin/env bash
# The test command: sets up, checks the formatting, then builds (warnings as errors) and runs
# every test twice: an optimised build, and one under AddressSanitizer +
# UndefinedBehaviorSanitizer with leak detection; then the fuzzing pass, the thread test, the
# Windows x64 and Linux arm64 cross builds under Wine and qemu, and the managed assembly (its
# suite on Linux arm64 under qemu too).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$kal_root/scripts/setup.sh"
bash "$kal_root/scripts/format-check.sh"
bash "$kal_root/scripts/layer-check.sh"

kal_build release
kal_test release
kal_build sanitize
kal_test sanitize

# A bounded fuzzing pass over every fuzz target, and the thread test under ThreadSanitizer.
bash "$kal_root/scripts/fuzz.sh"
bash "$kal_root/scripts/tsan.sh"

# The Windows x64 DLL and its tests, cross-built and run under Wine; the Linux arm64 library and
# its tests, cross-built and run under qemu.
bash "$kal_root/scripts/windows-test.sh"
bash "$kal_root/scripts/arm64-test.sh"

# The managed assembly over the optimised native build: its tests on .NET, on Mono and on .NET
# for Windows under Wine, and the package tests; then its tests on .NET for Linux arm64 under
# qemu, on the arm64 library.
bash "$kal_root/scripts/dotnet-test.sh"
bash "$kal_root/scripts/dotnet-arm64-test.sh"
