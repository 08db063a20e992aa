#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from its seed corpus.
# Exits non-zero on any finding; the input that caused it is kept in build/fuzz/findings.
#   KAL_FUZZ_SECONDS  seconds per target (default 45)
#   KAL_FUZZ_TARGETS  the targets to run (default: all)
# A long campaign: KAL_FUZZ_SECONDS=3600 bash scripts/fuzz.sh; what it learns stays in
# build/fuzz/corpus/<target> and is used again by the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
seconds=${KAL_FUZZ_SECONDS:-45}
targets=${KAL_FUZZ_TARGETS:-"document_read tree_operations utf8_to_utf16 utf16_to_utf8"}

cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKAL_WERROR=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc)" --target $targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/findings" "$build/tmp"
# The file-name form of the reader puts its inputs here.
export TMPDIR="$build/tmp"
failed=()
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  echo "fuzzing $target for ${seconds}s"
  options=(-max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix="$build/findings/$target-")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  # New inputs go to the working corpus; the seeds in the repository stay as they are.
  if "$build/$target" "$corpus" "$root/fuzz/corpus/$target" "${options[@]}" >"$log" 2>&1; then
    echo "  $target: $(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}') executions, no finding"
  else
    echo "  $target: FINDING, see $log"
    tail -n 40 "$log"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]}"
  exit 1
fi
