// Host-side objects the benchmarks share: host strings, a read-only memory stream over a
// document, and a host root holding a loaded tree.
#pragma once

#include <string_view>
#include <utility>

#include "System/IO/MemoryStream.h"
#include "System/String.h"
#include "bridge/definition/Node.h"

namespace kal::bench {

// The host string of the UTF-8 text `sUtf8`.
System::Ref<System::String> hostStringMake(std::string_view sUtf8);

// A memory stream that reads `bytes` (copied once into its array) from position 0.
System::Ref<System::IO::MemoryStream> memoryStreamMake(std::string_view bytes);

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
