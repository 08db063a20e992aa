// The pieces of JSON that the tool's readers of trees take, read one byte at a time from
// a descriptor in blocks, counting lines and characters for messages: blanks, single
// characters, strings (escapes and surrogate pairs decoded, refused unless valid UTF-8),
// small non-negative integers, and the text members of a node with their base64 form.
// A refusal is thrown as JsonRefusal with its place; the readers turn it into their error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kal::tools {

struct JsonRefusal {
  std::size_t m_line;    // from 1; 0 when the failure has no place (a read error)
  std::size_t m_column;  // from 1, in characters
  std::string m_sMessage;
};

class JsonLexer {
 public:
  explicit JsonLexer(int fd) : m_fd(fd) {}

  // The next byte, or nothing at the end of the input.
  std::optional<unsigned char> peek();
  unsigned char take();

  std::size_t lineAt() const { return m_line; }
  std::size_t columnAt() const { return m_column; }

  [[noreturn]] void vRefuse(const std::string& sMessage) const;
  [[noreturn]] void vRefuseAt(std::size_t line, std::size_t column,
                              const std::string& sMessage) const;

  // Skips spaces, tabs and line breaks; vBlankSkip only spaces and tabs (and a carriage
  // return), so that a line's end can be seen.
  void vSpaceSkip();
  void vBlankSkip();
  bool boTakeIf(char expected);
  void vExpect(char expected, const char* sWhat);
  std::string sStringRead();
  // A non-negative integer without leading zeros, at most `limit`.
  std::uint64_t integerRead(std::uint64_t limit);
  // The value of a text member named `sName`: a string, base64-decoded for a name that
  // ends in "-base64".
  std::string sTextValueRead(std::string_view sName);
  // The value of the member "format", refused unless it is the one version read.
  void vFormatRead(int format);

 private:
  bool boFill();
  unsigned hexDigitsRead();
  void vEscapeRead(std::string& out);

  int m_fd;
  std::array<char, 64 * 1024> m_block{};
  std::size_t m_at = 0;
  std::size_t m_length = 0;
  std::size_t m_line = 1;
  std::size_t m_column = 1;
};

}  // namespace kal::tools
