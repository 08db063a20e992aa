/*
 * Turns UTF-8 text into host objects: strings are widened to UTF-16 first, while trees load into a
 * new node's inner node.
 */
#include "support/HostFixtures.h"

#include "str/Utf.h"
#include "support/TreeChecks.h"

namespace kal::bench {

System::Ref<System::String> hostStringMake(std::string_view sUtf8) {
  return System::String::From(kal::str::to_utfWide(sUtf8));
}

System::Ref<kal::bridge::definition::Node> rootLoad(std::string_view text) {
  auto root = System::gcnew<kal::bridge::definition::Node>();
  vTreeLoad(root->node(), text);
  return root;
}

}  // namespace kal::bench
