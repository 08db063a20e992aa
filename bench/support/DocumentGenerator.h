// Definition documents for the benchmarks, generated from a seed: a tree of a given
// number of nodes (the document element among them) with ten children a node, level by
// level, and texts from NodeTextGenerator. Identifiers are unique in the whole tree, and
// every node is keyed by its identifier.
//
// Two shapes: the suite's own (NodeTextMix::kVaried), and one whose texts are one in ten
// non-ASCII or escaped and plain ASCII otherwise (NodeTextMix::kOneInTenSpecial, at
// 200,000 nodes: kOneInTenNodes).
//
// The text is written in the canonical form of the library's writer (declaration, two
// spaces of indentation a level, children in key order), so that saving a loaded
// document gives back the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/SampleText.h"

namespace kal::bench {

// One node of a document, in document order; the document element has depth 0.
struct NodeTexts {
  std::size_t m_depth;
  std::string m_sId;
  std::string m_sName;
  std::string m_sDescription;
};

struct GeneratedDocument {
  std::vector<NodeTexts> m_nodes;  // in document order
  std::string m_sText;             // the document's bytes
};

GeneratedDocument documentGenerate(std::size_t nodeCount, std::uint64_t seed,
                                   NodeTextMix mix = NodeTextMix::kVaried);

// The suite's document of `nodeCount` nodes with texts of `mix`, generated on first use
// and kept for the rest of the process.
const GeneratedDocument& documentGet(std::size_t nodeCount, NodeTextMix mix = NodeTextMix::kVaried);

// The size of the document whose texts are one in ten special.
inline constexpr std::size_t kOneInTenNodes = 200000;

}  // namespace kal::bench
