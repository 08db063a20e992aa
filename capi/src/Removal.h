// Removal of a subtree, shared by the calls that remove one: by key under a parent, and a
// node itself.
#pragma once

#include <string_view>

#include "Trees.h"
#include "definition/Node.h"

namespace kal::native {

// Admits a change to `state` and removes the child of `parent` under `sKey` with its whole
// subtree, logging its nodes' addresses as removed: true, or false (changing nothing but the
// change count) when `parent` has no such child. Throws TreeBusyError or std::bad_alloc,
// changing nothing.
bool boSubtreeRemove(Tree& state, kal::definition::Node& parent, std::string_view sKey);

}  // namespace kal::native
