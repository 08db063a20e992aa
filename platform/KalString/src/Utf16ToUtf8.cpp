// UTF-16 to UTF-8 in one validating pass over the source, into a result string sized
// exactly before it (see utf8Length). When the pass meets an unpaired surrogate, the result
// is emptied before the error is raised.
#include "AsciiRun.h"
#include "kal/str/Utf8.h"
#include "kal/str/UtfError.h"
#include "kal/str/details/UtfConvertImpl.h"

namespace kal::str::details {
namespace {

constexpr bool boSurrogate(std::uint32_t unit) {
  return (unit & 0xF800) == 0xD800;
}
constexpr bool boHighSurrogate(std::uint32_t unit) {
  return (unit & 0xFC00) == 0xD800;
}
constexpr bool boLowSurrogate(std::uint32_t unit) {
  return (unit & 0xFC00) == 0xDC00;
}

// The bytes that converting `sUtf16` writes: 1 to 3 a unit, 2 for each unit of a surrogate
// pair. Every unit adds on its own, so the count also covers the part of ill-formed text
// that is converted. The extra bytes of a block are summed in 16 bits, which the compiler
// vectorises, eight units a step; a block is short enough for its sum to fit.
std::size_t utf8Length(std::u16string_view sUtf16) {
  constexpr std::size_t kBlockUnits = 0x7FFF;
  std::size_t bytes = sUtf16.size();
  for (std::size_t start = 0; start < sUtf16.size(); start += kBlockUnits) {
    const std::u16string_view sBlock = sUtf16.substr(start, kBlockUnits);
    std::uint16_t extraBytes = 0;
    for (const char16_t unit : sBlock) {
      // A surrogate is at least 0x800 and takes that byte back.
      extraBytes +=
          static_cast<std::uint16_t>((unit >= 0x80) + (unit >= 0x800) - boSurrogate(unit));
    }
    bytes += extraBytes;
  }
  return bytes;
}

// Converts `sUtf16` up to its first unpaired surrogate, writing from `pOut` on and moving
// it past what is written; the output holds the exact length of the converted text. Runs of
// units of one length stay in their own loop, so that text in one script skips the dispatch.
// Returns the index of that surrogate, or the size of `sUtf16`.
std::size_t utf8Write(std::u16string_view sUtf16, char*& pOut) {
  const char16_t* p = sUtf16.data();
  const std::size_t size = sUtf16.size();
  std::size_t i = 0;
  while (i < size) {
    std::uint32_t unit = p[i];
    if (unit < 0x80) {
      // Every unit left writes at least one byte, so the output has room for them all.
      const std::size_t run = asciiRunCopy(p + i, size - i, pOut, size - i);
      i += run;
      pOut += run;
    } else if (unit < 0x800) {
      do {
        pOut = utf8TwoBytesWrite(unit, pOut);
        ++i;
      } while (i < size && (unit = p[i]) >= 0x80 && unit < 0x800);
    } else if (!boSurrogate(unit)) {
      do {
        pOut = utf8ThreeBytesWrite(unit, pOut);
        ++i;
      } while (i < size && (unit = p[i]) >= 0x800 && !boSurrogate(unit));
    } else if (boHighSurrogate(unit) && i + 1 < size && boLowSurrogate(p[i + 1])) {
      do {
        const std::uint32_t codePoint = 0x10000 + ((unit - 0xD800) << 10) + (p[i + 1] - 0xDC00u);
        pOut = utf8FourBytesWrite(codePoint, pOut);
        i += 2;
      } while (i + 1 < size && boHighSurrogate(unit = p[i]) && boLowSurrogate(p[i + 1]));
    } else {
      return i;
    }
  }
  return size;
}

// Raises the UtfError that says why the surrogate at `i` is unpaired.
[[noreturn]] void vIllFormedThrow(std::u16string_view sUtf16, std::size_t i) {
  if (boLowSurrogate(sUtf16[i])) {
    throw UtfError("UTF-16 unpaired low surrogate", i);
  }
  if (i + 1 == sUtf16.size()) {
    throw UtfError("UTF-16 high surrogate at end", i);
  }
  throw UtfError("UTF-16 unpaired high surrogate", i);
}

}  // namespace

template <>
void vUtfConvertImpl<char, char16_t>(std::string& sUtfOut, std::u16string_view sUtfIn) {
  vConvert(
      sUtfOut, sUtfIn, utf8Length,
      [](std::u16string_view sRest, char*& pOut, const char*) { return utf8Write(sRest, pOut); },
      vIllFormedThrow);
}

}  // namespace kal::str::details
