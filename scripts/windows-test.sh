#!/usr/bin/env bash
# The Windows tests: sets up, cross-builds the native core, its C interface
# (KalDefinitionNative.dll) and the Windows test programs with MinGW-w64 into build/windows,
# then runs them under Wine in a Wine prefix of the build tree's own.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$kal_root/scripts/setup.sh"
kal_build windows
kal_wine_prefix
kal_test windows
