// Raised by the converter for ill-formed source text: says what is wrong and where.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace kal::str {

class UtfError : public std::invalid_argument {
 public:
  // The message reads "<sProblem> at index <index>".
  UtfError(std::string_view sProblem, std::size_t index);
  ~UtfError() override;

  // Where the ill-formed sequence starts in the source: a code unit index in UTF-16, a
  // byte offset in UTF-8.
  std::size_t indexGet() const noexcept { return m_index; }

 private:
  std::size_t m_index;
};

}  // namespace kal::str
