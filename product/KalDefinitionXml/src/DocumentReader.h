// The one reader of definition documents, fed the bytes of its input as they arrive:
// it finds the encoding from the byte-order mark and the declaration, decodes the text
// to UTF-8, and parses whatever has arrived, so that the input is refused at the first
// byte that cannot belong to a document. It keeps only the text it has not parsed yet
// (the piece of markup that was cut off), counting lines and columns in what it lets go
// of, and parses again only after a good share more has arrived, so the work stays
// linear in the input and the memory bounded by the tree and the largest piece of
// markup, whatever the sizes of the pieces of input. A piece cut off in a run that means
// the same however long it is (white space inside a tag, a reference's leading zeros)
// is kept with the run's first byte alone: the rest is counted and let go of.
//
// Every form of read uses it: bytes in memory (parsed in place when they are UTF-8), a
// file, a stream. Input past the read's limit of bytes is never looked at: the text ends
// there, and the parser refuses the input when it gets there.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "InputPosition.h"
#include "ParseError.h"
#include "Transcode.h"
#include "TreeParser.h"
#include "definition/XmlDocument.h"

namespace kal::definition::xml::details {

// A byte buffer that grows without filling what it adds.
class GrowingBuffer {
 public:
  std::string_view viewGet() const { return {m_pBytes.get(), m_size}; }
  std::size_t sizeGet() const { return m_size; }
  std::size_t capacityGet() const { return m_capacity; }
  // Room for at least `count` more bytes after the content.
  char* pRoomGet(std::size_t count);
  void vGrown(std::size_t count) { m_size += count; }
  void vAppend(std::string_view bytes);
  void vCut(std::size_t size) { m_size = size; }
  void vFrontDrop(std::size_t count);

 private:
  std::unique_ptr<char[]> m_pBytes;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

class DocumentReader {
 public:
  explicit DocumentReader(const ReadOptions& options,
                          ParsePaths paths = ParsePaths::kCanonicalFirst)
      : m_options(options), m_paths(paths) {}

  // Room for up to `count` bytes of input, to be filled and handed over with boAdded.
  std::span<char> roomGet(std::size_t count);
  // The next `count` bytes of input are in the room. False once the input is refused:
  // then nothing more is needed, and resultGet() says why.
  bool boAdded(std::size_t count);
  // The input has ended: true when it held a document, which is then in treeGet().
  bool boEnd();
  // Reads a whole input at once, in place unless it must be transcoded.
  bool boWholeRead(std::string_view input);

  ParsedTree& treeGet() { return m_parser->treeGet(); }
  const ReadResult& resultGet() const { return m_result; }
  // The bytes its buffers of input and text take.
  std::size_t bytesHeldGet() const { return m_raw.capacityGet() + m_text.capacityGet(); }

 private:
  enum class Decoding { kUndecided, kUtf8, kUsAscii, kLatin1, kUtf16Le, kUtf16Be };

  std::size_t limitedCount(std::size_t count);
  void vRawDecode();
  void vMarkDecide(std::string_view bytes, bool boInPlace);
  void vEncodingApply(std::string_view sDeclared, std::size_t declaredAt, std::size_t bodyStart);
  void vAsciiCheck(std::size_t from);
  void vUtf16Decode(bool boFinal);
  void vAdvance(bool boFinal);
  void vRestParse();
  void vWait(std::size_t resume, std::size_t runStart);
  void vRunCut(std::size_t runStart);
  void vParsedDrop(std::size_t parsed);
  InputPosition positionAt(std::size_t offset) const;
  InputPosition positionFrom(InputPosition position, std::size_t from, std::size_t offset) const;
  ParseError inputLimitError(std::size_t offset) const;
  bool boRefuse(const ParseError& error);

  ReadOptions m_options;
  ParsePaths m_paths;
  std::size_t m_inputTaken = 0;  // bytes of input taken, at most the limit
  bool m_boInputCut = false;     // input went past the limit: the text ends there
  Decoding m_decoding = Decoding::kUndecided;
  ByteOrderMark m_mark = ByteOrderMark::kNone;
  GrowingBuffer m_raw;      // input not decoded yet: before the mark is known, UTF-16, Latin-1
  GrowingBuffer m_text;     // the UTF-8 text
  std::string_view m_view;  // the text parsed: m_text's, or the input itself when in place
  std::size_t m_start = 0;  // where positions count from: after a UTF-8 byte-order mark
  TextSource m_source = TextSource::kInput;
  InputPosition m_dropped{0};   // the position at the start of the text kept
  std::size_t m_uncounted = 0;  // bytes at the start of the text not counted: the mark
  // Where runs were let go of from the text kept, in order: the position in the input
  // after each, which the text from `m_at` on is counted from.
  struct RunCut {
    std::size_t m_at;
    InputPosition m_position;
  };
  std::vector<RunCut> m_cuts;
  std::optional<TreeParser> m_parser;  // once the declaration is read
  std::optional<ParseError> m_fault;   // what makes the text end where it does, raised
                                       // when the parser gets there
  std::size_t m_parseAt = 0;           // the text's size at which to parse again
  bool m_boRefused = false;
  ReadResult m_result;
};

}  // namespace kal::definition::xml::details
