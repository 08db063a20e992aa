// Writes the document of a node's tree a block at a time, for hosts that move the bytes
// themselves (an asynchronous stream, say): the same canonical document that
// XmlDocument::boWrite writes, in blocks of up to 64 KiB, and only as the caller asks for
// them, so it holds one block however large the tree or its texts.
//
// The writer reads the tree between its calls: the tree must not change, nor be destroyed,
// until the writer is. One thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "definition/Node.h"

namespace kal::definition::xml {

class BlockWriter {
 public:
  // The largest block blockNext hands out.
  static constexpr std::size_t kBlockMax = 64 * 1024;

  explicit BlockWriter(const Node& root);
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;
  ~BlockWriter();

  // The next block of the document, valid until the next call; empty once it is complete.
  std::string_view blockNext();

 private:
  struct State;
  std::unique_ptr<State> m_pState;
};

}  // namespace kal::definition::xml
