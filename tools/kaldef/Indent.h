// Indentation of the tool's tree output: two spaces a level, up to a fixed depth. Deeper
// levels keep the deepest indentation, so that the output of a very deep tree grows with
// the number of nodes, not with the square of the depth.
#pragma once

#include <cstddef>
#include <string>

namespace kal::tools {

inline constexpr std::size_t kIndentDepthMax = 32;

inline void vIndentAppend(std::string& out, std::size_t depth) {
  out.append(2 * (depth < kIndentDepthMax ? depth : kIndentDepthMax), ' ');
}

}  // namespace kal::tools
