#!/usr/bin/env bash
# The package consumer test: packs KalDefinitionBridge into a local folder feed, creates a new
# console project that references the package from that feed only, builds and runs it.
# REQUIRES: the native library is built (CMake target KalDefinitionNative in build/release).
# Its own package cache keeps an earlier package of the same version from being used.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work="$root/build/package-consumer"
rm -rf "$work"
mkdir -p "$work/feed"
export DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
export NUGET_PACKAGES="$work/packages"

dotnet pack "$root/managed/KalDefinitionBridge/KalDefinitionBridge.csproj" -c Release --nologo -v q \
  -o "$work/feed"
package="$work/feed/KalDefinitionBridge.0.0.0.nupkg"
for entry in lib/net8.0/KalDefinitionBridge.dll runtimes/linux-x64/native/libKalDefinitionNative.so; do
  unzip -l "$package" "$entry" >/dev/null || { echo "the package lacks $entry" >&2; exit 1; }
done

dotnet new console --framework net10.0 --output "$work/consumer" --name Consumer >/dev/null
cat >"$work/consumer/nuget.config" <<CONFIG
<?xml version="1.0" encoding="utf-8"?>
<configuration>
  <packageSources>
    <clear />
    <add key="local" value="$work/feed" />
  </packageSources>
</configuration>
CONFIG
cp "$root/managed/consumer/Program.cs" "$work/consumer/Program.cs"
(cd "$work/consumer" &&
  dotnet add package KalDefinitionBridge --version 0.0.0 >/dev/null &&
  dotnet build -c Release --nologo -v q >/dev/null &&
  dotnet bin/Release/net10.0/Consumer.dll)
