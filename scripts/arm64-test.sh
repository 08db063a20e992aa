#!/usr/bin/env bash
# The Linux arm64 tests: sets up, cross-builds the package's arm64 library and the native suites
# with Debian's GNU cross compiler into build/linux-arm64, and runs them under qemu's user-mode
# emulator: the converter, the model, the reader, the C interface through the library, and the
# checks of what the library exports and needs of the system.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$kal_root/scripts/setup.sh"
kal_build linux-arm64
kal_test linux-arm64
