#!/usr/bin/env bash
# Builds the benchmarks in release and runs every one of them, printing every figure and
# each target's verdict: the speed benchmarks (Google Benchmark, each benchmark repeated
# three times, medians compared), then peak memory, each case in a process of its own.
# Arguments go to every Google Benchmark program after the defaults, e.g.
# --benchmark_filter=load or --benchmark_repetitions=1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-release"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAL_BUILD_BENCHMARKS=ON \
  -DKAL_BUILD_TESTS=OFF -DKAL_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target kal_benchmarks --parallel "$(nproc)" >/dev/null

echo "Machine: $(nproc) cores, $(date -u +%Y-%m-%d)"
for program in load save transcode host_api scaling; do
  echo
  "$build/bench/kal_bench_$program" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true "$@"
done

echo
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$build/bench/kal_bench_peak_memory" document "$scratch/peak.xml"
for case in ours pugixml; do
  "$build/bench/kal_bench_peak_memory" "$case" "$scratch/peak.xml"
done
