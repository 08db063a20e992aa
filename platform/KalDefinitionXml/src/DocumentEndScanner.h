// Finds where a document ends while its bytes are still arriving: a small resumable
// state machine (outside markup, in a tag, in a quoted value, in a comment, in a
// processing instruction, plus the element depth) fed the gathered bytes again after
// each refill, which scans each byte once. It only tracks the structure; the parser
// checks everything else afterwards. UTF-16 input is scanned in code units.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kal::definition::xml::details {

class DocumentEndScanner {
 public:
  // `gathered` is every byte received so far (it only grows between calls). The result
  // is the length of the document: just after the document element's end tag, or all
  // of `gathered` once the input cannot be a document anyway. None while the end is not
  // in sight yet.
  std::optional<std::size_t> endFind(std::string_view gathered);

 private:
  enum class State {
    kStart,               // before the byte-order mark has been looked at
    kOutside,             // between markup
    kTagOpen,             // after '<'
    kStartTag,            // in a start tag
    kQuoted,              // in an attribute value
    kEndTag,              // in an end tag
    kBang,                // after "<!"
    kBangDash,            // after "<!-"
    kComment,             // in a comment
    kCommentDash,         // after '-' in a comment
    kCommentEnd,          // after "--" in a comment, which must end it
    kInstruction,         // in a processing instruction
    kInstructionQuestion  // after '?' in a processing instruction
  };

  // The code unit at the current position.
  unsigned unitGet(std::string_view gathered) const {
    const auto byte = [&gathered, this](std::size_t i) {
      return static_cast<unsigned>(static_cast<unsigned char>(gathered[m_position + i]));
    };
    if (m_width == 1) {
      return byte(0);
    }
    return m_boBigEndian ? byte(0) << 8 | byte(1) : byte(1) << 8 | byte(0);
  }
  // Moves over the units the state does not care about; false when `gathered` ran out.
  bool boRunSkip(std::string_view gathered);
  // In a start tag of single-byte units: moves over everything up to the next '>', '/'
  // or '<' outside its values; false when `gathered` ran out.
  bool boStartTagBytesSkip(std::string_view gathered);
  // Moves to the next unit `c` in `gathered`, or to its end; true when found.
  bool boSkipTo(std::string_view gathered, unsigned c);

  State m_state = State::kStart;
  std::size_t m_position = 0;
  std::size_t m_depth = 0;
  std::size_t m_width = 1;  // bytes per code unit
  bool m_boBigEndian = false;
  bool m_boSlash = false;  // the last unit of the start tag was '/'
  unsigned m_quote = 0;
};

}  // namespace kal::definition::xml::details
