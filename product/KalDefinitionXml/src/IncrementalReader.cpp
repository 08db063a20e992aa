#include "kal/definition/xml/IncrementalReader.h"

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

IncrementalReader::~IncrementalReader() = default;

bool IncrementalReader::boFeed(std::span<const std::byte> bytes) {
  State& state = *m_pState;
  if (!state.m_boRefused && !bytes.empty()) {
    const std::span<char> room = state.m_reader.roomGet(bytes.size());
    std::memcpy(room.data(), bytes.data(), bytes.size());
    state.m_boRefused = !state.m_reader.boAdded(bytes.size());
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
