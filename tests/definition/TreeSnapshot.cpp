/*
 * Turns a tree into text by walking it recursively, one line for each node, appended to a single
 * string that is passed down by reference. A node is written before its children, and the key
 * comes from the parent's map, so the root gets an empty one.
 */
#include "TreeSnapshot.h"

#include <cstdio>
#include <string_view>

namespace kal::test {

namespace {

using kal::definition::Node;
using kal::definition::details::NodeAccess;

std::string sEscaped(std::string_view sText) {
  std::string sResult = "\"";
  for (const char c : sText) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      sResult += c;
    } else {
      // Four characters and the terminating zero fill the buffer: a tab becomes \x09. Quotes and
      // backslashes are escaped too, so a text cannot imitate the end of its field.
      char sHex[5];
      std::snprintf(sHex, sizeof sHex, "\\x%02X", byte);
      sResult += sHex;
    }
  }
  return sResult + "\"";
}

void vNodeAppend(std::string& sSnapshot, Node& node, std::string_view sKey, int depth) {
  const auto& item = node.item();
  char sAddress[32];
  std::snprintf(sAddress, sizeof sAddress, "%p", static_cast<const void*>(&node));
  sSnapshot += std::to_string(depth) + " " + sAddress + " " + sEscaped(sKey) + " " +
               sEscaped(item.sIdGet()) + " " + sEscaped(item.sNameGet()) + " " +
               sEscaped(item.sDescriptionGet()) + "\n";
  for (auto& [key, child] : NodeAccess::children(node)) {
    vNodeAppend(sSnapshot, child, key, depth + 1);
  }
}

}  // namespace

std::string sTreeSnapshot(Node& root) {
  std::string sSnapshot;
  vNodeAppend(sSnapshot, root, "", 0);
  return sSnapshot;
}

}  // namespace kal::test
