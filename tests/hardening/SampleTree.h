// Trees and documents for the hardening tests, built and read through the host API.
#pragma once

#include <string>
#include <string_view>

#include "bridge/definition/Node.h"

namespace kal::test {

// Gives `root` an identifier and `childCount` children whose texts hold what the writer
// has to escape or encode (markup, controls, U+0000, U+FFFE, text beyond the BMP, white
// space at both ends); every third child gets a grandchild, and the first child is renamed
// after insertion so that its key and identifier differ. `sTag` goes into every
// identifier, so that trees of different tags merge without a clash of keys.
void vSampleTreeFill(kal::bridge::definition::Node& root, int childCount, std::u16string_view sTag);

// The document that saving `node` through a host stream gives; a failed save fails the test.
std::string sDocumentOf(kal::bridge::definition::Node& node);

}  // namespace kal::test
