#!/usr/bin/env bash
# The managed part of the test command: builds the assembly, its tests and the C# example
# with warnings as errors, checks their formatting, runs the xunit tests, then the package
# consumer test. REQUIRES: the optimised CMake build in build/release (the native library).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
solution="$root/managed/KalDefinitionBridge.slnx"

cmake --build "$root/build/release" --target KalDefinitionNative --parallel "$(nproc)" >/dev/null
dotnet build "$solution" -c Release --nologo -v q
dotnet format "$solution" --verify-no-changes --no-restore
dotnet test "$solution" -c Release --no-build --nologo -v q
bash "$root/managed/consumer/consumer-test.sh"
