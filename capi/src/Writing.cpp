// Saving a node's tree: kal_writer hands out the document a block at a time, and
// kal_node_save_file saves it to a file through the product's atomic replace, saying why a
// save failed.
#include <string>
#include <string_view>

#include "Failure.h"
#include "FileFailure.h"
#include "Records.h"
#include "Texts.h"
#include "Trees.h"
#include "kal/definition/xml/BlockWriter.h"
#include "kal/definition/xml/FileReplacement.h"

using namespace kal::native;

namespace {

// A save of its tree for the writer's whole life, from creation to destruction.
struct Writer {
  Writer(Tree& tree, const kal::definition::Node& node)
      : m_save(tree, StreamState::Kind::kSave), m_writer(node) {}

  StreamState m_save;
  kal::definition::xml::BlockWriter m_writer;
};

Writer& writerOf(kal_writer* writer) {
  return *reinterpret_cast<Writer*>(writer);
}

}  // namespace

extern "C" {

kal_status kal_writer_create(kal_tree* tree, kal_node* node, kal_writer** writer) {
  return statusGuard([&] {
    *writer = reinterpret_cast<kal_writer*>(new Writer(treeOf(tree), nodeOf(node)));
    vRecordsCount(+1);
    return KAL_STATUS_OK;
  });
}

kal_status kal_writer_next(kal_writer* writer, const uint8_t** bytes, int32_t* count) {
  return statusGuard([&] {
    const std::string_view block = writerOf(writer).m_writer.blockNext();
    *bytes = reinterpret_cast<const uint8_t*>(block.data());
    *count = static_cast<int32_t>(block.size());
    return KAL_STATUS_OK;
  });
}

void kal_writer_destroy(kal_writer* writer) {
  if (writer != nullptr) {
    delete &writerOf(writer);
    vRecordsCount(-1);
  }
}

// The steps of XmlDocument::boWrite(path), each failure taken with the system's error as it
// stands right after the step that failed.
kal_status kal_node_save_file(const kal_tree* tree, kal_node* node, const char* path,
                              int32_t pathLength) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    const std::string_view sPath = utf8Text(path, pathLength);
    kal::definition::xml::FileReplacement replacement(sPath);
    if (!replacement.boValid()) {
      return fileFail(sPath);
    }
    kal::definition::xml::BlockWriter writer(nodeOf(node));
    for (std::string_view block = writer.blockNext(); !block.empty(); block = writer.blockNext()) {
      if (!replacement.boWrite(block)) {
        return fileFail(sPath);
      }
    }
    return replacement.boCommit() ? KAL_STATUS_OK : fileFail(sPath);
  });
}

}  // extern "C"
