// Loading into a node from input the host feeds: kal_reader over the product's incremental
// reader, with the read's limits and its full result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>

#include "Failure.h"
#include "Records.h"
#include "Trees.h"
#include "definition/XmlDocument.h"
#include "kal/definition/xml/IncrementalReader.h"

using namespace kal::native;

namespace {

using kal::definition::ReadOptions;
using kal::definition::ReadResult;
using kal::definition::ReadStatus;

// A load on its tree for the reader's whole life, from creation to destruction; its merge
// is a change of the tree.
struct Reader {
  // Members are built in the order they are declared, so the load is registered on the tree before
  // the incremental reader exists, and is released after that reader is gone.
  Reader(Tree& tree, kal::definition::Node& node, const ReadOptions& options)
      : m_tree(tree), m_load(tree, StreamState::Kind::kLoad), m_node(node), m_reader(options) {}

  Tree& m_tree;
  StreamState m_load;
  kal::definition::Node& m_node;
  kal::definition::xml::IncrementalReader m_reader;
};

Reader& readerOf(kal_reader* reader) {
  return *reinterpret_cast<Reader*>(reader);
}

// A negative limit means none; 0 stays a real limit of 0.
std::size_t limitOf(int64_t limit) {
  return limit < 0 ? ReadOptions::kNoLimit : static_cast<std::size_t>(limit);
}

ReadOptions optionsOf(const kal_read_limits* limits) {
  ReadOptions options;
  // A null `limits` keeps the defaults of ReadOptions, which is not the same request as negative
  // fields, since those ask for no limit.
  if (limits != nullptr) {
    options.m_inputBytesMax = limitOf(limits->inputBytesMax);
    options.m_textBytesMax = limitOf(limits->textBytesMax);
    options.m_depthMax = limitOf(limits->depthMax);
    options.m_nodesMax = limitOf(limits->nodesMax);
  }
  return options;
}

kal_read_status readStatusOf(ReadStatus status) {
  switch (status) {
    case ReadStatus::kRead:
      return 0;
    case ReadStatus::kNotWellFormed:
      return KAL_READ_NOT_WELL_FORMED;
    case ReadStatus::kNotThisFormat:
      return KAL_READ_NOT_THIS_FORMAT;
    case ReadStatus::kUnsupportedEncoding:
      return KAL_READ_UNSUPPORTED_ENCODING;
    case ReadStatus::kDuplicateKey:
      return KAL_READ_DUPLICATE_KEY;
    case ReadStatus::kInputLimit:
      return KAL_READ_INPUT_LIMIT;
    case ReadStatus::kCannotOpen:
      break;  // a reader opens nothing
  }
  // Reached for kCannotOpen and for a value outside the enumeration. The switch has no default, so
  // a compiler can warn when a new status is not mapped.
  throw std::logic_error("the reader reported a status it cannot have");
}

// Capped at the largest int64_t, since a greater size_t would come out negative after the cast.
int64_t placeOf(std::size_t place) {
  return static_cast<int64_t>(
      std::min<std::size_t>(place, static_cast<std::size_t>(std::numeric_limits<int64_t>::max())));
}

// The message is not copied: the host gets a pointer to the read result's text and must copy it
// before it destroys the reader. Its length is capped to fit an int32_t.
void vResultSet(const Reader& reader, kal_read_result* result) {
  const ReadResult& read = reader.m_reader.resultGet();
  *result = {.status = readStatusOf(read.m_status),
             .line = placeOf(read.m_line),
             .column = placeOf(read.m_columnUtf16),
             .offset = placeOf(read.m_offset),
             .message = read.m_sMessage.data(),
             .messageLength =
                 static_cast<int32_t>(std::min<std::size_t>(read.m_sMessage.size(), INT32_MAX))};
}

std::span<const std::byte> bytesOf(const uint8_t* bytes, int32_t count) {
  // Checked before the cast below, which would turn -1 into an enormous size. A count of 0 gives
  // an empty span.
  if (count < 0) {
    throw std::invalid_argument("a negative count of input bytes");
  }
  return {reinterpret_cast<const std::byte*>(bytes), static_cast<std::size_t>(count)};
}

}  // namespace

extern "C" {

// The reader keeps references to the tree and the node, so both must outlive it. Its load is held
// on the tree until kal_reader_destroy, not just until the finish.
kal_status kal_reader_create(kal_tree* tree, kal_node* node, const kal_read_limits* limits,
                             kal_reader** reader) {
  return statusGuard([&] {
    *reader =
        reinterpret_cast<kal_reader*>(new Reader(treeOf(tree), nodeOf(node), optionsOf(limits)));
    vRecordsCount(+1);
    return KAL_STATUS_OK;
  });
}

// Feeding opens no change on the tree: the target node is not handed to the incremental reader
// before kal_reader_finish.
kal_status kal_reader_feed(kal_reader* reader, const uint8_t* bytes, int32_t count,
                           int32_t* boMore) {
  return statusGuard([&] {
    *boMore = readerOf(reader).m_reader.boFeed(bytesOf(bytes, count)) ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

kal_status kal_reader_finish(kal_reader* reader, kal_read_result* result) {
  return statusGuard([&] {
    Reader& state = readerOf(reader);
    // Opened before boFinish, which merges what was read into the node, and held until the result
    // has been filled in.
    const ChangeUse merge(&state.m_tree, true);
    // The returned flag is dropped because the result carries the outcome. Input that is not
    // well-formed still ends in KAL_STATUS_OK here, so the host must look at result->status as
    // well.
    state.m_reader.boFinish(state.m_node);
    vResultSet(state, result);
    return KAL_STATUS_OK;
  });
}

// May be called without a finish: the node is then left as it was, since the merge happens only
// there. Deleting the reader also ends its load on the tree.
void kal_reader_destroy(kal_reader* reader) {
  if (reader != nullptr) {
    delete &readerOf(reader);
    vRecordsCount(-1);
  }
}

}  // extern "C"
