// Where the writer's bytes go: a stream buffer or a file. The writer hands over large
// pieces; a sink that takes fewer bytes than given has failed.
#pragma once

#include <cstddef>
#include <streambuf>

namespace kal::definition::xml::details {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // True when all `size` bytes were taken.
  virtual bool boWrite(const char* pBytes, std::size_t size) = 0;
};

// Puts the bytes into a stream buffer; exceptions of the buffer pass unchanged.
class StreamBufferSink : public OutputSink {
 public:
  explicit StreamBufferSink(std::streambuf& buffer) : m_buffer(buffer) {}
  bool boWrite(const char* pBytes, std::size_t size) override {
    return m_buffer.sputn(pBytes, static_cast<std::streamsize>(size)) ==
           static_cast<std::streamsize>(size);
  }

 private:
  std::streambuf& m_buffer;
};

}  // namespace kal::definition::xml::details
