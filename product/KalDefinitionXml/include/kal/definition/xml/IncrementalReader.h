// Reads a definition document that its caller hands over in pieces, for hosts that read
// their input themselves (an asynchronous stream, say): the same reader as every
// XmlDocument::boRead, fed the bytes as they come. It parses what has come, refuses the
// input at the first byte that cannot belong to a document, and merges the document into
// a node only once the input has ended, so a refused input, or one given up before its end,
// changes nothing.
//
// The reader keeps no reference to the bytes it was fed, nor to a node between calls. One
// thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "definition/Node.h"
#include "definition/XmlDocument.h"

namespace kal::definition::xml {

class IncrementalReader {
 public:
  explicit IncrementalReader(const ReadOptions& options = ReadOptions());
  IncrementalReader(const IncrementalReader&) = delete;
  IncrementalReader& operator=(const IncrementalReader&) = delete;
  ~IncrementalReader();

  // Takes the next bytes of the input. False once the input is refused: resultGet() then
  // says why, and later bytes are ignored.
  bool boFeed(std::span<const std::byte> bytes);
  // The input has ended: true when it held a document, which is then merged into `node`.
  // REQUIRES: called once; nothing fed after it.
  bool boFinish(Node& node);

  // Why the input was refused; the default result while it is not.
  const ReadResult& resultGet() const;

 private:
  struct State;
  std::unique_ptr<State> m_pState;
};

}  // namespace kal::definition::xml
