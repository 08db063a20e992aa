#!/usr/bin/env bash
# The Windows x64 part of the test command: cross-builds the native core, its C interface
# (KalDefinitionNative.dll) and the Windows test programs with MinGW-w64, then runs them
# under Wine in a Wine prefix of the build tree's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
build="$root/build/windows"
export WINEPREFIX="$root/build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKAL_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$jobs"
if [ ! -d "$WINEPREFIX" ]; then
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi
(cd "$build" && ctest --output-on-failure --parallel "$jobs")
