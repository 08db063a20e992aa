/*
 * Builds trees for the tests and passes documents between memory and the XML reader and writer.
 * Trees grow through childAdd, which vChainAdd repeats to reach a given depth and depthGet
 * measures again. Writing and reading go through string streams, so no file is touched.
 */
#include "TreeSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include <utility>
#include "kal/str/TextEscape.h"
#include "kal/str/UtfConvert.h"

namespace kal::definition::test {

Node& childAdd(Node& parent, const std::string& sKey, const std::string& sId,
               const std::string& sName, const std::string& sDescription) {
  // Added under its key, then given its item: the key stays, as after a rename.
  Node& child = parent.nodeAdd(Item(sKey, "", ""));
  child.item() = Item(sId, sName, sDescription);
  return child;
}

std::string sEscaped(std::string_view text) {
  std::string out;
  str::vMessageTextAppend(out, text);
  return out;
}

// Walks down with a pointer instead of recursing, so a great depth costs no stack. The key "n" can
// repeat because each level has a parent of its own.
void vChainAdd(Node& root, std::size_t depth) {
  Node* pNode = &root;
  for (std::size_t level = 0; level < depth; ++level) {
    pNode = &childAdd(*pNode, "n", "n");
  }
}

// Follows the first child only, so it gives the full depth for a chain but not for every branching
// tree; a root without children gives 0.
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

// Starts with the byte-order mark, then splits each unit by hand, independent of the machine's
// byte order: U+00E9 becomes FE FF 00 E9 in big-endian form and FF FE E9 00 otherwise.
std::string sUtf16Make(std::string_view utf8, bool boBigEndian) {
  std::u16string units;
  str::details::vUtfConvertImpl<char16_t, char>(units, utf8);
  std::string out = boBigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += boBigEndian ? high : low;
    out += boBigEndian ? low : high;
  }
  return out;
}

}  // namespace kal::definition::test
