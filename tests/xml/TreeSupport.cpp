#include "TreeSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace kal::definition::test {

using details::NodeAccess;

Node& childAdd(Node& parent, const std::string& sKey, const std::string& sId,
               const std::string& sName, const std::string& sDescription) {
  Node& child = NodeAccess::children(parent).try_emplace(sKey).first->second;
  child.item() = Item(sId, sName, sDescription);
  return child;
}

namespace {

void vEscapedAppend(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '|') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

void vItemDescribe(std::string& out, Item& item) {
  vEscapedAppend(out, item.sIdGet());
  out += '|';
  vEscapedAppend(out, item.sNameGet());
  out += '|';
  vEscapedAppend(out, item.sDescriptionGet());
  out += '\n';
}

}  // namespace

std::string sEscaped(std::string_view text) {
  std::string out;
  vEscapedAppend(out, text);
  return out;
}

std::string sTreeDescribe(Node& node) {
  std::string out;
  vItemDescribe(out, node.item());
  using Position = std::pair<Node::Children::iterator, Node::Children::iterator>;
  std::vector<Position> levels{
      {NodeAccess::children(node).begin(), NodeAccess::children(node).end()}};
  while (!levels.empty()) {
    Position& level = levels.back();
    if (level.first == level.second) {
      levels.pop_back();
      continue;
    }
    auto& [sKey, child] = *level.first++;
    out += std::to_string(levels.size()) + ' ';
    vEscapedAppend(out, sKey);
    out += " = ";
    vItemDescribe(out, child.item());
    Node::Children& children = NodeAccess::children(child);
    levels.emplace_back(children.begin(), children.end());
  }
  return out;
}

void vChainAdd(Node& root, std::size_t depth) {
  Node* pNode = &root;
  for (std::size_t level = 0; level < depth; ++level) {
    pNode = &childAdd(*pNode, "n", "n");
  }
}

std::size_t depthGet(Node& root) {
  std::size_t depth = 0;
  for (Node* pNode = &root; !NodeAccess::children(*pNode).empty(); ++depth) {
    pNode = &NodeAccess::children(*pNode).begin()->second;
  }
  return depth;
}

std::string sDocumentWrite(Node& node) {
  std::ostringstream stream;
  EXPECT_TRUE(XmlDocument(node).boWrite(stream));
  return std::move(stream).str();
}

bool boDocumentRead(Node& node, std::string_view document, ReadResult& result) {
  std::istringstream stream{std::string(document)};
  return XmlDocument(node).boRead(stream, result);
}

bool boDocumentRead(Node& node, std::string_view document) {
  ReadResult result;
  return boDocumentRead(node, document, result);
}

std::string sUtf16Make(std::string_view utf8, bool boBigEndian) {
  std::string out = boBigEndian ? "\xFE\xFF" : "\xFF\xFE";
  const auto vUnitAppend = [&out, boBigEndian](unsigned unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += boBigEndian ? high : low;
    out += boBigEndian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    if (c >= 0x10000) {
      vUnitAppend(0xD800 + ((c - 0x10000) >> 10));
      vUnitAppend(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      vUnitAppend(c);
    }
  }
  return out;
}

}  // namespace kal::definition::test
