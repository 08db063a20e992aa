// The reader's line and column count over the text it lets go of, against a count a
// character at a time: texts of line ends of every kind (mostly LF, CRs now and then,
// stretches of thousands of bytes without any), counted whole or in pieces cut anywhere,
// a CR LF pair among them.
#include "InputPosition.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kal::definition::xml::details {
namespace {

ReadResult naivePosition(const std::string& text) {
  ReadResult result;
  result.m_line = 1;
  result.m_column = 1;
  result.m_columnUtf16 = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) {
      ++result.m_line;
      result.m_column = 1;
      result.m_columnUtf16 = 1;
    } else if (text[i] != '\n' && (byte & 0xC0) != 0x80) {
      ++result.m_column;
      result.m_columnUtf16 += byte >= 0xF0 ? 2 : 1;
    }
  }
  result.m_offset = text.size();
  return result;
}

TEST(InputPositionTest, CountsAsACharacterAtATimeHoweverTheTextIsCut) {
  std::mt19937 random(1225);
  for (int round = 0; round < 300; ++round) {
    const std::size_t length = random() % 20000;
    const unsigned crEvery = random() % 3 == 0 ? 9000 : 40;
    std::string text;
    while (text.size() < length) {
      const unsigned pick = random() % crEvery;
      text += pick == 0   ? "\r"
              : pick == 1 ? "\r\n"
              : pick < 5  ? "\n"
              : pick < 7  ? "\xC3\xA9"
              : pick < 8  ? "\xF0\x9F\x98\x80"
                          : "a";
    }
    InputPosition position(0);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t piece = std::min<std::size_t>(text.size() - at, 1 + random() % 6000);
      position.vAdvance(std::string_view(text).substr(at, piece), TextSource::kInput);
      at += piece;
    }
    ReadResult counted;
    position.vResultSet(counted);
    const ReadResult expected = naivePosition(text);
    ASSERT_EQ(counted.m_line, expected.m_line) << "round " << round;
    ASSERT_EQ(counted.m_column, expected.m_column) << "round " << round;
    ASSERT_EQ(counted.m_columnUtf16, expected.m_columnUtf16) << "round " << round;
    ASSERT_EQ(counted.m_offset, expected.m_offset) << "round " << round;
  }
}

// A CR LF pair split by the counter's stretches of 255 vectors (after the first byte,
// which is counted alone): the LF starting a stretch with no CR of its own is no line.
TEST(InputPositionTest, ACrLfPairAcrossTheCountersStretchesIsOneLineEnd) {
  for (const std::size_t crAt : {std::size_t{4079}, std::size_t{4080}, std::size_t{8160}}) {
    std::string text(12000, 'a');
    text[crAt] = '\r';
    text[crAt + 1] = '\n';
    text[11000] = '\n';
    InputPosition position(0);
    position.vAdvance(text, TextSource::kInput);
    ReadResult counted;
    position.vResultSet(counted);
    EXPECT_EQ(counted.m_line, 3u) << crAt;
    EXPECT_EQ(counted.m_column, naivePosition(text).m_column) << crAt;
  }
}

}  // namespace
}  // namespace kal::definition::xml::details
