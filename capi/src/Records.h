// The records behind the C interface's opaque pointers, and the count of the records it
// made and has not destroyed yet (trees and free-standing items).
#pragma once

#include "KalDefinitionNative.h"
#include "definition/Item.h"
#include "definition/Node.h"

namespace kal::native {

inline kal::definition::Item& itemOf(kal_item* item) {
  return *reinterpret_cast<kal::definition::Item*>(item);
}
inline const kal::definition::Item& itemOf(const kal_item* item) {
  return *reinterpret_cast<const kal::definition::Item*>(item);
}
inline kal_item* itemPointer(kal::definition::Item& item) {
  return reinterpret_cast<kal_item*>(&item);
}
inline kal::definition::Node& nodeOf(kal_node* node) {
  return *reinterpret_cast<kal::definition::Node*>(node);
}
inline kal_node* nodePointer(kal::definition::Node& node) {
  return reinterpret_cast<kal_node*>(&node);
}
inline kal_node* nodePointer(const kal::definition::Node& node) {
  // The model hands children out read-only; the host gets write access to them.
  return nodePointer(const_cast<kal::definition::Node&>(node));
}

// Counts a record made (+1) or destroyed (-1).
void vRecordsCount(int delta) noexcept;

}  // namespace kal::native
