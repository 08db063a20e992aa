// The converter for wide strings where wchar_t holds UTF-16 code units (Windows). wchar_t
// and char16_t are distinct types, so the units are copied across rather than one read
// through the other's type; the conversion itself is the char16_t one.
#include <algorithm>

#include "kal/str/UtfConvert.h"

namespace kal::str::details {

template <>
void vUtfConvertImpl<char, wchar_t>(std::string& sUtfOut, std::wstring_view sUtfIn) {
  std::u16string sUnits(sUtfIn.size(), u'\0');
  std::copy(sUtfIn.begin(), sUtfIn.end(), sUnits.begin());
  vUtfConvertImpl<char, char16_t>(sUtfOut, sUnits);
}

template <>
void vUtfConvertImpl<wchar_t, char>(std::wstring& sUtfOut, std::string_view sUtfIn) {
  std::u16string sUnits;
  vUtfConvertImpl<char16_t, char>(sUnits, sUtfIn);
  sUtfOut.assign(sUnits.begin(), sUnits.end());
}

}  // namespace kal::str::details
