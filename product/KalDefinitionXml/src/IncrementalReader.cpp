#include "kal/definition/xml/IncrementalReader.h"

#include <algorithm>
#include <cstring>

#include "DocumentReader.h"
#include "TreeMerge.h"

namespace kal::definition::xml {

struct IncrementalReader::State {
  explicit State(const ReadOptions& options) : m_reader(options) {}

  details::DocumentReader m_reader;
  bool m_boRefused = false;
};

IncrementalReader::IncrementalReader(const ReadOptions& options)
    : m_pState(std::make_unique<State>(options)) {}

// Defaulted here, where State is complete, since destroying the owned State needs its full type.
IncrementalReader::~IncrementalReader() = default;

// A large piece is handed to the reader a block at a time, so that it never holds more
// of the piece than the part it has not parsed yet.
bool IncrementalReader::boFeed(std::span<const std::byte> bytes) {
  constexpr std::size_t kBlock = 1024 * 1024;
  State& state = *m_pState;
  while (!state.m_boRefused && !bytes.empty()) {
    const std::size_t count = std::min(bytes.size(), kBlock);
    const std::span<char> room = state.m_reader.roomGet(count);
    std::memcpy(room.data(), bytes.data(), count);
    state.m_boRefused = !state.m_reader.boAdded(count);
    bytes = bytes.subspan(count);
  }
  return !state.m_boRefused;
}

bool IncrementalReader::boFinish(Node& node) {
  State& state = *m_pState;
  return details::boReadTreeMerge(!state.m_boRefused && state.m_reader.boEnd(), state.m_reader,
                                  node);
}

const ReadResult& IncrementalReader::resultGet() const {
  return m_pState->m_reader.resultGet();
}

}  // namespace kal::definition::xml
