/*
 * Builds a tree of definition nodes from JSON Lines, one object per node, each parent before its
 * children. lineRead parses an object into a Line, and vRead places it by its depth relative to
 * the first line, whose node is the root. Refusals from the lexer and from the tree checks travel
 * as one exception up to boJsonLinesTreeRead, which turns them into its error result.
 */
#include "kaldef/JsonLinesTreeRead.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "kal/definition/DuplicateKeyError.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/JsonLexer.h"
#include "kaldef/JsonMember.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

namespace {

// Indexes both kTextNames and m_texts, so the order must match the names; kTexts is their count.
enum Member : std::size_t { kKey, kId, kName, kDescription, kTexts };

constexpr const char* kTextNames[] = {"key", "id", "name", "description"};

// One line's object, as far as it has been read.
struct Line {
  std::optional<std::uint64_t> m_depth;
  // Empty while not given, which differs from a given empty string: only a missing key falls back
  // to the id.
  std::array<std::optional<std::string>, kTexts> m_texts{};
  bool m_boFormatSeen = false;
  bool m_boPathSeen = false;
  std::size_t m_line = 1;  // where it starts
  std::size_t m_column = 1;
};

class LinesReader : private JsonLexer {
 public:
  explicit LinesReader(int fd) : JsonLexer(fd) {}

  // Fills root as it goes, so after a refusal root may already hold the lines before the refused
  // one.
  void vRead(definition::Node& root) {
    vSpaceSkip();
    if (!peek()) {
      vRefuse("expected a JSON object before the end of the input");
    }
    std::uint64_t topDepth = 0;
    std::vector<definition::Node*> chain;  // the nodes of the last line's way from the top
    while (peek()) {
      const Line line = lineRead();
      if (!line.m_depth) {
        vRefuseAt(line.m_line, line.m_column, "the line has no member \"depth\"");
      }
      const auto text = [&](Member member) { return line.m_texts[member].value_or(""); };
      const definition::Item item(text(kId), text(kName), text(kDescription));
      // The first line sets only the root's item; its key is parsed but not used.
      if (chain.empty()) {
        topDepth = *line.m_depth;
        root.item() = item;
        chain.push_back(&root);
        continue;
      }
      const std::uint64_t depth = *line.m_depth;
      if (depth <= topDepth) {
        vRefuseAt(line.m_line, line.m_column,
                  "depth " + std::to_string(depth) + " is not below the first line's depth " +
                      std::to_string(topDepth) + ": a tree has one top");
      }
      if (depth > topDepth + chain.size()) {
        vRefuseAt(line.m_line, line.m_column,
                  "depth " + std::to_string(depth) + " is more than one level below the line " +
                      "before it (depth " + std::to_string(topDepth + chain.size() - 1) + ")");
      }
      // Cuts the chain back to the new node's parent. With top depth 2 and a last line at depth 4
      // the chain holds 3 nodes; depth 3 cuts it to 1, the root, and depth 5 keeps all 3. The two
      // checks above keep the new size between 1 and the present one, so back() exists and no null
      // pointer is added.
      chain.resize(static_cast<std::size_t>(depth - topDepth));
      const std::string sKey = line.m_texts[kKey].value_or(text(kId));
      try {
        definition::Node& child = definition::nodeChildInsert(*chain.back(), sKey, {});
        child.item() = item;
        chain.push_back(&child);
      } catch (const definition::DuplicateKeyError&) {
        vRefuseAt(line.m_line, line.m_column,
                  "a sibling has the key " + sQuoted(sKey) + " already");
      }
    }
  }

 private:
  // One object and the end of its line.
  Line lineRead() {
    Line line;
    line.m_line = lineAt();
    line.m_column = columnAt();
    vExpect('{', "a JSON object");
    vBlankSkip();
    if (!boTakeIf('}')) {
      do {
        vBlankSkip();
        vMemberRead(line);
        vBlankSkip();
      } while (boTakeIf(','));
      vExpect('}', "',' or '}'");
    }
    vBlankSkip();
    // The last line may end without a line break.
    if (peek() && !boTakeIf('\n')) {
      vRefuse("expected the end of the line after the object");
    }
    // Also passes empty lines, so that the loop in vRead sees either the next object or the end.
    vSpaceSkip();
    return line;
  }

  void vMemberRead(Line& line) {
    const std::size_t at = lineAt();
    const std::size_t column = columnAt();
    const std::string sName = sStringRead();
    vBlankSkip();
    vExpect(':', "':'");
    vBlankSkip();
    const auto refuseTwice = [&] {
      vRefuseAt(at, column, "member " + sQuoted(sName) + " given twice");
    };
    if (sName == "depth") {
      if (line.m_depth) {
        refuseTwice();
      }
      line.m_depth = integerRead(std::numeric_limits<std::uint32_t>::max());
      return;
    }
    if (sName == "format" || sName == "path") {
      bool& boSeen = sName == "format" ? line.m_boFormatSeen : line.m_boPathSeen;
      if (boSeen) {
        refuseTwice();
      }
      boSeen = true;
      if (sName == "format") {
        vFormatRead(kJsonFormat);
      } else {
        // The path is checked as a string and dropped; depth alone places the node.
        sStringRead();
      }
      return;
    }
    // "key" and "key-base64" share the base "key" and so one slot, which makes giving both a
    // duplicate. "depth-base64" matches no text name and is refused as unknown.
    const std::string_view sBase = std::string_view(sName).substr(
        0, sName.size() - (sName.ends_with("-base64") ? std::string_view("-base64").size() : 0));
    for (std::size_t member = 0; member < kTexts; ++member) {
      if (sBase == kTextNames[member]) {
        if (line.m_texts[member]) {
          refuseTwice();
        }
        line.m_texts[member] = sTextValueRead(sName);
        return;
      }
    }
    vRefuseAt(at, column, "unknown member " + sQuoted(sName));
  }
};

}  // namespace

bool boJsonLinesTreeRead(int fd, definition::Node& root, JsonReadError& error) {
  try {
    LinesReader(fd).vRead(root);
    return true;
  } catch (const JsonRefusal& refusal) {
    error = {refusal.m_line, refusal.m_column, refusal.m_sMessage};
    return false;
  }
}

}  // namespace kal::tools
