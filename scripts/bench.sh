#!/usr/bin/env bash
# The benchmark job: builds the benchmarks in release (build/bench-release) and runs every one
# of them, printing every figure and each target's verdict: the native speed benchmarks
# (Google Benchmark, each benchmark repeated three times, medians compared), native peak
# memory, then the .NET benchmarks (BenchmarkDotNet, in one run, on documents and texts the
# native generators write) and the .NET peak memory, each memory case in a process of its own.
# Arguments go to every Google Benchmark program after the defaults, e.g.
# --benchmark_filter=load or --benchmark_repetitions=1. KAL_BENCH_DOTNET_FILTER selects
# .NET benchmarks (BenchmarkDotNet's --filter, one or more patterns separated by spaces,
# default '*'); KAL_BENCH_PARTS says which
# parts run (default "native dotnet"); KAL_BUILD_JOBS caps the build's parallel jobs.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
build="$kal_root/build/bench-release"
bash "$kal_root/scripts/setup.sh"
kal_build bench >/dev/null
parts=" ${KAL_BENCH_PARTS:-native dotnet} "
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

echo "Machine: $(nproc) cores, $(date -u +%Y-%m-%d)"
if [[ $parts == *" native "* ]]; then
  for program in load save transcode host_api scaling find; do
    echo
    "$build/bench/kal_bench_$program" --benchmark_repetitions=3 \
      --benchmark_report_aggregates_only=true "$@"
  done

  echo
  "$build/bench/kal_bench_peak_memory" document "$scratch/peak.xml"
  for case in ours pugixml; do
    "$build/bench/kal_bench_peak_memory" "$case" "$scratch/peak.xml"
  done
  rm -f "$scratch/peak.xml"
fi

if [[ $parts == *" dotnet "* ]]; then
  project="$kal_root/dotnet/KalDefinitionBridge.Benchmarks"
  dotnet build "$project" -c Release --nologo -v q -o "$build/dotnet" \
    -p:KalNativeDirectory="$build/capi/stage/" -p:KalBenchBuildDirectory="$build/" \
    >"$scratch/dotnet-build.log" 2>&1 || { cat "$scratch/dotnet-build.log"; exit 1; }
  export KAL_BENCH_FIXTURES="$scratch/fixtures"
  "$build/bench/kal_bench_fixtures" "$KAL_BENCH_FIXTURES"
  program=("$build/dotnet/KalDefinitionBridge.Benchmarks")
  echo
  echo ".NET ($(dotnet --version)), BenchmarkDotNet, one run:"
  read -r -a filters <<<"${KAL_BENCH_DOTNET_FILTER:-*}"
  "${program[@]}" --filter "${filters[@]}" --artifacts "$scratch/bdn"

  echo
  for case in ours xdocument xdocument-tree xmlreader-tree; do
    "${program[@]}" memory "$case" | tee -a "$scratch/memory.txt"
  done
  awk '/^peak-memory/ { split($1, name, "/"); peak[name[2]] = $4 }
    END {
      limit = 0.5 * peak["xdocument"]
      printf "peak-memory/ours %.1f MiB vs peak-memory/xdocument %.1f MiB: %.2fx (target <= 0.50x)  %s\n",
        peak["ours"], peak["xdocument"], peak["ours"] / peak["xdocument"],
        peak["ours"] <= limit ? "met" : "NOT MET"
    }' "$scratch/memory.txt"
fi
