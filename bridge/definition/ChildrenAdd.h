// The function object that fills the dictionary children() returns, one call per child.
//
// Each object holds its own strong GCHandle on the dictionary, so the dictionary stays
// reachable while native code holds any copy: construction, copy and move each allocate
// a handle, destruction frees it.
#pragma once

#include <string>
#include <utility>

#include "System/Object.h"
#include "bridge/definition/Node.h"

namespace kal::bridge::definition {

class ChildrenAdd {
 public:
  explicit ChildrenAdd(const System::Ref<Node::Children>& dictionary);
  ChildrenAdd(const ChildrenAdd& other);
  ChildrenAdd(ChildrenAdd&& other);
  ChildrenAdd& operator=(const ChildrenAdd&) = delete;
  ~ChildrenAdd();

  // Adds the entry's key, as a host string, with a new borrowing handle on its child.
  void operator()(std::pair<const std::string&, const kal::definition::Node&> child) const;

 private:
  System::IntPtr m_dictionary;
};

}  // namespace kal::bridge::definition
