// The "first byte of a set" scanner the reader and the writer share: each of its paths
// (thirty-two bytes at a time with AVX2 where the processor has it, sixteen with SSE2,
// eight in a machine word) finds exactly the first member, whatever the byte, wherever it
// stands in a run and whatever the run's length; and the writer's copying form, on both
// of its paths, copies exactly the run before it, writing nowhere past the length of its
// input. Machines without SSE2 take the word paths alone.
#include "ByteSetScan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
        const auto copied = static_cast<std::size_t>(pExpected - p);
        // Guard bytes right after the room for the whole input stay as they were.
        const auto vCopyCheck = [&](std::string_view out, const char* pOut) {
          ASSERT_EQ(pOut, out.data() + copied) << length << " " << byte << " " << at;
          ASSERT_EQ(out.substr(0, copied), std::string_view(run).substr(0, copied))
              << length << " " << byte << " " << at;
          ASSERT_EQ(out.substr(length), "####") << length << " " << byte << " " << at;
        };
        std::string words(length + 4, '#');
        char* pWords = words.data();
        ASSERT_EQ(scan::wordsCopy<kSet>(p, pEnd, pWords), pExpected);
        vCopyCheck(words, pWords);
        // The bytes before the run went out as they are: none, or up to twenty of them
        // (members among them), copied just before the output.
        for (const std::size_t verbatim : {0, 1, 7, 15, 16, 20}) {
          const std::string sBefore =
              std::string(verbatim, 'b').replace(0, verbatim / 2, verbatim / 2, '&');
          const std::string input = sBefore + run;
          std::string out = sBefore + std::string(length + 4, '#');
          char* pOut = out.data() + verbatim;
          ASSERT_EQ(byteSetCopy<kSet>(input.data() + verbatim, input.data() + verbatim + length,
                                      pOut, input.data()),
                    input.data() + verbatim + copied)
              << length << " " << byte << " " << at << " " << verbatim;
          ASSERT_EQ(out.substr(0, verbatim), sBefore);
          vCopyCheck(std::string_view(out).substr(verbatim), pOut);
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
