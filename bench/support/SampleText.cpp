#include "support/SampleText.h"

#include <cstdint>
#include <string_view>

namespace kal::bench {

namespace {

constexpr std::uint64_t kSampleSeed = 0x5EED0002;

constexpr std::string_view kAsciiLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789      ";
constexpr std::string_view kMarkupCharacters = "&<\"";
constexpr std::string_view kEscapedCharacters = "&<>\"";

void vUtf8Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char32_t asciiLetterPick(Random& random) {
  return static_cast<unsigned char>(kAsciiLetters[random.below(kAsciiLetters.size())]);
}

// Latin-1 letters and Latin Extended-A (two bytes of UTF-8), without the two signs there.
char32_t latinAccentedPick(Random& random) {
  char32_t c;
  do {
    c = static_cast<char32_t>(0xC0 + random.below(0x180 - 0xC0));
  } while (c == 0xD7 || c == 0xF7);
  return c;
}

// CJK unified ideographs (three bytes of UTF-8).
char32_t cjkPick(Random& random) {
  return static_cast<char32_t>(0x4E00 + random.below(0x9FFF - 0x4E00 + 1));
}

// Emoji (four bytes of UTF-8, a surrogate pair in UTF-16).
char32_t emojiPick(Random& random) {
  return static_cast<char32_t>(0x1F300 + random.below(0x1F64F - 0x1F300 + 1));
}

// Accented Latin, CJK or emoji, one in three each.
char32_t nonAsciiPick(Random& random) {
  switch (random.below(3)) {
    case 0:
      return latinAccentedPick(random);
    case 1:
      return cjkPick(random);
    default:
      return emojiPick(random);
  }
}

// The code points of one word and the space after it. Mixed text is words in one
// script each, as real text is: three in five ASCII, the rest accented Latin (ASCII
// letters, a third of them accented), CJK (no spaces) or one or two emoji.
void vWordAppend(SampleKind kind, Random& random, std::u32string& word) {
  word.clear();
  const std::uint64_t script = kind == SampleKind::kAscii ? 0 : random.below(20);
  if (script < 12) {
    for (std::uint64_t i = 0, n = 2 + random.below(8); i < n; ++i) {
      word.push_back(static_cast<char32_t>('a' + random.below(26)));
    }
  } else if (script < 15) {
    for (std::uint64_t i = 0, n = 2 + random.below(8); i < n; ++i) {
      word.push_back(random.below(3) == 0 ? latinAccentedPick(random)
                                          : static_cast<char32_t>('a' + random.below(26)));
    }
  } else if (script < 18) {
    for (std::uint64_t i = 0, n = 2 + random.below(6); i < n; ++i) {
      word.push_back(cjkPick(random));
    }
    return;
  } else {
    for (std::uint64_t i = 0, n = 1 + random.below(2); i < n; ++i) {
      word.push_back(emojiPick(random));
    }
  }
  word.push_back(' ');
}

std::size_t utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Sample text, word by word, until `codePoints` code points or `bytes` bytes of UTF-8
// are reached, whichever comes first; the last word may be cut.
std::string sSampleMake(SampleKind kind, std::size_t codePoints, std::size_t bytes) {
  Random random(kSampleSeed);
  std::string text;
  std::u32string word;
  std::size_t count = 0;
  for (;;) {
    vWordAppend(kind, random, word);
    for (const char32_t c : word) {
      if (count == codePoints || text.size() + utf8Length(c) > bytes) {
        return text;
      }
      vUtf8Append(text, c);
      ++count;
    }
  }
}

}  // namespace

std::string NodeTextGenerator::sTextNext() {
  const std::size_t length = 5 + m_random.below(56);
  const bool boRich = m_random.below(10) == 0;
  if (m_mix == NodeTextMix::kOneInTenSpecial) {
    const bool boEscaped = m_random.below(2) == 0;
    m_sBuffer.clear();
    for (std::size_t i = 0; i < length; ++i) {
      if (!boRich || m_random.below(4) != 0) {
        vUtf8Append(m_sBuffer, asciiLetterPick(m_random));
      } else if (boEscaped) {
        m_sBuffer.push_back(kEscapedCharacters[m_random.below(kEscapedCharacters.size())]);
      } else {
        vUtf8Append(m_sBuffer, nonAsciiPick(m_random));
      }
    }
    return m_sBuffer;
  }
  // Built in the reused buffer and copied out once, so that the result is allocated once
  // at its size rather than regrown (each regrowth would leave a hole in the heap).
  m_sBuffer.clear();
  for (std::size_t i = 0; i < length; ++i) {
    if (boRich && m_random.below(4) == 0) {
      vUtf8Append(m_sBuffer, nonAsciiPick(m_random));
    } else if (m_random.below(200) == 0) {
      m_sBuffer.push_back(kMarkupCharacters[m_random.below(kMarkupCharacters.size())]);
    } else {
      vUtf8Append(m_sBuffer, asciiLetterPick(m_random));
    }
  }
  return m_sBuffer;
}

std::string sSampleOfCodePoints(SampleKind kind, std::size_t codePoints) {
  return sSampleMake(kind, codePoints, SIZE_MAX);
}

std::string sSampleOfBytes(SampleKind kind, std::size_t bytes) {
  return sSampleMake(kind, SIZE_MAX, bytes);
}

}  // namespace kal::bench
