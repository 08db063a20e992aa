#include "bridge/definition/Node.h"

#include <string>
#include <string_view>

#include "ChildrenAdd.h"
#include "HostStreamCall.h"
#include "RecordStorage.h"
#include "System/GC.h"
#include "bridge/StringConvert.h"

namespace kal::bridge::definition {

namespace {
constexpr const char16_t* kHandleName = u"kal.bridge.definition.Node";
}

Node::Node(kal::definition::Node& node) : m_pNode(&node), m_boDelete(false) {}

Node::Node()
    : m_pNode(details::recordCreate<kal::definition::Node>(
          // Value-initialised: zero-filled storage, then the default constructor.
          [](void* storage) { return new (storage) kal::definition::Node(); })),
      m_boDelete(true) {}

kal::definition::Node& Node::node() {
  return details::recordLive(m_pNode, kHandleName);
}

System::Ref<Item> Node::item() {
  System::Ref<Item> handle = System::gcnew<Item>(node().item());
  System::GC::KeepAlive(this);
  return handle;
}

System::Ref<Node> Node::nodeAdd(const System::Ref<Item>& item) {
  // A disposed handle is refused before its arguments are looked at, null ones included.
  kal::definition::Node& record = node();
  details::HostStreamCall::vChangeCheck();
  if (item == nullptr) {
    return nullptr;
  }
  const kal::definition::Item& source = item->item();
  // The handle is made before the insertion, so that a failure to make it leaves the tree
  // unchanged; it is pointed at the new child once that exists.
  System::Ref<Node> child = System::gcnew<Node>(record);
  child->m_pNode = &record.nodeAdd(source);
  System::GC::KeepAlive(this);
  return child;
}

System::Ref<Node> Node::nodeAdd(const System::Ref<System::String>& sId,
                                const System::Ref<System::String>& sName,
                                const System::Ref<System::String>& sDescription) {
  node();  // refuses a disposed handle before the temporary item is made
  System::Ref<Item> temporary = System::gcnew<Item>(sId, sName, sDescription);
  struct DisposeOnExit {
    Item& item;
    ~DisposeOnExit() { item.Dispose(); }
  } disposeOnExit{*temporary};
  return nodeAdd(temporary);
}

System::Ref<Node> Node::nodeByIdGet(const System::Ref<System::String>& sId) {
  kal::definition::Node& record = node();
  if (sId == nullptr) {
    return nullptr;
  }
  const std::string sIdUtf8 = to_utf8String(sId);
  kal::definition::Node* pFound =
      record.pNodeByIdGet(std::string_view(sIdUtf8.data(), sIdUtf8.size()));
  System::Ref<Node> found = pFound != nullptr ? System::gcnew<Node>(*pFound) : nullptr;
  System::GC::KeepAlive(this);
  return found;
}

System::Ref<Node::Children> Node::children() {
  kal::definition::Node& record = node();
  System::Ref<Children> dictionary = System::gcnew<Children>();
  {
    const ChildrenAdd childAdd(dictionary);
    record.vChildrenTraverse(childAdd);
  }
  System::GC::KeepAlive(this);
  return dictionary;
}

void Node::Dispose() {
  Dispose(true);
  System::GC::SuppressFinalize(this);
  System::GC::KeepAlive(this);
}

void Node::Dispose(bool disposing) {
  if (disposing) {
    vDisposeBody();
  } else {
    Finalize();
  }
}

void Node::vDisposeBody() {
  if (m_boDelete && m_pNode != nullptr) {
    details::HostStreamCall::vChangeCheck();
  }
  details::vOwnedRecordRelease(m_pNode, m_boDelete);
  System::GC::KeepAlive(this);
}

}  // namespace kal::bridge::definition
