// kal.bridge.definition.Item: the host's handle on one native item record.
//
// An owning handle (made by the copy or the three-text constructor) destroys its record
// on its first disposal; later disposals do nothing, and any other member then throws
// System::ObjectDisposedException. A borrowing handle (wrapping a record owned elsewhere,
// such as an item inside a tree) releases nothing and is valid while its record exists.
// Collection of a handle releases nothing: releasing is the host's duty, through
// Dispose(). The handle keeps no copy of the texts; every read and write goes to the
// record. No locks: a record and its tree are used by one thread at a time. A borrowing
// handle's text write from inside a host stream's Read or Write, during a Node's boRead
// or boWrite, throws System::InvalidOperationException (Node.h).
#pragma once

#include "System/IDisposable.h"
#include "System/Object.h"
#include "System/String.h"
#include "bridge/Export.h"
#include "definition/Item.h"

namespace kal::bridge::definition {

class KAL_BRIDGE_EXPORT Item : public System::Object, public System::IDisposable {
 public:
  // A new record with a copy of the texts of `item`'s record; owning. Throws
  // System::NullReferenceException for a null `item`.
  explicit Item(const System::Ref<Item>& item);
  // Wraps `item`; borrowing.
  explicit Item(kal::definition::Item& item);
  // A new record holding the UTF-8 forms of the three texts; owning. Throws
  // System::ArgumentNullException ("NULLPTR is not supported for this conversion.") when
  // any is null. The texts are converted in the order Description, Name, Id.
  Item(const System::Ref<System::String>& Id, const System::Ref<System::String>& Name,
       const System::Ref<System::String>& Description);

  // The properties Id, Name and Description. Reads never return null; a write converts
  // first, so one that throws leaves the text unchanged.
  System::Ref<System::String> get_Id();
  void set_Id(const System::Ref<System::String>& value);
  System::Ref<System::String> get_Name();
  void set_Name(const System::Ref<System::String>& value);
  System::Ref<System::String> get_Description();
  void set_Description(const System::Ref<System::String>& value);

  // The record itself; ownership does not pass.
  kal::definition::Item& item();

  void Dispose() final;

 protected:
  // true: runs the disposal body; false: releases nothing and finalizes the base.
  virtual void Dispose(bool disposing);

  kal::definition::Item* m_pItem;
  bool m_boDelete;

 private:
  // The disposal body: destroys an owned record once.
  void vDisposeBody();

  System::Ref<System::String> textGet(const std::string& (kal::definition::Item::*getter)() const);
  void vTextSet(void (kal::definition::Item::*setter)(const std::string&),
                const System::Ref<System::String>& value);
};

}  // namespace kal::bridge::definition
