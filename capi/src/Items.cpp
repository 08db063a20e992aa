// Free-standing items and the texts of any item.
#include <memory>
#include <string>

#include "Failure.h"
#include "Records.h"
#include "Texts.h"
#include "Trees.h"

namespace kal::native {

namespace {

const std::string& textOf(const kal::definition::Item& item, kal_field field) {
  switch (field) {
    case KAL_FIELD_ID:
      return item.sIdGet();
    case KAL_FIELD_NAME:
      return item.sNameGet();
    case KAL_FIELD_DESCRIPTION:
      return item.sDescriptionGet();
    default:
      throw std::invalid_argument("no such item text: " + std::to_string(field));
  }
}

void vTextSet(kal::definition::Item& item, kal_field field, const std::string& sText) {
  switch (field) {
    case KAL_FIELD_ID:
      return item.vIdSet(sText);
    case KAL_FIELD_NAME:
      return item.vNameSet(sText);
    case KAL_FIELD_DESCRIPTION:
      return item.vDescriptionSet(sText);
    default:
      throw std::invalid_argument("no such item text: " + std::to_string(field));
  }
}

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
    const std::string sDescription = utf8From(description, descriptionLength);
    const std::string sName = utf8From(name, nameLength);
    const std::string sId = utf8From(id, idLength);
    return itemHandOver(std::make_unique<kal::definition::Item>(sId, sName, sDescription), item);
  });
}

kal_status kal_item_copy(const kal_item* source, kal_item** item) {
  return statusGuard(
      [&] { return itemHandOver(std::make_unique<kal::definition::Item>(itemOf(source)), item); });
}

void kal_item_destroy(kal_item* item) {
  if (item != nullptr) {
    delete &itemOf(item);
    vRecordsCount(-1);
  }
}

kal_status kal_item_text_get(const kal_item* item, kal_field field, uint16_t* buffer,
                             int32_t capacity, int32_t* length) {
  return statusGuard(
      [&] { return utf16CopyOut(textOf(itemOf(item), field), buffer, capacity, length); });
}

kal_status kal_item_text_set(kal_tree* tree, kal_item* item, kal_field field, const uint16_t* text,
                             int32_t textLength) {
  return statusGuard([&] {
    vChangeAllow(tree != nullptr ? &treeOf(tree) : nullptr);
    // Assigned from the thread's scratch, so that the item's string keeps its storage;
    // a text that fails to convert never reaches the item.
    vWithUtf8Scratch(text, textLength,
                     [&](const std::string& sText) { vTextSet(itemOf(item), field, sText); });
    return KAL_STATUS_OK;
  });
}

}  // extern "C"
