// Free-standing items and the texts of any item.
#include <memory>
#include <string>

#include "Failure.h"
#include "Records.h"
#include "Texts.h"
#include "Trees.h"

namespace kal::native {

namespace {

// The stored string of one text, which a set converts into.
std::string& storedTextOf(kal::definition::Item& item, kal_field field) {
  using kal::definition::details::ItemAccess;
  switch (field) {
    case KAL_FIELD_ID:
      return ItemAccess::sId(item);
    case KAL_FIELD_NAME:
      return ItemAccess::sName(item);
    // Text ids other than the three above end here. The throw leaves through the statusGuard of
    // the calling entry point, before anything has been read or stored.
    case KAL_FIELD_DESCRIPTION:
      return ItemAccess::sDescription(item);
    default:
      throw std::invalid_argument("no such item text: " + std::to_string(field));
  }
}

const std::string& textOf(const kal::definition::Item& item, kal_field field) {
  // Only read through the reference: the item's constness is kept.
  return storedTextOf(const_cast<kal::definition::Item&>(item), field);
}

// Ownership passes to the host: after release() no C++ owner is left, and kal_item_destroy is what
// deletes the record. The count raised here is the one lowered there.
kal_status itemHandOver(std::unique_ptr<kal::definition::Item> record, kal_item** item) {
  *item = itemPointer(*record.release());
  vRecordsCount(+1);
  return KAL_STATUS_OK;
}

}  // namespace

}  // namespace kal::native

using namespace kal::native;

extern "C" {

kal_status kal_item_create(const uint16_t* id, int32_t idLength, const uint16_t* name,
                           int32_t nameLength, const uint16_t* description,
                           int32_t descriptionLength, kal_item** item) {
  return statusGuard([&] {
    // All three texts are converted before the record exists, so a throw in any of them leaves
    // *item unwritten. They are taken last argument first: when several would throw, the
    // description's failure is the one that surfaces.
    const std::string sDescription = utf8From(description, descriptionLength);
    const std::string sName = utf8From(name, nameLength);
    const std::string sId = utf8From(id, idLength);
    return itemHandOver(std::make_unique<kal::definition::Item>(sId, sName, sDescription), item);
  });
}

kal_status kal_item_copy(const kal_tree* tree, const kal_item* source, kal_item** item) {
  return statusGuard([&] {
    // `tree` is the tree of the source. Holding it for reading keeps the source steady while it is
    // copied; the copy itself belongs to no tree.
    const ReadUse use(sourceTreeOf(tree));
    return itemHandOver(std::make_unique<kal::definition::Item>(itemOf(source)), item);
  });
}

// REQUIRES: an item from kal_item_create or kal_item_copy, or null, which does nothing. An item
// reached through kal_node_item is part of its node and goes with it.
void kal_item_destroy(kal_item* item) {
  if (item != nullptr) {
    delete &itemOf(item);
    vRecordsCount(-1);
  }
}

kal_status kal_item_text_get(const kal_tree* tree, const kal_item* item, kal_field field,
                             uint16_t* buffer, int32_t capacity, int32_t* length) {
  return statusGuard([&] {
    const ReadUse use(sourceTreeOf(tree));
    // textOf returns a reference into the item, not a copy, so the read use must last until the
    // text has been copied out.
    return utf16CopyOut(textOf(itemOf(item), field), buffer, capacity, length);
  });
}

kal_status kal_item_text_set(kal_tree* tree, kal_item* item, kal_field field, const uint16_t* text,
                             int32_t textLength) {
  return statusGuard([&] {
    // Without a tree the item stands free: there is no change count to move and no parent table to
    // keep, so the text is stored directly.
    if (tree == nullptr) {
      vHostTextStore(storedTextOf(itemOf(item), field), text, textLength);
      return KAL_STATUS_OK;
    }
    // A text is no key: the parents stay as they are.
    ParentsKeep change(treeOf(tree));
    vHostTextStore(storedTextOf(itemOf(item), field), text, textLength);
    // Reached once the text is stored. If the store throws, vMade is not called and the change is
    // not reported as made.
    change.vMade([](ParentIndex&) {});
    return KAL_STATUS_OK;
  });
}

}  // extern "C"
