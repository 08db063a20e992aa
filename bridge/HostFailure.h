// The bridge's own failures as host exceptions: the host binding words them in ASCII
// (binding/HostTextRules.h), the host runtime's exceptions
// take a host string through their one-text constructors.
#pragma once

#include <string>
#include <string_view>

#include "System/String.h"

namespace kal::bridge {

template <class Exception>
[[noreturn]] void vHostThrow(std::string_view sAscii) {
  throw Exception(System::String::From(std::u16string(sAscii.begin(), sAscii.end())));
}

}  // namespace kal::bridge
