// The body of a definition document, parsed in one pass straight into a new tree: the
// comments, processing instructions and white space around the document element, and
// the element itself with every node below it. No recursion: the open elements are kept
// in a list, so any depth parses in constant stack.
//
// The parser takes the text as it arrives. It reads every whole piece of markup it has
// (a tag, a reference) and stops before one that is cut off, to read it again, whole,
// once more text has come. White space, comments and processing instructions are read
// as far as they have come, so the text before the cut is let go of however long they
// run. A piece cut off in white space inside a tag, or in the leading zeros of a
// character reference, names that run (runStartGet), which the reader shortens to its
// first byte; everything else a piece holds is held to the text limit.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "TextCursor.h"
#include "definition/Node.h"

namespace kal::definition::xml::details {

// Which ways of reading the content the parser takes: the canonical form's fast path
// first (TreeParserCanonical.cpp), or only the general path (to compare the two).
enum class ParsePaths { kCanonicalFirst, kGeneralOnly };

// A stretch [m_from, m_to) of the text whose line ends the parser counted as it read it:
// m_lines of them. Empty when m_from == m_to.
struct CountedLines {
  std::size_t m_from = 0;
  std::size_t m_to = 0;
  std::size_t m_lines = 0;
};

struct ParsedTree {
  Node m_root;            // the document element's item and children
  std::size_t m_depth{};  // the number of levels of nodes below the root
};

class TreeParser : private TextCursor {
 public:
  // The body starts at `offset` of the text, just after any XML declaration. The tree
  // and its texts are held to the limits of `options`.
  TreeParser(std::size_t offset, const ReadOptions& options,
             ParsePaths paths = ParsePaths::kCanonicalFirst);

  // Parses on from where the last call stopped. `text` is all the text so far (it may
  // have moved since the last call, and only grows); `boFinal` says that no more comes.
  // True once the document is complete, which only a final text can be. Raises
  // ParseError for anything that is not a well-formed document of the format.
  bool boParse(std::string_view text, bool boFinal);

  // Where the next call goes on: the start of the piece of markup that was cut off.
  std::size_t resumeOffsetGet() const { return m_resume; }
  // Where the run that the text ends in starts, when the last call stopped in one that
  // means the same however long it is; MoreInputNeeded::kNoRun otherwise.
  std::size_t runStartGet() const { return m_runStart; }
  // The first `count` bytes of the text, all parsed, are gone from the next call's text;
  // the caller counted their lines.
  void vTextDropped(std::size_t count) {
    m_resume -= count;
    m_counted = CountedLines();
  }
  // The lines counted in the text parsed so far, within [0, resumeOffsetGet()): the lines
  // of the canonical form, as they were read, and what came between them.
  const CountedLines& countedLinesGet() const { return m_counted; }

  ParsedTree& treeGet() { return m_tree; }

 private:
  enum class Phase { kProlog, kContent, kEpilog };
  // The piece the last call stopped inside, to go on with.
  enum class Skipping { kNone, kComment, kInstruction };
  enum Field { kKey, kId, kName, kDescription, kFieldCount };

  void vPieceRead();
  bool boMiscRead();
  void vDocumentElementRead();
  void vContentPieceRead();
  bool boCanonicalLineRead();
  bool boCanonicalStartTagRead(const char* p);
  void vCanonicalValueRead(const char*& p, int field);
  void vCanonicalLineCount(const char* pLine);
  [[noreturn]] void vMarkupDeclarationRefuse(const char* pMarkup);
  void vCommentSkip();
  void vProcessingInstructionSkip();
  void vInstructionBodySkip();
  const char* pNameCharsSkip(const char* p, bool boStart);
  void vCharsSkipTo(char stop, const char* sWhere);
  void vMultiByteCharSkip();
  void vNodeLimitsCheck(const char* pTag) const;
  void vNameLimitCheck(const char* pName, const char* p) const;
  [[noreturn]] void vValueLimitRefuse(const char* pPiece) const;
  std::string_view nameRead(const char* sWhere);
  bool boAttributesRead(bool boDocumentElement);
  void vValueRead(char quote, std::string& out);
  char32_t referenceRead();
  void vTextsResolve();
  void vItemFill(Item& item) const;
  Node& childAdd(Node& parent, const char* pTag);

  ReadOptions m_options;
  std::size_t m_writtenBytesMax;  // of a value as written, from the text limit
  bool m_boCanonicalFirst;
  ParsedTree m_tree;
  std::size_t m_nodes = 0;
  Phase m_phase = Phase::kProlog;
  Skipping m_skipping = Skipping::kNone;
  std::vector<Node*> m_open;  // the elements open in the content, innermost last
  std::size_t m_resume;
  std::size_t m_runStart = MoreInputNeeded::kNoRun;
  CountedLines m_counted;
  std::size_t m_valueLineEnds = 0;  // the line ends the value reader met since it was reset

  // The element being read: each text field's value, whether it was given, and whether
  // as base64. A value is a view of the text itself when it stands for itself there, or
  // else of its decoded form in m_values (kept across elements so their buffers are
  // reused); either way it is copied only into the node.
  std::array<std::string_view, kFieldCount> m_texts;
  std::array<std::string, kFieldCount> m_values;
  std::array<bool, kFieldCount> m_present{};
  unsigned m_base64Fields = 0;  // a bit for each field given as base64
  std::array<const char*, kFieldCount> m_pValues{};
  std::string m_decoded;
  std::string m_format;
};

}  // namespace kal::definition::xml::details
