/*
 * Keeps one directory in a function-local static, so each path handed out lies in it.
 */
#include "support/ScratchDirectory.h"

#include "support/TemporaryDirectory.h"

namespace kal::bench {

std::filesystem::path scratchPathGet(const std::string& sName) {
  static const kal::test::TemporaryDirectory directory("kal-bench-");
  return directory.pathGet() / sName;
}

}  // namespace kal::bench
