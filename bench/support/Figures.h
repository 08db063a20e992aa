// The figures every benchmark reports beside its time: bytes per second, and nanoseconds
// per node or per call (seconds per item, shown with their unit). All benchmarks time real
// (wall-clock) time, so that waiting for files counts.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace kal::bench {

// The counters of a benchmark whose iteration works on `bytes` bytes and `items` nodes.
void vPerNodeFiguresSet(benchmark::State& state, std::size_t bytes, std::size_t items);
// The same for `calls` calls of one operation in an iteration.
void vPerCallFiguresSet(benchmark::State& state, std::size_t bytes, std::size_t calls = 1);

// Names of the counters that vPerNodeFiguresSet and vPerCallFiguresSet set.
inline constexpr const char* kNsPerNode = "ns_per_node";
inline constexpr const char* kNsPerCall = "ns_per_call";

}  // namespace kal::bench
