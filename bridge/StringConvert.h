// Conversions between host strings (UTF-16, may be null) and the model's UTF-8 texts.
//
// Every text that enters or leaves the native model passes through to_utf8String or
// to_hostString. Each builds one intermediate UTF-16 native string and releases it
// before returning; nothing is cached and no state is kept, so any thread may call them.
// Lengths travel with the text: U+0000 is carried like any other character.
#pragma once

#include <cstddef>
#include <string>

#include "System/String.h"

namespace kal::bridge {

// Exactly the code units of `sHost`. Throws System::ArgumentNullException for null.
std::u16string to_wideString(const System::Ref<System::String>& sHost);

// The UTF-8 form of `sHost`. Throws System::ArgumentNullException for null, and the
// converter's kal::str::UtfError for ill-formed UTF-16 (an unpaired surrogate).
std::string to_utf8String(const System::Ref<System::String>& sHost);

// A new host string holding exactly these code units; never null. Throws
// System::ArgumentOutOfRangeException when there are more than 2147483647.
System::Ref<System::String> to_hostString(const std::u16string& sWide);

// A new host string with the UTF-16 form of `sUtf8`; never null. Throws the converter's
// kal::str::UtfError for ill-formed UTF-8, and as the other overload.
System::Ref<System::String> to_hostString(const std::string& sUtf8);

namespace details {
// The length test of to_hostString: throws unless `units` fits a host string.
void vHostLengthCheck(std::size_t units);
}  // namespace details

}  // namespace kal::bridge
