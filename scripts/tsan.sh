#!/usr/bin/env bash
# The thread test: sets up, builds it, with the library and the host runtime stand-in beneath
# it, under ThreadSanitizer (build/tsan) and runs it: the text conversions called from many
# threads at once, separate trees used on separate threads, and the GCHandle table they all
# share; then the C interface's thread tests (one tree read from many threads, a change racing
# readers). Exits non-zero on any race ThreadSanitizer reports and on any failure of a test.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$kal_root/scripts/setup.sh"
kal_build tsan
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:exitcode=66
"$kal_root/build/tsan/tests/hardening/kal_hardening_thread_test"
"$kal_root/build/tsan/tests/capi/kal_native_tests" --gtest_filter='NativeThreadTest.*'

