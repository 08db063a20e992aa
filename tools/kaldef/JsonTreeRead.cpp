/*
 * Builds a tree from one JSON object with a stack of frames, one for each object still open.
 * TreeReader looks at the top frame's state, takes a member, the start of a child or a closing
 * bracket from the lexer, and sets the state that follows. Texts gather in the frame; at the
 * closing brace they become the node's item, and the finished node moves into the node of the
 * frame below, so a child is attached before its parent is complete. A refusal leaves the loop as
 * a JsonRefusal, which boJsonTreeRead turns into false.
 */
#include "kaldef/JsonTreeRead.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "kal/definition/DuplicateKeyError.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/JsonLexer.h"
#include "kaldef/JsonMember.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

namespace {

// The members of one node object, as far as they have been read.
enum Member : std::size_t { kKey, kId, kName, kDescription, kChildren, kMembers };

// Indexed by Member, so the two must keep the same order.
constexpr const char* kMemberNames[] = {"key", "id", "name", "description", "children"};

// One object being read: its node, its texts so far, and where in it the reader is.
struct Frame {
  enum class State { kObjectStart, kAfterMember, kArrayStart, kAfterChild };

  std::unique_ptr<definition::Node> m_pOwned;  // null for the root, which is given
  definition::Node* m_pNode;
  // Sized by kChildren, so the text members must stay ahead of it in the enum. An unset entry
  // means the member has not been given, which differs from one given as "".
  std::array<std::optional<std::string>, kChildren> m_texts{};
  bool m_boChildrenSeen = false;
  bool m_boFormatSeen = false;
  State m_state = State::kObjectStart;
  std::size_t m_line = 1;  // where the object starts
  std::size_t m_column = 1;
};

class TreeReader : private JsonLexer {
 public:
  explicit TreeReader(int fd) : JsonLexer(fd) {}

  void vRead(definition::Node& root) {
    vSpaceSkip();
    vExpect('{', "a JSON object");
    m_frames.push_back({nullptr, &root});
    while (!m_frames.empty()) {
      // Pushing or popping a frame invalidates this reference, so each case breaks right after
      // such a call.
      Frame& frame = m_frames.back();
      vSpaceSkip();
      switch (frame.m_state) {
        case Frame::State::kAfterMember:
          if (!boTakeIf('}')) {
            vExpect(',', "',' or '}'");
            vSpaceSkip();
            vMemberRead(frame);
            break;
          }
          vObjectEnd();
          break;
        case Frame::State::kObjectStart:
          // '}' is taken here but not after a comma, so {} is read while {"id": "a",} is refused.
          if (!boTakeIf('}')) {
            vMemberRead(frame);
            break;
          }
          vObjectEnd();
          break;
        case Frame::State::kAfterChild:
          // After a comma vChildStart insists on '{', so [] is read but [{},] is not.
          if (!boTakeIf(']')) {
            vExpect(',', "',' or ']'");
            vSpaceSkip();
            vChildStart(frame);
            break;
          }
          frame.m_state = Frame::State::kAfterMember;
          break;
        case Frame::State::kArrayStart:
          if (!boTakeIf(']')) {
            vChildStart(frame);
            break;
          }
          frame.m_state = Frame::State::kAfterMember;
          break;
      }
    }
    vSpaceSkip();
    if (peek()) {
      vRefuse("text after the JSON object");
    }
  }

 private:
  // REQUIRES: `parent` is the frame on top; it is not valid afterwards.
  void vChildStart(Frame& parent) {
    const std::size_t line = lineAt();
    const std::size_t column = columnAt();
    vExpect('{', "a child object");
    // Must come before the push below, which may move the frames and leave `parent` dangling.
    parent.m_state = Frame::State::kAfterChild;
    auto pChild = std::make_unique<definition::Node>();
    // The node lives on the heap, so this pointer stays good when the frame holding it is moved.
    definition::Node* const pNode = pChild.get();
    Frame child{std::move(pChild), pNode};
    child.m_line = line;
    child.m_column = column;
    m_frames.push_back(std::move(child));
  }

  // Reads one member and its value; for "children", up to the '['.
  void vMemberRead(Frame& frame) {
    const std::size_t line = lineAt();
    const std::size_t column = columnAt();
    const std::string sName = sStringRead();
    vSpaceSkip();
    vExpect(':', "':'");
    vSpaceSkip();
    const bool boBase64 = sName.ends_with("-base64");
    // "id-base64" has 9 characters; dropping 7 leaves "id", so both forms find the same member.
    const std::string_view sBase =
        std::string_view(sName).substr(0, sName.size() - (boBase64 ? 7 : 0));
    std::size_t member = kMembers;
    for (std::size_t i = 0; i < kMembers; ++i) {
      if (sBase == kMemberNames[i]) {
        member = i;
      }
    }
    // A second "format", or one in a child object, falls through and is refused as an unknown
    // member.
    if (sName == "format" && frame.m_pOwned == nullptr && !frame.m_boFormatSeen) {
      // The outermost object's version, as show --json writes it.
      frame.m_boFormatSeen = true;
      vFormatRead(kJsonFormat);
      frame.m_state = Frame::State::kAfterMember;
      return;
    }
    if (member == kMembers || (member == kChildren && boBase64)) {
      vRefuseAt(line, column, "unknown member " + sQuoted(sName));
    }
    if (member == kChildren) {
      if (frame.m_boChildrenSeen) {
        vRefuseAt(line, column, "member \"children\" given twice");
      }
      vExpect('[', "the array of children");
      frame.m_boChildrenSeen = true;
      frame.m_state = Frame::State::kArrayStart;
      return;
    }
    // Both spellings share one slot, so "name" together with "name-base64" counts as given twice.
    if (frame.m_texts[member]) {
      vRefuseAt(line, column, "member " + sQuoted(kMemberNames[member]) + " given twice");
    }
    frame.m_texts[member] = sTextValueRead(sName);
    frame.m_state = Frame::State::kAfterMember;
  }

  // The object on top is complete: it becomes a child of the object below it.
  void vObjectEnd() {
    Frame& frame = m_frames.back();
    const auto text = [&](Member member) { return frame.m_texts[member].value_or(""); };
    // Has to precede the insertion, which moves the node out of the frame.
    frame.m_pNode->item() = definition::Item(text(kId), text(kName), text(kDescription));
    if (frame.m_pOwned != nullptr) {
      // Only a missing key falls back to the identifier: {"id": "navy"} is keyed "navy", but
      // {"key": "", "id": "navy"} keeps the empty key.
      const std::string sKey = frame.m_texts[kKey].value_or(text(kId));
      try {
        definition::nodeChildInsert(*m_frames[m_frames.size() - 2].m_pNode, sKey,
                                    std::move(*frame.m_pOwned));
      } catch (const definition::DuplicateKeyError&) {
        // Reports the child's opening brace, since the reader has already passed its closing one.
        vRefuseAt(frame.m_line, frame.m_column,
                  "a sibling has the key " + sQuoted(sKey) + " already");
      }
    }
    m_frames.pop_back();
  }

  std::vector<Frame> m_frames;
};

}  // namespace

// On false, `root` may already hold children that were completed before the refusal.
bool boJsonTreeRead(int fd, definition::Node& root, JsonReadError& error) {
  try {
    TreeReader(fd).vRead(root);
    return true;
  } catch (const JsonRefusal& refusal) {
    error = {refusal.m_line, refusal.m_column, refusal.m_sMessage};
    return false;
  }
}

}  // namespace kal::tools
