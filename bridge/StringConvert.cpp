/*
 * Carries text between host strings and native UTF-8 by way of UTF-16. to_utf8String copies the
 * host units out before encoding them, and the UTF-8 overload of to_hostString decodes first and
 * then calls the UTF-16 one, so the null test and the length test each stand in one place.
 */
#include "bridge/StringConvert.h"

#include <string_view>

#include "HostFailure.h"
#include "System/Exceptions.h"
#include "binding/HostTextRules.h"
#include "str/Utf.h"

namespace kal::bridge {

std::u16string to_wideString(const System::Ref<System::String>& sHost) {
  if (sHost == nullptr) {
    vHostThrow<System::ArgumentNullException>(kNullTextMessage);
  }
  // The stand-in never moves a string, so reading its units in place needs no pinning.
  return std::u16string(sHost->data(), static_cast<std::size_t>(sHost->get_Length()));
}

std::string to_utf8String(const System::Ref<System::String>& sHost) {
  const std::u16string sWide = to_wideString(sHost);
  return kal::str::to_utf8(std::u16string_view(sWide.data(), sWide.size()));
}

void details::vHostLengthCheck(std::size_t units) {
  if (!boHostTextFits(units)) {
    vHostThrow<System::ArgumentOutOfRangeException>(kTextTooLongMessage);
  }
}

System::Ref<System::String> to_hostString(const std::u16string& sWide) {
  details::vHostLengthCheck(sWide.size());
  // The cast to int cannot overflow, because the check above has refused more than 2147483647
  // units.
  return System::gcnew<System::String>(sWide.data(), 0, static_cast<int>(sWide.size()));
}

System::Ref<System::String> to_hostString(const std::string& sUtf8) {
  return to_hostString(kal::str::to_utfWide(std::string_view(sUtf8.data(), sUtf8.size())));
}

}  // namespace kal::bridge
