#!/usr/bin/env bash
# Builds the thread test, with the library and the host runtime stand-in beneath it, under
# ThreadSanitizer (KAL_SANITIZE=thread) and runs it: the text conversions called from many
# threads at once, separate trees used on separate threads, and the GCHandle table they all
# share. Exits non-zero on any race ThreadSanitizer reports and on any failure of the test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tsan"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAL_SANITIZE=thread \
  -DKAL_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kal_hardening_thread_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:exitcode=66 \
  "$build/tests/hardening/kal_hardening_thread_test"
