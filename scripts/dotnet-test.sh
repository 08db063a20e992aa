#!/usr/bin/env bash
# The managed tests: sets up, builds the native library (build/release), the assembly (net8.0
# and net48), its tests and the C# example with warnings as errors and the analyzers on, runs
# the xunit tests on .NET (net10.0) and on Mono (net48, xunit's console runner), then the
# package consumer tests, which make the package with scripts/pack.sh.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$kal_root/scripts/setup.sh"
solution="$kal_root/dotnet/KalDefinitionBridge.slnx"

kal_build release release-native >/dev/null
dotnet build "$solution" -c Release --nologo -v q
tests="$kal_root/dotnet/KalDefinitionBridge.Tests"
dotnet test "$tests/KalDefinitionBridge.Tests.csproj" -c Release -f net10.0 --no-build --nologo -v q
runner=$(dotnet msbuild "$tests/KalDefinitionBridge.Tests.csproj" -getProperty:PkgXunit_runner_console \
  -p:TargetFramework=net48 -p:Configuration=Release)
mono "$runner/tools/net48/xunit.console.exe" \
  "$tests/bin/Release/net48/KalDefinitionBridge.Tests.dll" -noshadow -nologo
bash "$kal_root/dotnet/consumer/consumer-test.sh"
