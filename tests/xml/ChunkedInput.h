// A stream buffer that delivers its content in blocks of a chosen size, as a host stream
// arrives through a transfer buffer, and counts what it delivered. With a filler it
// goes on after the content for ever, like a connection that stays open. Putback works
// within the current block only.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace kal::definition::test {

class ChunkedInput : public std::streambuf {
 public:
  ChunkedInput(std::string content, std::size_t blockSize, std::string filler = "")
      : m_content(std::move(content)), m_filler(std::move(filler)), m_block(blockSize, '\0') {}

  // Bytes handed out so far, less those given back.
  std::size_t consumedGet() const {
    return m_delivered - static_cast<std::size_t>(egptr() - gptr());
  }

 protected:
  int_type underflow() override {
    std::size_t length = 0;
    for (; length < m_block.size(); ++length, ++m_delivered) {
      if (m_delivered < m_content.size()) {
        m_block[length] = m_content[m_delivered];
      } else if (!m_filler.empty()) {
        m_block[length] = m_filler[(m_delivered - m_content.size()) % m_filler.size()];
      } else {
        break;
      }
    }
    if (length == 0) {
      return traits_type::eof();
    }
    setg(m_block.data(), m_block.data(), m_block.data() + length);
    return traits_type::to_int_type(m_block[0]);
  }

 private:
  std::string m_content;
  std::string m_filler;
  std::string m_block;
  std::size_t m_delivered = 0;
};

}  // namespace kal::definition::test
