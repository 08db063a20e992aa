// Three host texts for an item (identifier, name, description) with one of them null, once
// for each place: the cases of every member that takes three texts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "System/String.h"

namespace kal::test {

struct TextTriple {
  std::string sCase;
  System::Ref<System::String> sId;
  System::Ref<System::String> sName;
  System::Ref<System::String> sDescription;
};
inline void PrintTo(const TextTriple& triple, std::ostream* os) {
  *os << triple.sCase;
}

inline std::vector<TextTriple> oneNullTextTriples() {
  using System::String;
  return {
      {"IdNull", nullptr, String::From(u"name"), String::From(u"description")},
      {"NameNull", String::From(u"id"), nullptr, String::From(u"description")},
      {"DescriptionNull", String::From(u"id"), String::From(u"name"), nullptr},
  };
}

}  // namespace kal::test
