#!/usr/bin/env bash
# The main job: sets up, builds what the C# example needs (the native library with the
# product libraries beneath it, the managed assembly, the example) and runs the example.
# The build's output goes to build/run.log and is shown only when the build fails; the
# example writes its document to build/release/kal_example_catalogue.xml.
# The C++ example stays: cmake --build build/release --target kal_example, then run
# build/release/examples/kal_example from build/release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log="$root/build/run.log"
mkdir -p "$root/build"
export DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

echo "Building the C# example (log: build/run.log) ..."
if ! {
  bash "$root/scripts/setup.sh" &&
    cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$root/build/release" --target KalDefinitionNative --parallel "$(nproc)" &&
    dotnet build "$root/dotnet/KalDefinitionBridge.Example/KalDefinitionBridge.Example.csproj" -c Release --nologo -v q
} >"$log" 2>&1; then
  cat "$log"
  echo "The build failed; its output is above and in $log." >&2
  exit 1
fi

cd "$root/build/release" && dotnet "$root/dotnet/KalDefinitionBridge.Example/bin/Release/net10.0/KalDefinitionBridge.Example.dll"
