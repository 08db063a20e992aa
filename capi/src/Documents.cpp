// Loading into a node and saving a node's tree, by file name or through a host stream.
#include <istream>
#include <ostream>
#include <stdexcept>

#include "CallbackStreamBuf.h"
#include "Failure.h"
#include "Records.h"
#include "Texts.h"
#include "Trees.h"
#include "definition/XmlDocument.h"

using namespace kal::native;

namespace {

// Runs before a callback pointer can be called. The exception is a plain std::invalid_argument, so
// statusGuard reports it as KAL_STATUS_OTHER with this message.
void vCallbackRequire(const void* pCallback) {
  if (pCallback == nullptr) {
    throw std::invalid_argument("a host stream callback is missing");
  }
}

}  // namespace

extern "C" {

kal_status kal_node_read_file(kal_tree* tree, kal_node* node, const char* path, int32_t pathLength,
                              int32_t* boResult) {
  return statusGuard([&] {
    vChangeAllow(&treeOf(tree));
    kal::definition::XmlDocument document(nodeOf(node));
    *boResult = document.boRead(utf8Text(path, pathLength)) ? 1 : 0;
    // The status is OK even when boRead returned false: the host has to look at both values. If
    // something throws, *boResult keeps what the caller had in it.
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_write_file(kal_node* node, const char* path, int32_t pathLength,
                               int32_t* boResult) {
  return statusGuard([&] {
    const kal::definition::XmlDocument document(nodeOf(node));
    *boResult = document.boWrite(utf8Text(path, pathLength)) ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_read_stream(kal_tree* tree, kal_node* node, kal_stream_read_fn read,
                                void* context, int32_t* boResult) {
  return statusGuard([&] {
    vCallbackRequire(reinterpret_cast<const void*>(read));
    vChangeAllow(&treeOf(tree));
    // Declared ahead of the document and the buffer, so it is destroyed after them and spans every
    // callback boRead makes, also when one fails. The change check comes before it, while this
    // load has not yet registered its own use of the tree.
    const StreamUse use(treeOf(tree), StreamUse::Kind::kLoad);
    kal::definition::XmlDocument document(nodeOf(node));
    // The two save callbacks stay null, since a load only refills.
    CallbackStreamBuf buffer({.m_context = context, .m_read = read});
    std::istream input(&buffer);
    *boResult = document.boRead(input) ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_write_stream(kal_tree* tree, kal_node* node, kal_stream_writable_fn writable,
                                 kal_stream_write_fn write, void* context, int32_t* boResult) {
  return statusGuard([&] {
    vCallbackRequire(reinterpret_cast<const void*>(writable));
    vCallbackRequire(reinterpret_cast<const void*>(write));
    // A save leaves the nodes unchanged, so vChangeAllow is not asked; the tree is needed just to
    // mark the use.
    const StreamUse use(treeOf(tree), StreamUse::Kind::kSave);
    const kal::definition::XmlDocument document(nodeOf(node));
    CallbackStreamBuf buffer({.m_context = context, .m_writable = writable, .m_write = write});
    // Neither the stream nor the buffer writes when destroyed, so all output has to reach the host
    // within boWrite.
    std::ostream output(&buffer);
    *boResult = document.boWrite(output) ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

}  // extern "C"
