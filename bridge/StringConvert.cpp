#include "bridge/StringConvert.h"

#include <limits>
#include <string_view>

#include "System/Exceptions.h"
#include "str/Utf.h"

namespace kal::bridge {

std::u16string to_wideString(const System::Ref<System::String>& sHost) {
  if (sHost == nullptr) {
    throw System::ArgumentNullException(
        System::String::From(u"NULLPTR is not supported for this conversion."));
  }
  // The stand-in never moves a string, so reading its units in place needs no pinning.
  return std::u16string(sHost->data(), static_cast<std::size_t>(sHost->get_Length()));
}

std::string to_utf8String(const System::Ref<System::String>& sHost) {
  const std::u16string sWide = to_wideString(sHost);
  return kal::str::to_utf8(std::u16string_view(sWide.data(), sWide.size()));
}

void details::vHostLengthCheck(std::size_t units) {
  if (units > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw System::ArgumentOutOfRangeException(
        System::String::From(u"Size of string exceeds INT_MAX."));
  }
}

System::Ref<System::String> to_hostString(const std::u16string& sWide) {
  details::vHostLengthCheck(sWide.size());
  return System::gcnew<System::String>(sWide.data(), 0, static_cast<int>(sWide.size()));
}

System::Ref<System::String> to_hostString(const std::string& sUtf8) {
  return to_hostString(kal::str::to_utfWide(std::string_view(sUtf8.data(), sUtf8.size())));
}

}  // namespace kal::bridge
