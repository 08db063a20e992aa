// Host-side objects the benchmarks share: host strings and a host root holding a loaded
// tree.
#pragma once

#include <string_view>
#include <utility>

#include "System/String.h"
#include "bridge/definition/Node.h"

namespace kal::bench {

// The host string of the UTF-8 text `sUtf8`.
System::Ref<System::String> hostStringMake(std::string_view sUtf8);

// A new host root with `text` loaded into it.
System::Ref<kal::bridge::definition::Node> rootLoad(std::string_view text);

// A root that a program keeps for all its benchmarks, disposed of when the program ends.
struct ProgramRoot {
  explicit ProgramRoot(System::Ref<kal::bridge::definition::Node> root) : m_root(std::move(root)) {}
  ProgramRoot(const ProgramRoot&) = delete;
  ProgramRoot& operator=(const ProgramRoot&) = delete;
  ~ProgramRoot() { m_root->Dispose(); }

  System::Ref<kal::bridge::definition::Node> m_root;
};

}  // namespace kal::bench
