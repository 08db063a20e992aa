// The texts the benchmarks work on, in UTF-8: the texts of generated documents, and the
// sample strings of the transcoding benchmarks. Deterministic from their seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/Random.h"

namespace kal::bench {

// Which texts a NodeTextGenerator makes, all of 5 to 60 characters.
enum class NodeTextMix {
  // ASCII letters, digits and spaces with an '&', '<' or '"' now and then; about one text
  // in ten also holds accented Latin, CJK or emoji.
  kVaried,
  // Nine texts in ten plain ASCII letters, digits and spaces; the tenth holds accented
  // Latin, CJK or emoji, or characters the writer escapes ('&', '<', '>', '"'), one in
  // four of its characters.
  kOneInTenSpecial,
};

// Texts for the items of generated documents.
class NodeTextGenerator {
 public:
  explicit NodeTextGenerator(std::uint64_t seed, NodeTextMix mix = NodeTextMix::kVaried)
      : m_random(seed), m_mix(mix) {}

  std::string sTextNext();

 private:
  Random m_random;
  NodeTextMix m_mix;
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
