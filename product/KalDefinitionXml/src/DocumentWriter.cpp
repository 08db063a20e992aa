#include "DocumentWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ByteSetScan.h"
#include "XmlChar.h"
#include "definition/TreeWalk.h"
#include "kal/definition/xml/Base64.h"
#include "kal/definition/xml/BlockWriter.h"

namespace kal::definition::xml::details {

namespace {

// Indentation stops growing below this many levels: a document nested 100,000 deep
// would otherwise be mostly spaces (quadratic in its depth).
constexpr std::size_t kIndentLevels = 32;
constexpr std::size_t kIndentMax = 2 * kIndentLevels;

// Fixed pieces are copied with one constant-size copy each and the write position then
// moved by their real length, so every source holds at least that many bytes.
template <std::size_t kSize>
struct PaddedPiece {
  std::array<char, kSize> m_bytes{};
  std::size_t m_size = 0;
};

template <std::size_t kSize>
constexpr PaddedPiece<kSize> paddedPieceMake(std::string_view sText) {
  PaddedPiece<kSize> piece;
  std::copy(sText.begin(), sText.end(), piece.m_bytes.begin());
  piece.m_size = sText.size();
  return piece;
}

// The indentation of the deepest level followed by `sText`: the line start of depth d
// is the last 2 d spaces and `sText`. Padded so that a copy of kLineCopied bytes from
// any line start stays inside.
constexpr std::size_t kLineCopied = 80;
struct LineStart {
  std::array<char, kIndentMax + kLineCopied> m_bytes{};
  std::size_t m_size = 0;
};

constexpr LineStart lineStartMake(std::string_view sText) {
  LineStart line;
  std::fill_n(line.m_bytes.begin(), kIndentMax, ' ');
  std::copy(sText.begin(), sText.end(), line.m_bytes.begin() + kIndentMax);
  line.m_size = kIndentMax + sText.size();
  return line;
}

constexpr LineStart kNodeOpening = lineStartMake("<node");

// The end of a start tag: of a leaf, which it closes too, or of a node with children.
constexpr std::size_t kTagEndCopied = 4;
using TagEnd = PaddedPiece<kTagEndCopied>;
constexpr TagEnd kLeafEnd = paddedPieceMake<kTagEndCopied>("/>\n");
constexpr TagEnd kParentEnd = paddedPieceMake<kTagEndCopied>(">\n");
constexpr LineStart kNodeClosing = lineStartMake("</node>\n");

// One attribute of the format: ` name="` for a plain text, ` name-base64="` for one
// XML cannot carry.
constexpr std::size_t kOpeningCopied = 16;
struct Attribute {
  PaddedPiece<kOpeningCopied> m_plainOpening;
  std::string_view sBase64Opening;
};

constexpr Attribute attributeMake(std::string_view sPlainOpening, std::string_view sBase64Opening) {
  return {paddedPieceMake<kOpeningCopied>(sPlainOpening), sBase64Opening};
}

constexpr Attribute kKey = attributeMake(" key=\"", " key-base64=\"");
constexpr Attribute kId = attributeMake(" id=\"", " id-base64=\"");
constexpr Attribute kName = attributeMake(" name=\"", " name-base64=\"");
constexpr Attribute kDescription = attributeMake(" description=\"", " description-base64=\"");

// The reference an attribute value needs for a byte, or none when the byte stands for
// itself. TAB, LF and CR are references so attribute-value normalisation leaves them as
// they are.
constexpr std::size_t kReferenceCopied = 8;
constexpr std::array<PaddedPiece<kReferenceCopied>, 256> kReferences = [] {
  std::array<PaddedPiece<kReferenceCopied>, 256> references{};
  references['&'] = paddedPieceMake<kReferenceCopied>("&amp;");
  references['<'] = paddedPieceMake<kReferenceCopied>("&lt;");
  references['>'] = paddedPieceMake<kReferenceCopied>("&gt;");
  references['"'] = paddedPieceMake<kReferenceCopied>("&quot;");
  references['\t'] = paddedPieceMake<kReferenceCopied>("&#9;");
  references['\n'] = paddedPieceMake<kReferenceCopied>("&#10;");
  references['\r'] = paddedPieceMake<kReferenceCopied>("&#13;");
  return references;
}();

// An escaped text is at most this many times as long as the text ("&quot;").
constexpr std::size_t kEscapedGrowth = 6;
// Room beyond the escaped text's worst case for the attribute's opening, its closing
// quote and the constant-size copies past the end.
constexpr std::size_t kCopySlack = kOpeningCopied + kReferenceCopied + 8;
// Texts up to this size are escaped in one pass straight into the buffer; longer ones
// are checked first and escaped in pieces of this size, so the buffer stays bounded.
constexpr std::size_t kPieceSize = 4096;
constexpr std::size_t kPieceRoom = kEscapedGrowth * kPieceSize + kCopySlack;

// The bytes an attribute value needs to look at: controls, bytes above 0x7F (a
// multi-byte character, checked whole), and those that become references.
constexpr ByteSet kAttentionBytes = byteSetMake("&<>\"");

// Escapes every character that starts before `pStop` into `pOut`, which has room for
// kEscapedGrowth bytes a byte plus kCopySlack; a character may run on up to `pEnd`. Runs
// of plain bytes are found and copied in one pass by the byte-set scanner, which stores
// whole blocks into the slack, and the last block over the bytes before it where they
// went out as they are. Returns where the next character starts, or nullptr at
// the first one XML cannot carry.
[[gnu::always_inline]] inline const char* escapedWrite(const char* p, const char* pStop,
                                                       const char* pEnd, char*& pOut) {
  char* pWrite = pOut;
  const char* pVerbatim = p;  // from here on, each byte went out as it is
  while (p < pStop) {
    p = byteSetCopy<kAttentionBytes>(p, pStop, pWrite, pVerbatim);
    if (p == pStop) {
      break;
    }
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      const std::size_t length = multiByteCharLength(p, pEnd);
      if (length == 0) {
        return nullptr;
      }
      std::copy_n(p, length, pWrite);
      p += length;
      pWrite += length;
    } else if (kReferences[c].m_size != 0) {
      std::memcpy(pWrite, kReferences[c].m_bytes.data(), kReferenceCopied);
      pWrite += kReferences[c].m_size;
      pVerbatim = ++p;
    } else {
      return nullptr;  // a control character XML does not allow
    }
  }
  pOut = pWrite;
  return p;
}

// The document in steps, each of which fits an empty block: the declaration, a line's start
// (with the whole start tag where it can), one attribute, one piece of a long text, a tag's
// end. A block is as many steps as the buffer takes, so the writer can stop after any block
// and go on later, and holds one block however long a text is.
class DocumentWriter {
 public:
  explicit DocumentWriter(const Node& root)
      : m_walk(root), m_pBuffer(std::make_unique<char[]>(kCapacity)), m_pFree(m_pBuffer.get()) {}

  // The next block; empty once the document is complete.
  std::string_view blockNext() {
    m_pFree = m_pBuffer.get();
    while (roomGet() >= nextStepRoom() && boStep()) {
    }
    return {m_pBuffer.get(), static_cast<std::size_t>(m_pFree - m_pBuffer.get())};
  }

 private:
  static constexpr std::size_t kCapacity = BlockWriter::kBlockMax;
  static_assert(kPieceRoom <= kCapacity && kLineCopied <= kPieceRoom);
  // A long text goes in pieces of whole three-byte groups as base64.
  static constexpr std::size_t kBase64Piece = 3 * kPieceSize;

  struct PendingText {
    const Attribute* m_pAttribute = nullptr;
    std::string_view m_text;
  };

  // A text written over several steps: its rest, escaped or as base64.
  struct LongText {
    std::string_view m_rest;
    bool m_boBase64 = false;
  };

  // The most the next step writes, so that a block ends only when that step does not fit:
  // a piece of a long text and its closing quote; a short text at its longest; the opening
  // of a long one; or a line's start, a tag's end, the declaration or the closing line.
  std::size_t nextStepRoom() const {
    if (!m_longText.m_rest.empty()) {
      return kPieceRoom;
    }
    if (m_textNext != m_textCount) {
      const std::size_t size = m_texts[m_textNext].m_text.size();
      return size <= kPieceSize ? kEscapedGrowth * size + kCopySlack : kCopySlack;
    }
    return kLineCopied;
  }

  // Writes the next step; false when the document is complete.
  bool boStep() {
    if (!m_longText.m_rest.empty()) {
      vLongPieceAppend();
    } else if (m_textNext != m_textCount) {
      const PendingText& pending = m_texts[m_textNext++];
      vTextAppend(*pending.m_pAttribute, pending.m_text);
    } else if (m_pTagEnd != nullptr) {
      vTagEndAppend();
    } else if (!m_boStarted) {
      m_boStarted = true;
      vAppend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition format=\"1\"");
    } else if (m_walk.boNext()) {
      vWalkStepAppend(m_walk.step());
    } else {
      return false;
    }
    return true;
  }

  void vWalkStepAppend(const TreeWalk::Step& step) {
    const Node& node = *step.m_pNode;
    const bool boLeaf = node.children().empty();
    if (step.m_event == TreeWalk::Event::kEnter) {
      m_textNext = 0;
      m_textCount = 0;
      if (step.m_depth > 0) {
        vLineStartAppend(kNodeOpening, step.m_depth);
        if (*step.m_pKey != node.item().sIdGet()) {
          m_texts[m_textCount++] = {&kKey, *step.m_pKey};
        }
      }
      m_texts[m_textCount++] = {&kId, node.item().sIdGet()};
      m_texts[m_textCount++] = {&kName, node.item().sNameGet()};
      m_texts[m_textCount++] = {&kDescription, node.item().sDescriptionGet()};
      m_pTagEnd = boLeaf ? &kLeafEnd : &kParentEnd;
      vPendingTextsAppend();
    } else if (!boLeaf) {
      if (step.m_depth == 0) {
        vAppend("</definition>\n");
      } else {
        vLineStartAppend(kNodeClosing, step.m_depth);
      }
    }
  }

  // The entered node's attributes and its tag's end, in the same step as its line's start
  // when its texts are short and the block has room for them at their longest. A text
  // that goes as base64 goes on in the steps after this one, and so does the rest.
  void vPendingTextsAppend() {
    std::size_t room = kTagEndCopied;
    for (std::size_t i = m_textNext; i != m_textCount; ++i) {
      const std::size_t size = m_texts[i].m_text.size();
      if (size > kPieceSize) {
        return;
      }
      room += kEscapedGrowth * size + kCopySlack;
    }
    if (roomGet() < room) {
      return;
    }
    while (m_textNext != m_textCount) {
      const PendingText& pending = m_texts[m_textNext++];
      vTextAppend(*pending.m_pAttribute, pending.m_text);
      if (!m_longText.m_rest.empty()) {
        return;
      }
    }
    vTagEndAppend();
  }

  void vTagEndAppend() {
    std::memcpy(m_pFree, m_pTagEnd->m_bytes.data(), kTagEndCopied);
    m_pFree += m_pTagEnd->m_size;
    m_pTagEnd = nullptr;
  }

  // The indentation of `depth` and the line's first piece.
  void vLineStartAppend(const LineStart& line, std::size_t depth) {
    const std::size_t start = kIndentMax - 2 * std::min(depth, kIndentLevels);
    std::memcpy(m_pFree, line.m_bytes.data() + start, kLineCopied);
    m_pFree += line.m_size - start;
  }

  // ` name="text"`, or ` name-base64="…"` for a text XML cannot carry. A short text is
  // escaped as it is checked; at the first character XML cannot carry, what was written
  // of the attribute is taken back and the text written as base64, so the bytes are the
  // same as if it had been checked first. A long text is checked first and goes on in
  // the steps after this one.
  void vTextAppend(const Attribute& attribute, std::string_view text) {
    const char* const pText = text.data();
    const char* const pEnd = pText + text.size();
    if (text.size() <= kPieceSize) {
      char* const pAttributeStart = m_pFree;
      vOpeningWrite(attribute);
      if (escapedWrite(pText, pEnd, pEnd, m_pFree) != nullptr) {
        *m_pFree++ = '"';
        return;
      }
      m_pFree = pAttributeStart;
    } else if (boXmlText(text)) {
      vOpeningWrite(attribute);
      m_longText = {text, false};
      return;
    }
    // Never empty here: an empty text is plain.
    vAppend(attribute.sBase64Opening);
    m_longText = {text, true};
  }

  // The next piece of the long text, and its closing quote after the last.
  void vLongPieceAppend() {
    std::string_view& rest = m_longText.m_rest;
    if (m_longText.m_boBase64) {
      m_sBase64.clear();
      vBase64Append(m_sBase64, rest.substr(0, kBase64Piece));
      vAppend(m_sBase64);
      rest.remove_prefix(std::min(kBase64Piece, rest.size()));
    } else {
      // Checked already: no piece stops at a character XML cannot carry.
      const char* const p = rest.data();
      const char* const pEnd = p + rest.size();
      const char* const pNext =
          escapedWrite(p, p + std::min<std::size_t>(kPieceSize, rest.size()), pEnd, m_pFree);
      rest.remove_prefix(static_cast<std::size_t>(pNext - p));
    }
    if (rest.empty()) {
      *m_pFree++ = '"';
    }
  }

  // Needs kOpeningCopied bytes of room.
  void vOpeningWrite(const Attribute& attribute) {
    std::memcpy(m_pFree, attribute.m_plainOpening.m_bytes.data(), kOpeningCopied);
    m_pFree += attribute.m_plainOpening.m_size;
  }

  std::size_t roomGet() const {
    return kCapacity - static_cast<std::size_t>(m_pFree - m_pBuffer.get());
  }

  // `bytes` fits the room a step has.
  void vAppend(std::string_view bytes) {
    std::memcpy(m_pFree, bytes.data(), bytes.size());
    m_pFree += bytes.size();
  }

  TreeWalk m_walk;
  bool m_boStarted = false;
  std::array<PendingText, 4> m_texts{};  // the entered node's attributes
  std::size_t m_textNext = 0;
  std::size_t m_textCount = 0;
  const TagEnd* m_pTagEnd = nullptr;  // the entered node's, once its attributes are written
  LongText m_longText;
  std::unique_ptr<char[]> m_pBuffer;
  char* m_pFree;
  std::string m_sBase64;
};

}  // namespace

bool boDocumentWrite(const Node& root, OutputSink& sink) {
  DocumentWriter writer(root);
  for (std::string_view block = writer.blockNext(); !block.empty(); block = writer.blockNext()) {
    if (!sink.boWrite(block.data(), block.size())) {
      return false;
    }
  }
  return true;
}

}  // namespace kal::definition::xml::details

namespace kal::definition::xml {

struct BlockWriter::State {
  explicit State(const Node& root) : m_writer(root) {}
  details::DocumentWriter m_writer;
};

BlockWriter::BlockWriter(const Node& root) : m_pState(std::make_unique<State>(root)) {}

BlockWriter::~BlockWriter() = default;

std::string_view BlockWriter::blockNext() {
  return m_pState->m_writer.blockNext();
}

}  // namespace kal::definition::xml
