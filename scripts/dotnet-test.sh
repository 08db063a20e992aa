#!/usr/bin/env bash
# The managed part of the test command: builds the assembly (net8.0 and net48), its tests and
# the C# example with warnings as errors, checks their formatting, runs the xunit tests on
# .NET (net10.0) and on Mono (net48, xunit's console runner), then the package consumer tests.
# REQUIRES: the optimised CMake build in build/release (the native library), the Windows
# cross build in build/windows (the package's Windows DLL; scripts/windows-test.sh), Mono.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
solution="$root/dotnet/KalDefinitionBridge.slnx"

cmake --build "$root/build/release" --target KalDefinitionNative --parallel "$(nproc)" >/dev/null
dotnet build "$solution" -c Release --nologo -v q
dotnet format "$solution" --verify-no-changes --no-restore
tests="$root/dotnet/KalDefinitionBridge.Tests"
dotnet test "$tests/KalDefinitionBridge.Tests.csproj" -c Release -f net10.0 --no-build --nologo -v q
runner=$(dotnet msbuild "$tests/KalDefinitionBridge.Tests.csproj" -getProperty:PkgXunit_runner_console \
  -p:TargetFramework=net48 -p:Configuration=Release)
mono "$runner/tools/net48/xunit.console.exe" \
  "$tests/bin/Release/net48/KalDefinitionBridge.Tests.dll" -noshadow -nologo
bash "$root/dotnet/consumer/consumer-test.sh"
