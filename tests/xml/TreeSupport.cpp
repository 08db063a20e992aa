#include "TreeSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace kal::definition::test {

Node& childAdd(Node& parent, const std::string& sKey, const std::string& sId,
               const std::string& sName, const std::string& sDescription) {
  // Added under its key, then given its item: the key stays, as after a rename.
  Node& child = parent.nodeAdd(Item(sKey, "", ""));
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

}  // namespace

std::string sEscaped(std::string_view text) {
  std::string out;
  vEscapedAppend(out, text);
  return out;
}

void vChainAdd(Node& root, std::size_t depth) {
  Node* pNode = &root;
  for (std::size_t level = 0; level < depth; ++level) {
    pNode = &childAdd(*pNode, "n", "n");
  }
}

std::size_t depthGet(const Node& root) {
  std::size_t depth = 0;
  for (const Node* pNode = &root; !pNode->children().empty(); ++depth) {
    pNode = &pNode->children().begin()->second;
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
