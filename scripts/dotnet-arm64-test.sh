#!/usr/bin/env bash
# The managed suite on Linux arm64: cross-builds the package's arm64 library (build/linux-arm64,
# the library alone), publishes the xunit suite self-contained for linux-arm64 on that library,
# with invariant globalization (qemu's arm64 root has no ICU), and runs it under qemu's
# user-mode emulator.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$kal_root/scripts/setup.sh"
kal_build release release-native >/dev/null
kal_build linux-arm64 linux-arm64-native >/dev/null

suite="$kal_root/build/dotnet-arm64"
rm -rf "$suite"
dotnet publish "$kal_root/dotnet/KalDefinitionBridge.Tests/KalDefinitionBridge.Tests.csproj" -c Release -f net10.0 \
  -r linux-arm64 --self-contained -p:InvariantGlobalization=true --nologo -v q -o "$suite"
file "$suite/libKalDefinitionNative.so" | grep -q "ARM aarch64" ||
  { echo "the published suite does not carry the arm64 library" >&2; exit 1; }
(cd "$suite" && kal_qemu_dotnet ./KalDefinitionBridge.Tests -noColor)
