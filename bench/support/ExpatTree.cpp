/*
 * Parses a whole document in one call while the element callbacks replay it into a TreeBuilder,
 * handed to them as user data.
 */
#include "support/ExpatTree.h"

#include <expat.h>

#include <cstring>

#include "support/TreeBuilder.h"

namespace kal::bench {

namespace {

void XMLCALL vElementStart(void* pUserData, const XML_Char* sName, const XML_Char** attributes) {
  TreeBuilder& builder = *static_cast<TreeBuilder*>(pUserData);
  NodeAttributes node;
  // Names and values alternate in one array that ends with a null pointer.
  for (const XML_Char** p = attributes; *p != nullptr; p += 2) {
    node.vSet(p[0], p[1]);
  }
  if (std::strcmp(sName, "definition") == 0) {
    builder.vRootItemSet(node);
  } else {
    builder.vNodeOpen(node);
  }
}

void XMLCALL vElementEnd(void* pUserData, const XML_Char* sName) {
  // The definition element was set as the root item and never opened, so its end tag must close
  // nothing.
  if (std::strcmp(sName, "node") == 0) {
    static_cast<TreeBuilder*>(pUserData)->vNodeClose();
  }
}

}  // namespace

bool boExpatTreeLoad(std::string_view text, kal::definition::Node& root) {
  TreeBuilder builder(root);
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, vElementStart, vElementEnd);
  const bool boParsed =
      XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return boParsed;
}

}  // namespace kal::bench
