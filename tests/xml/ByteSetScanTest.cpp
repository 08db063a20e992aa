// The "first byte of a set" scanner the reader and the writer share: each of its paths
// (thirty-two bytes at a time with AVX2 where the processor has it, sixteen with SSE2,
// eight in a machine word) finds exactly the first member, whatever the byte, wherever it
// stands in a run and whatever the run's length; and the writer's copying form, on both
// of its paths, copies exactly the run before it, writing nowhere past the length of its
// input. Machines without SSE2 take the word paths alone.
#include "ByteSetScan.h"

#include <gtest/gtest.h>

#include <string>

namespace kal::definition::xml::details {
namespace {

constexpr ByteSet kSet = byteSetMake("&<\"'");

const char* naiveFind(const char* p, const char* pEnd) {
  while (p != pEnd && !kSet.m_members[static_cast<unsigned char>(*p)]) {
    ++p;
  }
  return p;
}

TEST(ByteSetScanTest, BothPathsFindTheFirstMemberForEveryByteAndPlace) {
  // Up to two steps of each path and the word path's rest after them.
  for (std::size_t length = 0; length <= 72; ++length) {
    for (int byte = 0; byte < 256; ++byte) {
      for (std::size_t at = 0; at <= length; ++at) {
        // Plain bytes around the probe, a member after it so borrows could mislead.
        std::string run(length + 1, 'a');
        if (at < length) {
          run[at] = static_cast<char>(byte);
        }
        run[length] = '&';
        const char* const p = run.data();
        const char* const pEnd = p + length;
        const char* const pExpected = naiveFind(p, pEnd);
        ASSERT_EQ(byteSetFind<kSet>(p, pEnd), pExpected) << length << " " << byte << " " << at;
        ASSERT_EQ(scan::vectorsFind<kSet>(p, pEnd), pExpected)
            << length << " " << byte << " " << at;
        ASSERT_EQ(scan::wordsFind<kSet>(p, pEnd), pExpected) << length << " " << byte << " " << at;
#if defined(KAL_BYTE_SET_AVX2)
        if (scan::kBoAvx2) {
          ASSERT_EQ(scan::avx2Find<kSet>(p, pEnd), pExpected) << length << " " << byte << " " << at;
        }
#endif
        for (const auto copy : {&byteSetCopy<kSet>, &scan::wordsCopy<kSet>}) {
          // Guard bytes right after the room for the whole input stay as they were.
          std::string out(length + 4, '#');
          char* pOut = out.data();
          ASSERT_EQ(copy(p, pEnd, pOut), pExpected) << length << " " << byte << " " << at;
          const auto copied = static_cast<std::size_t>(pExpected - p);
          ASSERT_EQ(pOut, out.data() + copied);
          ASSERT_EQ(out.substr(0, copied), run.substr(0, copied))
              << length << " " << byte << " " << at;
          ASSERT_EQ(out.substr(length), "####") << length << " " << byte << " " << at;
        }
      }
    }
  }
}

TEST(ByteSetScanTest, MembersAreControlsHighBytesAndTheExtras) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool boMember =
        byte < 0x20 || byte >= 0x80 || byte == '&' || byte == '<' || byte == '"' || byte == '\'';
    EXPECT_EQ(kSet.m_members[byte], boMember) << byte;
  }
}

}  // namespace
}  // namespace kal::definition::xml::details
