// FuzzInput: a fuzz target's input, taken from the front a byte or a choice at a time. An
// exhausted input gives zeros, so that every sequence of calls it drives comes to an end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  bool boEmpty() const { return m_position == m_size; }
  std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
  // REQUIRES: count > 0.
  std::size_t index(std::size_t count) { return byte() % count; }

  // A host text of fewer than `lengthBound` code units, each one of `units`: few units, so that
  // texts collide often.
  template <std::size_t N>
  std::u16string text(const char16_t (&units)[N], std::size_t lengthBound) {
    std::u16string sText;
    for (std::size_t length = index(lengthBound); length > 0; --length) {
      sText += units[index(N)];
    }
    return sText;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
};
