/*
 * Gives each function object its own GCHandle on one shared dictionary, stored as an IntPtr, and
 * turns it back into a reference on each call. The helpers handleAlloc and targetGet convert
 * between the two forms; what a constructor allocates, the destructor frees.
 */
#include "ChildrenAdd.h"

#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/StringConvert.h"

namespace kal::bridge::definition {

using System::Runtime::InteropServices::GCHandle;

namespace {

System::IntPtr handleAlloc(System::Ref<System::Object> target) {
  return GCHandle::ToIntPtr(GCHandle::Alloc(std::move(target)));
}

System::Ref<System::Object> targetGet(System::IntPtr handle) {
  return GCHandle::FromIntPtr(handle).get_Target();
}

}  // namespace

ChildrenAdd::ChildrenAdd(const System::Ref<Node::Children>& dictionary)
    : m_dictionary(handleAlloc(dictionary)) {}

// Allocates a fresh handle on the same target; sharing the value would free it twice.
ChildrenAdd::ChildrenAdd(const ChildrenAdd& other)
    : m_dictionary(handleAlloc(targetGet(other.m_dictionary))) {}

// Moves by copying: the source keeps its handle, since its destructor frees it regardless.
ChildrenAdd::ChildrenAdd(ChildrenAdd&& other)
    : ChildrenAdd(static_cast<const ChildrenAdd&>(other)) {}

ChildrenAdd::~ChildrenAdd() {
  GCHandle::FromIntPtr(m_dictionary).Free();
}

void ChildrenAdd::operator()(
    std::pair<const std::string&, const kal::definition::Node&> child) const {
  System::Ref<Node::Children> dictionary =
      System::dynamic_ref_cast<Node::Children>(targetGet(m_dictionary));
  // The traversal shows children read-only; the handles give the host write access.
  System::Ref<Node> handle = System::gcnew<Node>(const_cast<kal::definition::Node&>(child.second));
  System::Ref<System::String> key = to_hostString(child.first);
  dictionary->Add(key, handle);
}

}  // namespace kal::bridge::definition
