/*
 * Writes each node of a subtree as a flat JSON object on its own line, in the order in which the
 * keyed walk visits them. The nesting is left to the depth member, so no object has to stay open
 * while its descendants are written.
 */
#include "kaldef/TreeJsonLines.h"

#include <utility>

#include "kaldef/JsonMember.h"
#include "kaldef/KeyPath.h"
#include "kaldef/KeyedWalk.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

void vTreeJsonLinesAppend(std::string& out, const definition::Node& top,
                          std::vector<const std::string*> topKeys, bool boPath) {
  vKeyedWalk(top, std::move(topKeys),
             [&](const definition::Node& node, const std::vector<const std::string*>& keys,
                 std::size_t depth) {
               out += '{';
               vJsonFormatAppend(out);
               if (boPath) {
                 // Key paths are valid UTF-8: every other byte is written as %XX.
                 out += "\"path\": ";
                 vJsonStringAppend(out, sKeyPath(keys));
                 out += ", ";
               }
               out += "\"depth\": " + std::to_string(depth) + ", ";
               // The trail ends with the node's own key and is empty just for the document's root.
               // A shown top further down therefore has a key as well.
               if (!keys.empty()) {
                 vJsonMemberAppend(out, "key", *keys.back());
               }
               const definition::Item& item = node.item();
               vJsonMemberAppend(out, "id", item.sIdGet());
               vJsonMemberAppend(out, "name", item.sNameGet());
               vJsonMemberAppend(out, "description", item.sDescriptionGet());
               // Relies on a member always being last, which the unconditional description
               // ensures.
               out.resize(out.size() - 2);  // the last member's ", "
               out += "}\n";
             });
}

}  // namespace kal::tools
