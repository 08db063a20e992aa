/*
 * Builds trees whose content follows from the child count and the tag alone, so that two fresh
 * roots filled with equal arguments hold equal trees, and gets a tree's document by saving it to a
 * memory stream and taking the stream's bytes.
 */
#include "SampleTree.h"

#include <gtest/gtest.h>

#include <string>

#include "System/IO/MemoryStream.h"
#include "support/HostStreams.h"

namespace kal::test {

using kal::bridge::definition::Node;
using System::Ref;
using System::String;

void vSampleTreeFill(Node& root, int childCount, std::u16string_view sTag) {
  static const std::u16string_view kTexts[] = {
      u"",
      u"  both ends  ",
      u"<markup> & \"quotes\" 'too' ]]>",
      std::u16string_view(u"nul\u0000inside", 10),
      u"\u0001\u001F controls \t\r\n",
      u"\uFFFE\uFFFF not characters",
      u"K\u00E4se, \u65E5\u672C\u8A9E, \U0001F9C0",
      u"a longer text that makes the document run over several blocks of the stream buffer",
  };
  const std::u16string sTagText(sTag);
  root.item()->set_Id(String::From(u"root " + sTagText));
  root.item()->set_Description(String::From(kTexts[3]));
  for (int index = 0; index < childCount; ++index) {
    const std::u16string sText(kTexts[static_cast<std::size_t>(index) % std::size(kTexts)]);
    const std::u16string sNumber(1, static_cast<char16_t>(u'A' + index % 26));
    // The letter comes round again after 26 children, so one plus sign per full round keeps the
    // identifiers apart: index 2 ends in -C, index 28 in -C+.
    const std::u16string sId =
        sTagText + u"-" + sNumber + std::u16string(static_cast<std::size_t>(index / 26), u'+');
    const Ref<Node> child =
        root.nodeAdd(String::From(sId), String::From(sText), String::From(sId + u" " + sText));
    // The first grandchild comes at index 2, so a tree of fewer than three children has none.
    if (index % 3 == 2) {
      child->nodeAdd(String::From(sId + u" below"), String::From(sText), String::From(u""));
    }
    if (index == 0) {
      child->item()->set_Id(String::From(sId + u" renamed"));
    }
  }
}

std::string sDocumentOf(Node& node) {
  const auto stream = System::gcnew<System::IO::MemoryStream>();
  // EXPECT records a failed save and goes on, so the caller still gets whatever bytes the stream
  // holds.
  EXPECT_TRUE(node.boWrite(stream)) << "the sample tree did not save";
  return streamBytes(*stream);
}

}  // namespace kal::test
