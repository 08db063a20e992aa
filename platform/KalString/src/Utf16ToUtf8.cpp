// UTF-16 to UTF-8 in one validating pass over the source, into a result string sized once
// before it (see utf8LengthBound) and cut afterwards to the bytes written. When the pass
// meets an unpaired surrogate, the result is emptied before the error is raised.
#include "AsciiRun.h"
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

// At least the bytes that converting `sUtf16` writes. A short text, the common case, is
// counted exactly, so that its result can live in the string's inline buffer: 1 to 3 bytes
// a unit, 2 for each unit of a surrogate pair; every unit adds on its own, so the count also
// covers the part of ill-formed text that is converted. For a longer text counting would
// cost more than it saves, and the bound is 3 bytes a unit.
std::size_t utf8LengthBound(std::u16string_view sUtf16) {
  constexpr std::size_t kCountedMax = 256;
  if (sUtf16.size() > kCountedMax) {
    return 3 * sUtf16.size();
  }
  std::size_t bytes = 0;
  for (const char16_t unit : sUtf16) {
    bytes += 1 + (unit >= 0x80 ? 1 : 0) + (unit >= 0x800 && !boSurrogate(unit) ? 1 : 0);
  }
  return bytes;
}

// Converts `sUtf16` up to its first unpaired surrogate, writing from `pOut` on and moving
// it past what is written. Returns the index of that surrogate, or the size of `sUtf16`.
std::size_t utf8Write(std::u16string_view sUtf16, char*& pOut) {
  const char16_t* p = sUtf16.data();
  const std::size_t size = sUtf16.size();
  std::size_t i = 0;
  while (i < size) {
    const std::uint32_t unit = p[i];
    if (unit < 0x80) {
      const std::size_t run = asciiRunCopy(p + i, size - i, pOut);
      i += run;
      pOut += run;
    } else if (unit < 0x800) {
      pOut[0] = static_cast<char>(0xC0 | unit >> 6);
      pOut[1] = static_cast<char>(0x80 | (unit & 0x3F));
      pOut += 2;
      ++i;
    } else if (!boSurrogate(unit)) {
      // Stays with three-byte units while they last: text in one script (CJK, say) then
      // skips the dispatch above.
      std::uint32_t next = unit;
      do {
        pOut[0] = static_cast<char>(0xE0 | next >> 12);
        pOut[1] = static_cast<char>(0x80 | (next >> 6 & 0x3F));
        pOut[2] = static_cast<char>(0x80 | (next & 0x3F));
        pOut += 3;
        ++i;
      } while (i < size && (next = p[i]) >= 0x800 && !boSurrogate(next));
    } else if (boHighSurrogate(unit) && i + 1 < size && boLowSurrogate(p[i + 1])) {
      const std::uint32_t codePoint = 0x10000 + ((unit - 0xD800) << 10) + (p[i + 1] - 0xDC00u);
      pOut[0] = static_cast<char>(0xF0 | codePoint >> 18);
      pOut[1] = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
      pOut[2] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
      pOut[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
      pOut += 4;
      i += 2;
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
  sUtfOut.clear();
  sUtfOut.resize(utf8LengthBound(sUtfIn));
  char* pOut = sUtfOut.data();
  const std::size_t converted = utf8Write(sUtfIn, pOut);
  if (converted < sUtfIn.size()) {
    sUtfOut.clear();
    vIllFormedThrow(sUtfIn, converted);
  }
  sUtfOut.resize(static_cast<std::size_t>(pOut - sUtfOut.data()));
}

}  // namespace kal::str::details
