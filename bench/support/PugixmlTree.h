// The pugixml anchors: its DOM of a document, the walk over that DOM that builds the
// same tree as the library's reader would (through TreeBuilder), and a sink for its
// writer that appends to a string.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "definition/Node.h"

namespace kal::bench {

// pugixml's load_buffer with its default options; false when it refuses `text`.
bool boPugixmlLoad(std::string_view text, pugi::xml_document& document);

// Builds the tree of `document` into `root`.
void vPugixmlTreeBuild(const pugi::xml_document& document, kal::definition::Node& root);

// Appends everything pugixml writes to one string.
class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override {
    m_sText.append(static_cast<const char*>(data), size);
  }
  std::string m_sText;
};

// Saves `document` as the library's writer formats its documents: two spaces a level.
void vPugixmlSave(const pugi::xml_document& document, pugi::xml_writer& writer);

}  // namespace kal::bench
