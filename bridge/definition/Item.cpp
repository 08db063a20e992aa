/*
 * Gives the host access to one native item record through m_pItem, with m_boDelete telling whether
 * disposal destroys it. The properties funnel through textGet and vTextSet, which take the native
 * accessor as a member pointer and reach the record through item(), where a disposed handle is
 * refused. Disposal runs from Dispose() through the virtual Dispose(true) to vDisposeBody.
 */
#include "bridge/definition/Item.h"

#include <string>

#include "HostStreamCall.h"
#include "RecordStorage.h"
#include "System/GC.h"
#include "bridge/StringConvert.h"

namespace kal::bridge::definition {

namespace {
constexpr const char16_t* kHandleName = u"kal.bridge.definition.Item";
}

Item::Item(const System::Ref<Item>& item)
    : m_pItem(details::recordCreate<kal::definition::Item>([&](void* storage) {
        // The source is resolved before the copy constructor runs, so a null or disposed handle
        // throws with no record constructed.
        const kal::definition::Item& source = item->item();
        return new (storage) kal::definition::Item(source);
      })),
      m_boDelete(true) {}

Item::Item(kal::definition::Item& item) : m_pItem(&item), m_boDelete(false) {}

Item::Item(const System::Ref<System::String>& Id, const System::Ref<System::String>& Name,
           const System::Ref<System::String>& Description)
    : m_pItem(details::recordCreate<kal::definition::Item>([&](void* storage) {
        // Separate statements fix the conversion order, and with it which failure surfaces when
        // several texts are bad; arguments converted inside the call would have no fixed order.
        const std::string sDescription = to_utf8String(Description);
        const std::string sName = to_utf8String(Name);
        const std::string sId = to_utf8String(Id);
        return new (storage) kal::definition::Item(sId, sName, sDescription);
      })),
      m_boDelete(true) {}

System::Ref<System::String> Item::textGet(const std::string& (kal::definition::Item::*getter)()
                                              const) {
  System::Ref<System::String> text = to_hostString((item().*getter)());
  System::GC::KeepAlive(this);
  return text;
}

void Item::vTextSet(void (kal::definition::Item::*setter)(const std::string&),
                    const System::Ref<System::String>& value) {
  // Fetched before the other checks, so a disposed handle is reported as such even when the value
  // is null or a stream call is running.
  kal::definition::Item& record = item();
  if (!m_boDelete) {  // an item in a tree; an owned one is in none
    details::HostStreamCall::vChangeCheck();
  }
  const std::string sText = to_utf8String(value);
  (record.*setter)(sText);
  System::GC::KeepAlive(this);
}

System::Ref<System::String> Item::get_Id() {
  return textGet(&kal::definition::Item::sIdGet);
}
void Item::set_Id(const System::Ref<System::String>& value) {
  vTextSet(&kal::definition::Item::vIdSet, value);
}
System::Ref<System::String> Item::get_Name() {
  return textGet(&kal::definition::Item::sNameGet);
}
void Item::set_Name(const System::Ref<System::String>& value) {
  vTextSet(&kal::definition::Item::vNameSet, value);
}
System::Ref<System::String> Item::get_Description() {
  return textGet(&kal::definition::Item::sDescriptionGet);
}
void Item::set_Description(const System::Ref<System::String>& value) {
  vTextSet(&kal::definition::Item::vDescriptionSet, value);
}

kal::definition::Item& Item::item() {
  return details::recordLive(m_pItem, kHandleName);
}

void Item::Dispose() {
  Dispose(true);
  // Reached only when the disposal above returns normally; if it throws, the handle stays eligible
  // for finalization.
  System::GC::SuppressFinalize(this);
  System::GC::KeepAlive(this);
}

void Item::Dispose(bool disposing) {
  if (disposing) {
    vDisposeBody();
  } else {
    Finalize();
  }
}

void Item::vDisposeBody() {
  details::vOwnedRecordRelease(m_pItem, m_boDelete);
  System::GC::KeepAlive(this);
}

}  // namespace kal::bridge::definition
