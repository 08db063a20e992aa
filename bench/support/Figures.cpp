#include "support/Figures.h"

namespace kal::bench {

namespace {

void vFiguresSet(benchmark::State& state, std::size_t bytes, std::size_t items,
                 const char* sCounter) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  // A rate of items per second, inverted: seconds per item, which the console shows with
  // its unit (752.4ns, 1.2us).
  state.counters[sCounter] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

}  // namespace

void vPerNodeFiguresSet(benchmark::State& state, std::size_t bytes, std::size_t items) {
  vFiguresSet(state, bytes, items, kNsPerNode);
}

void vPerCallFiguresSet(benchmark::State& state, std::size_t bytes, std::size_t calls) {
  vFiguresSet(state, bytes, calls, kNsPerCall);
}

}  // namespace kal::bench
