#include "support/DocumentGenerator.h"

#include <algorithm>
#include <map>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <unordered_set>

#include "support/AttributeEscape.h"
#include "support/SampleText.h"

namespace kal::bench {

namespace {

constexpr std::size_t kFanOut = 10;
constexpr std::uint64_t kSuiteSeed = 0x5EED0001;

void vStartTagAppend(std::string& out, const NodeTexts& node, bool boEmpty) {
  if (node.m_depth == 0) {
    out += "<definition format=\"1\"";
  } else {
    out.append(2 * node.m_depth, ' ');
    out += "<node";
  }
  out += " id=\"";
  kal::test::vAttributeEscapedAppend(out, node.m_sId);
  out += "\" name=\"";
  kal::test::vAttributeEscapedAppend(out, node.m_sName);
  out += "\" description=\"";
  kal::test::vAttributeEscapedAppend(out, node.m_sDescription);
  out += boEmpty ? "\"/>\n" : "\">\n";
}

void vEndTagAppend(std::string& out, std::size_t depth) {
  if (depth == 0) {
    out += "</definition>\n";
  } else {
    out.append(2 * depth, ' ');
    out += "</node>\n";
  }
}

}  // namespace

GeneratedDocument documentGenerate(std::size_t nodeCount, std::uint64_t seed, NodeTextMix mix) {
  // Everything made only for the generation comes from one arena, released whole at the
  // end: freed one by one, it would leave small holes all over the heap, and the trees
  // the benchmarks load afterwards would be scattered through them (saving such a tree
  // takes about half as long again as saving one laid out in the order it was loaded).
  std::pmr::monotonic_buffer_resource scratch;
  // The nodes numbered level by level: node i > 0 is a child of node (i - 1) / kFanOut.
  NodeTextGenerator texts(seed, mix);
  std::vector<NodeTexts> nodes(nodeCount);
  std::pmr::unordered_set<std::pmr::string> ids(&scratch);
  for (NodeTexts& node : nodes) {
    do {
      node.m_sId = texts.sTextNext();
    } while (!ids.emplace(std::string_view(node.m_sId)).second);
    node.m_sName = texts.sTextNext();
    node.m_sDescription = texts.sTextNext();
  }
  // Each node's children in key order, which is byte-wise order of the identifiers.
  const auto childrenSorted = [&nodes, nodeCount, &scratch](std::size_t parent) {
    std::pmr::vector<std::size_t> children(&scratch);
    for (std::size_t i = parent * kFanOut + 1; i <= parent * kFanOut + kFanOut && i < nodeCount;
         ++i) {
      children.push_back(i);
    }
    std::sort(children.begin(), children.end(), [&nodes](std::size_t a, std::size_t b) {
      return std::string_view(nodes[a].m_sId) < std::string_view(nodes[b].m_sId);
    });
    return children;
  };

  GeneratedDocument document;
  document.m_nodes.reserve(nodeCount);
  document.m_sText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (nodeCount == 0) {
    return document;
  }
  // Depth first, with the children still to visit of every open node.
  struct Open {
    std::pmr::vector<std::size_t> m_children;
    std::size_t m_next;
  };
  std::pmr::vector<Open> open(&scratch);
  const auto vVisit = [&](std::size_t index) {
    NodeTexts& node = nodes[index];
    node.m_depth = open.size();
    std::pmr::vector<std::size_t> children = childrenSorted(index);
    vStartTagAppend(document.m_sText, node, children.empty());
    document.m_nodes.push_back(std::move(node));
    if (!children.empty()) {
      open.push_back({std::move(children), 0});
    }
  };
  vVisit(0);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.m_next == top.m_children.size()) {
      open.pop_back();
      vEndTagAppend(document.m_sText, open.size());
      continue;
    }
    vVisit(top.m_children[top.m_next++]);
  }
  return document;
}

const GeneratedDocument& documentGet(std::size_t nodeCount, NodeTextMix mix) {
  static std::map<std::pair<std::size_t, NodeTextMix>, std::unique_ptr<GeneratedDocument>>
      documents;
  std::unique_ptr<GeneratedDocument>& document = documents[{nodeCount, mix}];
  if (!document) {
    document = std::make_unique<GeneratedDocument>(documentGenerate(nodeCount, kSuiteSeed, mix));
  }
  return *document;
}

}  // namespace kal::bench
