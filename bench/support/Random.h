// A small deterministic generator (SplitMix64) for the benchmarks' data: the same seed
// gives the same sequence with every compiler and library, which the standard
// distributions do not promise.
#pragma once

#include <cstdint>

namespace kal::bench {

class Random {
 public:
  explicit Random(std::uint64_t seed) : m_state(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // In [0, bound); the slight bias of the modulo does not matter for test data.
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

 private:
  std::uint64_t m_state;
};

}  // namespace kal::bench
