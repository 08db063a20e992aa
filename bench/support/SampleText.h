// The texts the benchmarks work on, in UTF-8: the texts of generated documents, and the
// sample strings of the transcoding benchmarks. Deterministic from their seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/Random.h"

namespace kal::bench {

// Texts for the items of generated documents.
class NodeTextGenerator {
 public:
  explicit NodeTextGenerator(std::uint64_t seed) : m_random(seed) {}

  // 5 to 60 characters: ASCII letters, digits and spaces with an '&', '<' or '"' now
  // and then; about one text in ten also holds accented Latin, CJK or emoji.
  std::string sTextNext();

 private:
  Random m_random;
  std::string m_sBuffer;
};

enum class SampleKind {
  kAscii,  // lower-case words and spaces
  // Words in one script each: three in five ASCII, the rest accented Latin, CJK or
  // emoji (outside the BMP, so surrogate pairs in UTF-16).
  kMixed,
};

// A sample text of exactly `codePoints` code points.
std::string sSampleOfCodePoints(SampleKind kind, std::size_t codePoints);
// A sample text of as many whole code points as fit into `bytes` bytes of UTF-8.
std::string sSampleOfBytes(SampleKind kind, std::size_t bytes);

}  // namespace kal::bench
