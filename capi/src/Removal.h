// Removal of a subtree, shared by the calls that remove one: by key under a parent, and a
// node itself.
#pragma once

#include <string_view>

#include "Trees.h"
#include "definition/Node.h"

namespace kal::native {

// Within `change`, a change admitted on `state`: removes the child of `parent` under `sKey`
// with its whole subtree, logging its nodes' addresses as removed: true, or false (changing
// nothing) when `parent` has no such child. Throws std::bad_alloc, changing nothing.
bool boSubtreeRemove(ParentsKeep& change, Tree& state, kal::definition::Node& parent,
                     std::string_view sKey);

}  // namespace kal::native
