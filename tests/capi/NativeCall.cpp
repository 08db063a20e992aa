/*
 * Wraps the status-returning C calls for tests: a failed call becomes a std::runtime_error, in
 * most cases with the thread's last message, and results come back as plain strings or handles.
 * Texts are read by asking for the size and then calling again, documents by pulling blocks until
 * an empty one.
 */
#include "NativeCall.h"

#include <stdexcept>

namespace kal::test {

std::u16string textGet(const kal_item* item, kal_field field, const kal_tree* tree) {
  // One unit of storage is there to point at, but the first call is told the room is 0. A text of
  // 43 units thus answers too small with size 43 and is read again; an empty one succeeds at once
  // and the placeholder is cleared.
  std::u16string text(1, u'\0');
  int32_t size = 0;
  kal_status status =
      kal_item_text_get(tree, item, field, reinterpret_cast<uint16_t*>(text.data()), 0, &size);
  if (status == KAL_STATUS_BUFFER_TOO_SMALL) {
    text.assign(static_cast<std::size_t>(size), u'\0');
    status =
        kal_item_text_get(tree, item, field, reinterpret_cast<uint16_t*>(text.data()), size, &size);
  } else if (status == KAL_STATUS_OK) {
    text.clear();
  }
  if (status != KAL_STATUS_OK) {
    throw std::runtime_error("text get failed: " + lastMessage());
  }
  return text;
}

std::string lastMessage() {
  int32_t size = 0;
  const char* pMessage = kal_last_error_message(&size);
  return std::string(pMessage, static_cast<std::size_t>(size));
}

Tree::Tree() {
  if (kal_tree_create(&m_tree) != KAL_STATUS_OK) {
    throw std::runtime_error("tree create failed");
  }
}

kal_node* childAdd(const Tree& tree, kal_node* parent, std::u16string_view sId,
                   std::u16string_view sName, std::u16string_view sDescription) {
  kal_node* child = nullptr;
  if (kal_node_add_texts(tree.get(), parent, units(sId), length(sId), units(sName), length(sName),
                         units(sDescription), length(sDescription), &child) != KAL_STATUS_OK) {
    throw std::runtime_error("child add failed: " + lastMessage());
  }
  return child;
}

std::string written(const Tree& tree, kal_node* node) {
  kal_writer* writer = nullptr;
  if (kal_writer_create(tree.get(), node, &writer) != KAL_STATUS_OK) {
    throw std::runtime_error("writer create failed: " + lastMessage());
  }
  std::string document;
  const uint8_t* bytes = nullptr;
  int32_t count = 0;
  kal_status status = KAL_STATUS_OK;
  while ((status = kal_writer_next(writer, &bytes, &count)) == KAL_STATUS_OK && count > 0) {
    document.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  }
  // Comes before the status check so that the writer is also released when the throw below is
  // taken.
  kal_writer_destroy(writer);
  if (status != KAL_STATUS_OK) {
    throw std::runtime_error("writer next failed: " + lastMessage());
  }
  return document;
}

}  // namespace kal::test
