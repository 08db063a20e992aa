// BlockStreamBuf: the block logic of a standard byte-stream buffer over a host stream
// (StreamBuf, over a System::IO::Stream). The buffer keeps the areas and decides when a block
// moves; its Host policy moves the blocks.
//
// Why the areas are laid out as they are: every transfer moves at most one block of 1024
// bytes through the host's one transfer array, so that no refill, overflow or flush
// allocates. A refill asks for a whole block, and the get area covers the block of the last
// refill from the start of the input area. The put area is only the first 1023 bytes of the
// output area: when it is full, overflow stores the character it was handed in the spare last
// byte and writes one whole block of 1024. Bytes pass unchanged; the buffer converts nothing.
//
// Pending bytes reach the host only through a flush (pubsync, std::ostream::flush), which
// writes what is pending (also nothing) and returns once the host has written it; they are
// dropped first, so a flush that fails does not write them again. Destruction writes nothing.
// A refill count outside 0 to 1024 breaks the host's contract: it is refused through
// Host::vReadCountRefuse with sReadCountMessage, the get area left as it was. Failures of the
// host pass through unchanged. One thread at a time.
//
// A Host provides:
//   using Source = ...;  what the buffer is made from; explicit Host(Source).
//   bool boBlockRead(char* pInput, int& count, const char*& pBlock);
//                        a refill: false, asking nothing, when the stream cannot be read;
//                        otherwise asks the host for up to kHostBlockSize bytes, sets `count`
//                        to the count it reported and `pBlock` to where the bytes lie: at
//                        pInput, or in the host's own array until the next transfer.
//   bool boWritable();   asked before each write of a full block: false refuses the block.
//   void vBlockWrite(const char* pBytes, int count);
//                        hands 0 to kHostBlockSize bytes to the host; returns once written.
//   [[noreturn]] static void vReadCountRefuse(const std::string& sMessage);
#pragma once

#include <cstddef>
#include <cstring>
#include <streambuf>
#include <string>
#include <utility>

namespace kal::bridge::stream {

// The size of every transfer: what a refill asks for and what a full put area writes.
inline constexpr int kHostBlockSize = 1024;

// The words for a refill whose count lies outside 0 to kHostBlockSize.
inline std::string sReadCountMessage(int count) {
  const std::string sBlock = std::to_string(kHostBlockSize);
  return "Stream.Read returned a count of " + std::to_string(count) + " when asked for " + sBlock +
         " bytes; a count from 0 to " + sBlock + " was expected.";
}

template <class Host>
class BlockStreamBuf : public std::basic_streambuf<char> {
 public:
  explicit BlockStreamBuf(typename Host::Source source) : m_host(std::move(source)) {
    vPutAreaReset();
  }
  BlockStreamBuf(const BlockStreamBuf&) = delete;
  BlockStreamBuf& operator=(const BlockStreamBuf&) = delete;
  ~BlockStreamBuf() override = default;

 protected:
  int_type overflow(int_type ch) override {
    if (!m_host.boWritable()) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      // With a full put area the put pointer is at the spare byte.
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    if (sync() != 0) {
      return traits_type::eof();
    }
    return traits_type::not_eof(ch);
  }

  int_type underflow() override {
    int count = 0;
    const char* pBlock = nullptr;
    if (!m_host.boBlockRead(m_input, count, pBlock)) {
      return traits_type::eof();
    }
    if (count < 0 || count > kHostBlockSize) {
      Host::vReadCountRefuse(sReadCountMessage(count));
    }
    if (count == 0) {
      setg(nullptr, nullptr, nullptr);
      return traits_type::eof();
    }
    if (pBlock != m_input) {
      std::memcpy(m_input, pBlock, static_cast<std::size_t>(count));
    }
    setg(m_input, m_input, m_input + count);
    return traits_type::to_int_type(m_input[0]);
  }

  int sync() override {
    const auto count = static_cast<int>(pptr() - pbase());
    vPutAreaReset();
    // The bytes stay in the output area until the next put.
    m_host.vBlockWrite(m_output, count);
    return 0;
  }

 private:
  void vPutAreaReset() { setp(m_output, m_output + kHostBlockSize - 1); }

  Host m_host;
  char m_input[kHostBlockSize];
  char m_output[kHostBlockSize];
};

}  // namespace kal::bridge::stream
