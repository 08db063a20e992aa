#include "kaldef/TreeJson.h"

#include <string_view>

#include "kal/definition/xml/Base64.h"
#include "kaldef/Indent.h"
#include "kaldef/TextEscape.h"
#include "kaldef/TreeWalk.h"
#include "kaldef/Utf8.h"

namespace kal::tools {

namespace {

void vMemberAppend(std::string& out, std::string_view name, std::string_view text) {
  out += '"';
  out += name;
  if (boUtf8Valid(text)) {
    out += "\": ";
    vJsonStringAppend(out, text);
  } else {
    out += "-base64\": \"";
    kal::definition::xml::vBase64Append(out, text);
    out += '"';
  }
  out += ", ";
}

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : m_out(out) {}

  bool boEnter(const std::string* pKey, definition::Node& node, std::size_t depth, bool boFirst) {
    if (depth > 0) {
      m_out += boFirst ? "\n" : ",\n";
    }
    vIndentAppend(m_out, depth);
    m_out += '{';
    if (pKey != nullptr) {
      vMemberAppend(m_out, "key", *pKey);
    }
    const definition::Item& item = node.item();
    vMemberAppend(m_out, "id", item.sIdGet());
    vMemberAppend(m_out, "name", item.sNameGet());
    vMemberAppend(m_out, "description", item.sDescriptionGet());
    m_out += "\"children\": [";
    return true;
  }

  void vLeave(definition::Node& node, std::size_t depth) {
    if (!definition::details::NodeAccess::children(node).empty()) {
      m_out += '\n';
      vIndentAppend(m_out, depth);
    }
    m_out += "]}";
    if (depth == 0) {
      m_out += '\n';
    }
  }

 private:
  std::string& m_out;
};

}  // namespace

void vTreeJsonAppend(std::string& out, definition::Node& top, const std::string* pTopKey) {
  JsonWriter writer(out);
  vTreeWalk(top, pTopKey, writer);
}

}  // namespace kal::tools
