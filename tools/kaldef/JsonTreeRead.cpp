/*
 * Turns a stream of JSON bytes into a tree of nodes under a given root. ByteSource supplies the
 * bytes with their position, and TreeReader works through them with a stack of frames, the
 * innermost open object on top. Its loop acts on the top frame's state, reads a member, a child's
 * start or a closing bracket, and moves the state on. When an object closes, its texts become the
 * node's item and the node moves into its parent's children. A failure travels as a thrown Refusal
 * to boJsonTreeRead; children of the root finished before it stay in the root.
 */
#include "kaldef/JsonTreeRead.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "kal/definition/DuplicateKeyError.h"
#include "kal/definition/TreeEdit.h"
#include "kal/definition/xml/Base64.h"
#include "kal/definition/xml/FileRead.h"
#include "kal/str/Utf16.h"
#include "kal/str/Utf8.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

namespace {

// Thrown inside the reader and turned into a JsonReadError at its edge.
struct Refusal {
  std::size_t m_line;
  std::size_t m_column;
  std::string m_sMessage;
};

// The input one byte at a time, read in blocks, counting lines and characters.
class ByteSource {
 public:
  explicit ByteSource(int fd) : m_fd(fd) {}

  // The next byte, or nothing at the end of the input.
  std::optional<unsigned char> peek() {
    // At the end of the input m_at and m_length are both 0, so a further peek asks the descriptor
    // again.
    if (m_at == m_length && !boFill()) {
      return std::nullopt;
    }
    return static_cast<unsigned char>(m_block[m_at]);
  }

  // REQUIRES: peek has just returned a byte. Nothing here refills the block or compares m_at with
  // m_length.
  unsigned char take() {
    const unsigned char byte = static_cast<unsigned char>(m_block[m_at++]);
    if (byte == '\n') {
      ++m_line;
      m_column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      // UTF-8 continuation bytes (10xxxxxx) leave the column alone, so the two bytes C3 A9 of one
      // character advance it once.
      ++m_column;
    }
    return byte;
  }

  std::size_t line() const { return m_line; }
  std::size_t column() const { return m_column; }

  // Reports the place of the next unread byte. vRefuseAt serves errors noticed after the faulty
  // text has been taken, with a place saved before.
  [[noreturn]] void vRefuse(const std::string& sMessage) const {
    throw Refusal{m_line, m_column, sMessage};
  }
  [[noreturn]] void vRefuseAt(std::size_t line, std::size_t column,
                              const std::string& sMessage) const {
    throw Refusal{line, column, sMessage};
  }

 private:
  bool boFill() {
    const std::ptrdiff_t received = definition::xml::blockRead(m_fd, m_block);
    if (received < 0) {
      throw Refusal{0, 0, std::string("cannot read the input: ") + std::strerror(errno)};
    }
    m_at = 0;
    m_length = static_cast<std::size_t>(received);
    return m_length > 0;
  }

  int m_fd;
  std::array<char, 64 * 1024> m_block{};
  std::size_t m_at = 0;
  std::size_t m_length = 0;
  std::size_t m_line = 1;
  std::size_t m_column = 1;
};

// The members of one node object, as far as they have been read.
enum Member : std::size_t { kKey, kId, kName, kDescription, kChildren, kMembers };

// In the order of Member, which indexes it. kMembers (5) is one past the last name and stands for
// "not found".
constexpr const char* kMemberNames[] = {"key", "id", "name", "description", "children"};

// One object being read: its node, its texts so far, and where in it the reader is.
struct Frame {
  // The two start states accept a closing bracket or a first entry; the two after states want a
  // comma before a further entry.
  enum class State { kObjectStart, kAfterMember, kArrayStart, kAfterChild };

  std::unique_ptr<definition::Node> m_pOwned;  // null for the root, which is given
  definition::Node* m_pNode;
  // Slots for kKey to kDescription. An unset slot means the member was left out, which differs
  // from an empty string when duplicates are refused and the key is chosen.
  std::array<std::optional<std::string>, kChildren> m_texts{};
  bool m_boChildrenSeen = false;
  State m_state = State::kObjectStart;
  std::size_t m_line = 1;  // where the object starts
  std::size_t m_column = 1;
};

class TreeReader {
 public:
  explicit TreeReader(int fd) : m_source(fd) {}

  void vRead(definition::Node& root) {
    vSpaceSkip();
    vExpect('{', "a JSON object");
    m_frames.push_back({nullptr, &root});
    while (!m_frames.empty()) {
      // Fetched anew in each round, because a step may push or pop a frame and leave an older
      // reference dangling.
      Frame& frame = m_frames.back();
      vSpaceSkip();
      switch (frame.m_state) {
        case Frame::State::kAfterMember:
          if (!boTakeIf('}')) {
            vExpect(',', "',' or '}'");
            vSpaceSkip();
            // A member must follow the comma, so the '}' in {"id": "a",} is refused where the
            // name's opening quote is expected.
            vMemberRead(frame);
            break;
          }
          vObjectEnd();
          break;
        case Frame::State::kObjectStart:
          if (!boTakeIf('}')) {
            vMemberRead(frame);
            break;
          }
          vObjectEnd();
          break;
        case Frame::State::kAfterChild:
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
    if (m_source.peek()) {
      m_source.vRefuse("text after the JSON object");
    }
  }

 private:
  // REQUIRES: `parent` is the frame on top; it is not valid afterwards.
  void vChildStart(Frame& parent) {
    const std::size_t line = m_source.line();
    const std::size_t column = m_source.column();
    vExpect('{', "a child object");
    // Set before push_back, which may reallocate m_frames. Once the child is popped, the loop
    // finds the parent waiting for ',' or ']'.
    parent.m_state = Frame::State::kAfterChild;
    auto pChild = std::make_unique<definition::Node>();
    // Taken before pChild is moved from. The node itself stays where it is on the heap when frames
    // move, so this pointer keeps its target.
    definition::Node* const pNode = pChild.get();
    Frame child{std::move(pChild), pNode};
    child.m_line = line;
    child.m_column = column;
    m_frames.push_back(std::move(child));
  }

  // Reads one member and its value; for "children", up to the '['.
  void vMemberRead(Frame& frame) {
    const std::size_t line = m_source.line();
    const std::size_t column = m_source.column();
    const std::string sName = sStringRead();
    vSpaceSkip();
    vExpect(':', "':'");
    vSpaceSkip();
    // "name-base64" has 11 characters; without the last 7 it leaves "name", which selects the same
    // slot as the plain member.
    const bool boBase64 = sName.ends_with("-base64");
    const std::string_view sBase =
        std::string_view(sName).substr(0, sName.size() - (boBase64 ? 7 : 0));
    std::size_t member = kMembers;
    for (std::size_t i = 0; i < kMembers; ++i) {
      if (sBase == kMemberNames[i]) {
        member = i;
      }
    }
    if (member == kMembers || (member == kChildren && boBase64)) {
      m_source.vRefuseAt(line, column, "unknown member " + sQuoted(sName));
    }
    // Handled before m_texts is indexed, as it has no slot there. Only the '[' is read here; the
    // loop in vRead takes the children one by one, which avoids recursion.
    if (member == kChildren) {
      if (frame.m_boChildrenSeen) {
        m_source.vRefuseAt(line, column, "member \"children\" given twice");
      }
      vExpect('[', "the array of children");
      frame.m_boChildrenSeen = true;
      frame.m_state = Frame::State::kArrayStart;
      return;
    }
    // "name" and "name-base64" share a slot, so giving both is refused just like giving one of
    // them twice.
    if (frame.m_texts[member]) {
      m_source.vRefuseAt(line, column, "member " + sQuoted(kMemberNames[member]) + " given twice");
    }
    const std::size_t valueLine = m_source.line();
    const std::size_t valueColumn = m_source.column();
    std::string text = sStringRead();
    // The literal has passed the UTF-8 check in sStringRead, but the decoded bytes are not checked
    // again: they may be any bytes.
    if (boBase64) {
      std::string bytes;
      if (!definition::xml::boBase64Decode(text, bytes)) {
        m_source.vRefuseAt(valueLine, valueColumn,
                           "member " + sQuoted(sName) + " is not canonical base64");
      }
      text = std::move(bytes);
    }
    frame.m_texts[member] = std::move(text);
    frame.m_state = Frame::State::kAfterMember;
  }

  // The object on top is complete: it becomes a child of the object below it.
  void vObjectEnd() {
    Frame& frame = m_frames.back();
    const auto text = [&](Member member) { return frame.m_texts[member].value_or(""); };
    // The item must be set before the node is moved into its parent below.
    frame.m_pNode->item() = definition::Item(text(kId), text(kName), text(kDescription));
    if (frame.m_pOwned != nullptr) {
      // {"id": "navy"} gets the key navy, while {"key": "", "id": "navy"} keeps the empty key,
      // because its slot is set.
      const std::string sKey = frame.m_texts[kKey].value_or(text(kId));
      try {
        // An owned node belongs to a child frame, which was pushed above its parent, so the second
        // frame from the top exists.
        definition::nodeChildInsert(*m_frames[m_frames.size() - 2].m_pNode, sKey,
                                    std::move(*frame.m_pOwned));
      } catch (const definition::DuplicateKeyError&) {
        m_source.vRefuseAt(frame.m_line, frame.m_column,
                           "a sibling has the key " + sQuoted(sKey) + " already");
      }
    }
    m_frames.pop_back();
  }

  void vSpaceSkip() {
    while (const std::optional<unsigned char> byte = m_source.peek()) {
      if (*byte != ' ' && *byte != '\t' && *byte != '\n' && *byte != '\r') {
        return;
      }
      m_source.take();
    }
  }

  bool boTakeIf(char expected) {
    const std::optional<unsigned char> byte = m_source.peek();
    if (byte && *byte == static_cast<unsigned char>(expected)) {
      m_source.take();
      return true;
    }
    return false;
  }

  // The second peek merely shapes the message: it tells a wrong byte from input that stopped too
  // soon.
  void vExpect(char expected, const char* sWhat) {
    if (!boTakeIf(expected)) {
      m_source.vRefuse(std::string("expected ") + sWhat +
                       (m_source.peek() ? "" : " before the end of the input"));
    }
  }

  unsigned hexDigitsRead() {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::optional<unsigned char> byte = m_source.peek();
      // Either case is accepted, and the end of the input counts as a bad digit. For 00e9 the
      // value goes 0, 0, 14, then 14 * 16 + 9 = 233.
      const int digit = !byte                            ? -1
                        : (*byte >= '0' && *byte <= '9') ? *byte - '0'
                        : (*byte >= 'a' && *byte <= 'f') ? *byte - 'a' + 10
                        : (*byte >= 'A' && *byte <= 'F') ? *byte - 'A' + 10
                                                         : -1;
      if (digit < 0) {
        m_source.vRefuse("expected four hexadecimal digits after \\u");
      }
      m_source.take();
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
  }

  // The escape after a backslash; a surrogate pair is one character.
  void vEscapeRead(std::string& out) {
    const std::size_t line = m_source.line();
    // The caller has taken the backslash, which moved the column on by one; subtracting it makes
    // errors point at the backslash.
    const std::size_t column = m_source.column() - 1;
    const std::optional<unsigned char> byte = m_source.peek();
    if (!byte) {
      m_source.vRefuse("unterminated string");
    }
    constexpr std::string_view kSimple = "\"\\/bfnrt";
    constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
    // The two strings run in parallel: 'n' is at index 5 of kSimple, and index 5 of kMeaning is
    // the newline.
    if (const std::size_t at = kSimple.find(static_cast<char>(*byte)); at != kSimple.npos) {
      m_source.take();
      out += kMeaning[at];
      return;
    }
    if (*byte != 'u') {
      m_source.vRefuse("unknown escape in a string");
    }
    m_source.take();
    char32_t c = hexDigitsRead();
    if (str::boLowSurrogate(c)) {
      m_source.vRefuseAt(line, column, "a low surrogate without a high one");
    }
    if (str::boHighSurrogate(c)) {
      if (!boTakeIf('\\') || !boTakeIf('u')) {
        m_source.vRefuseAt(line, column, "a high surrogate without a low one");
      }
      const char32_t low = hexDigitsRead();
      if (!str::boLowSurrogate(low)) {
        m_source.vRefuseAt(line, column, "a high surrogate without a low one");
      }
      c = str::codePointOfPair(c, low);
    }
    str::vUtf8Append(out, c);
  }

  std::string sStringRead() {
    const std::size_t line = m_source.line();
    const std::size_t column = m_source.column();
    vExpect('"', "a string");
    std::string text;
    for (;;) {
      const std::optional<unsigned char> byte = m_source.peek();
      if (!byte) {
        m_source.vRefuseAt(line, column, "unterminated string");
      }
      // This catches raw bytes, a line break included. The same characters written as escapes
      // reach the text through vEscapeRead and pass.
      if (*byte < 0x20) {
        m_source.vRefuse("a control character in a string must be escaped");
      }
      m_source.take();
      if (*byte == '"') {
        break;
      }
      if (*byte == '\\') {
        vEscapeRead(text);
      } else {
        text += static_cast<char>(*byte);
      }
    }
    // Checked once the string is complete, because a multi-byte character arrives one byte at a
    // time.
    if (!str::boUtf8Valid(text)) {
      m_source.vRefuseAt(line, column, "a string that is not valid UTF-8");
    }
    return text;
  }

  ByteSource m_source;
  std::vector<Frame> m_frames;
};

}  // namespace

// Other exceptions than Refusal, such as a failed allocation, pass through to the caller.
bool boJsonTreeRead(int fd, definition::Node& root, JsonReadError& error) {
  try {
    TreeReader(fd).vRead(root);
    return true;
  } catch (const Refusal& refusal) {
    error = {refusal.m_line, refusal.m_column, refusal.m_sMessage};
    return false;
  }
}

}  // namespace kal::tools
