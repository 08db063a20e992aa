#!/usr/bin/env bash
# The main job: sets up, builds what the C# example needs (the native library with the
# product libraries beneath it, the managed assembly, the example) and kaldef
# (build/release/tools/kaldef), and runs the example.
# The build's output goes to build/run.log and is shown only when the build fails; the
# example writes its document to build/release/kal_example_catalogue.xml.
# The C++ example stays: cmake --build --preset release --target kal_example, then run
# build/release/examples/kal_example from build/release.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
log="$kal_root/build/run.log"
mkdir -p "$kal_root/build"

echo "Building the C# example (log: build/run.log) ..."
if ! {
  bash "$kal_root/scripts/setup.sh" &&
    kal_build release release-run &&
    dotnet build "$kal_root/dotnet/KalDefinitionBridge.Example/KalDefinitionBridge.Example.csproj" -c Release --nologo -v q
} >"$log" 2>&1; then
  cat "$log"
  echo "The build failed; its output is above and in $log." >&2
  exit 1
fi

cd "$kal_root/build/release" && dotnet "$kal_root/dotnet/KalDefinitionBridge.Example/bin/Release/net10.0/KalDefinitionBridge.Example.dll"
