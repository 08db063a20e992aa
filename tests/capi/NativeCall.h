// Helpers for tests of the C interface: host texts as UTF-16 pointer and length, texts read
// back through the retry protocol, and the thread's last failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "KalDefinitionNative.h"

namespace kal::test {

inline const uint16_t* units(std::u16string_view text) {
  return reinterpret_cast<const uint16_t*>(text.data());
}
inline int32_t length(std::u16string_view text) {
  return static_cast<int32_t>(text.size());
}

// One text of `item`, of `tree` (null: a free-standing item or a test on one thread), read with a
// buffer that is too small first; throws on failure.
std::u16string textGet(const kal_item* item, kal_field field, const kal_tree* tree = nullptr);

// The calling thread's last failure message.
std::string lastMessage();

// A tree destroyed at the end of the scope.
class Tree {
 public:
  Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  ~Tree() { kal_tree_destroy(m_tree); }
  kal_tree* get() const { return m_tree; }
  kal_node* root() const { return kal_tree_root(m_tree); }

 private:
  kal_tree* m_tree = nullptr;
};

// Adds a child below `parent`, a node of `tree`, from three texts; throws on failure.
kal_node* childAdd(const Tree& tree, kal_node* parent, std::u16string_view sId,
                   std::u16string_view sName = u"", std::u16string_view sDescription = u"");

// Every block of the document of `node`, a node of `tree`, through a writer; throws on failure.
std::string written(const Tree& tree, kal_node* node);

}  // namespace kal::test
