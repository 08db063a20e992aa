// The targets a benchmark program checks against the figures of its own run: after the
// benchmarks, each target compares the nanoseconds per node (or per call) of two of
// them, or of a series, and says whether it is met. With repetitions, the median of
// each benchmark's runs counts.
#pragma once

#include <string>
#include <vector>

namespace kal::bench {

enum class TargetKind {
  kFasterBy,  // the other takes at least `factor` times as long as ours
  kWithin,    // ours takes at most `factor` times as long as the other (a limit, a floor)
  kOverhead,  // no target: what ours costs beyond the floor is reported
  kFlat,      // every benchmark of the series within ±30% of one time per node
};

struct Target {
  TargetKind m_kind;
  std::vector<std::string> m_names;  // ours, then the other; or the series
  double m_factor = 1.0;
};

// Defined by each benchmark program: registers its benchmarks and returns its targets.
std::vector<Target> suiteRegister();

}  // namespace kal::bench
