// Building, comparing and showing definition trees in the document tests. Nothing here
// recurses, so the helpers work on trees of any depth.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "definition/Node.h"
#include "definition/XmlDocument.h"

namespace kal::definition::test {

// Adds a child keyed `sKey` that carries the given texts (the identifier may differ
// from the key, as after a rename through an item handle).
Node& childAdd(Node& parent, const std::string& sKey, const std::string& sId,
               const std::string& sName = "", const std::string& sDescription = "");

// `text` as messages show it (kal::str::vMessageTextAppend).
std::string sEscaped(std::string_view text);

// A chain of `depth` nodes below `root`, each the only child of the one above.
void vChainAdd(Node& root, std::size_t depth);
std::size_t depthGet(const Node& root);

// The document as the stream form writes it; fails the test when the write fails.
std::string sDocumentWrite(Node& node);

// Reads `document` through a string stream.
bool boDocumentRead(Node& node, std::string_view document, ReadResult& result);
bool boDocumentRead(Node& node, std::string_view document);

// `text` (well-formed UTF-8) in UTF-16 after its byte-order mark, little- or big-endian.
std::string sUtf16Make(std::string_view utf8, bool boBigEndian);

}  // namespace kal::definition::test
