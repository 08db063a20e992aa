// A definition document bound to one node record: reads a tree into that node, or
// writes the node's tree out, to a file named by a path or to a byte stream.
//
// Every read takes the whole input, to the end of the file, of the stream or of the
// bytes: a document, and after its document element only white space, comments and
// processing instructions. It parses the input as it arrives and refuses it at the
// first byte that cannot belong to such a document, without reading further. A refused
// read leaves the node as it was; a read into a node that holds a tree merges by key.
//
// The document holds only the reference to its node; it owns nothing and keeps no
// reference to a path, stream or bytes after a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "definition/Node.h"

namespace kal::definition {

// The kinds of failure a caller may act on.
enum class ReadStatus {
  kRead,                 // the document was read
  kCannotOpen,           // the file or the stream could not be opened or read
  kNotWellFormed,        // the input is not well-formed XML
  kNotThisFormat,        // well-formed, but not a definition document of format 1
  kUnsupportedEncoding,  // an encoding the reader does not read, or one at odds with the mark
  kDuplicateKey,         // two children of one node have the same key
  kInputLimit,           // the input goes past one of the read's limits (ReadOptions)
};

// Limits on what one read may take, for documents from sources that are not trusted. A
// read that would go past one is refused with kInputLimit, placed at the first byte past
// the limit, and changes nothing. Each limit is off at kNoLimit, the default: a plain
// aggregate, so that any caller can fill it.
struct ReadOptions {
  static constexpr std::size_t kNoLimit = SIZE_MAX;

  // Bytes of input, as they arrive (before any decoding, a byte-order mark included).
  std::size_t m_inputBytesMax = kNoLimit;
  // Bytes of one attribute value (a text, a key, or the format) after its references are
  // decoded: the UTF-8 the text holds, or for a -base64 attribute its base64 form. What
  // must be held whole while it is read is held to it too: a value as written to six
  // times it, a name and a value of the XML declaration to it or 64 bytes, whichever is
  // more (docs/document-format.md).
  std::size_t m_textBytesMax = kNoLimit;
  // Levels of nodes below the document element: 0 allows the document element alone.
  std::size_t m_depthMax = kNoLimit;
  // Nodes, the document element among them.
  std::size_t m_nodesMax = kNoLimit;
};

// Why a read failed, for tools. Lines and columns count from 1, columns in characters
// (and, for hosts whose strings are UTF-16, in UTF-16 code units, where a character above
// U+FFFF counts two); all are 0 when the failure has no place in the input (a file that
// cannot be opened).
// The offset counts bytes from the start of the input. The place is the start of the
// piece of the input the message is about.
struct ReadResult {
  ReadStatus m_status = ReadStatus::kRead;
  std::size_t m_line = 0;
  std::size_t m_column = 0;
  std::size_t m_columnUtf16 = 0;
  std::size_t m_offset = 0;
  std::string m_sMessage;  // empty after a successful read
};

class XmlDocument {
 public:
  explicit XmlDocument(Node& definition) : m_definition(definition) {}

  bool boRead(std::string_view path);
  bool boRead(std::istream& stream);
  // The whole input held in memory.
  bool boRead(std::span<const std::byte> bytes);
  bool boWrite(std::string_view path) const;
  bool boWrite(std::ostream& stream) const;

  // The reads above, reporting in `result` why one failed.
  bool boRead(std::string_view path, ReadResult& result);
  bool boRead(std::istream& stream, ReadResult& result);
  bool boRead(std::span<const std::byte> bytes, ReadResult& result);

  // The reads above within the limits of `options`.
  bool boRead(std::string_view path, const ReadOptions& options, ReadResult& result);
  bool boRead(std::istream& stream, const ReadOptions& options, ReadResult& result);
  bool boRead(std::span<const std::byte> bytes, const ReadOptions& options, ReadResult& result);

 private:
  Node& m_definition;
};

}  // namespace kal::definition
