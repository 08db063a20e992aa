#!/usr/bin/env bash
# The fuzzing job: sets up, builds the libFuzzer targets with clang (under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from its seed corpus.
# Exits non-zero on any finding; the input that caused it is kept in build/fuzz/findings.
#   KAL_FUZZ_SECONDS  seconds per target (default 45)
#   KAL_FUZZ_TARGETS  the targets to run (default: all)
# A long campaign: KAL_FUZZ_SECONDS=3600 bash scripts/fuzz.sh; what it learns stays in
# build/fuzz/corpus/<target> and is used again by the next run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$kal_root/scripts/setup.sh"
build="$kal_root/build/fuzz"
seconds=${KAL_FUZZ_SECONDS:-45}
targets=${KAL_FUZZ_TARGETS:-"document_read tree_operations native_interface utf8_to_utf16 utf16_to_utf8"}

# The fuzz targets are a project of their own (fuzz/CMakeLists.txt), with a preset of its own.
cmake -S "$kal_root/fuzz" --preset fuzz >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$kal_jobs" --target $targets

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
  [ -f "$kal_root/fuzz/$target.dict" ] && options+=(-dict="$kal_root/fuzz/$target.dict")
  # New inputs go to the working corpus; the seeds in the repository stay as they are.
  if "$build/$target" "$corpus" "$kal_root/fuzz/corpus/$target" "${options[@]}" >"$log" 2>&1; then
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
