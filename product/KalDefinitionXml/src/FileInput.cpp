#include "FileInput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kal/definition/xml/FileRead.h"

namespace kal::definition::xml {

std::ptrdiff_t blockRead(int descriptor, std::span<char> room) {
  for (;;) {
    const auto received = static_cast<std::ptrdiff_t>(::read(descriptor, room.data(), room.size()));
    if (received >= 0 || errno != EINTR) {
      return received;
    }
  }
}

}  // namespace kal::definition::xml

namespace kal::definition::xml::details {

namespace {

// A read takes at most this much, so that an input is refused after the block that
// shows its fault, and only about this much of it is held at once.
constexpr std::size_t kBlock = 1024 * 1024;

bool boReaderEnd(DocumentReader& reader, ReadResult& result) {
  const bool boRead = reader.boEnd();
  result = reader.resultGet();
  return boRead;
}

}  // namespace

bool boDescriptorRead(int descriptor, DocumentReader& reader, const std::string& sWhat,
                      std::string* pBytes, ReadResult& result) {
  for (;;) {
    const std::span<char> room = reader.roomGet(kBlock);
    const std::ptrdiff_t received = blockRead(descriptor, room);
    if (received < 0) {
      result = ReadResult();
      result.m_status = ReadStatus::kCannotOpen;
      result.m_sMessage = sWhat + ": " + std::strerror(errno);
      return false;
    }
    if (received == 0) {
      return boReaderEnd(reader, result);
    }
    if (pBytes != nullptr) {
      pBytes->append(room.data(), static_cast<std::size_t>(received));
    }
    if (!reader.boAdded(static_cast<std::size_t>(received))) {
      result = reader.resultGet();
      return false;
    }
  }
}

bool boBufferRead(std::streambuf& buffer, DocumentReader& reader, ReadResult& result) {
  using Traits = std::streambuf::traits_type;
  for (;;) {
    std::streamsize available = buffer.in_avail();
    if (available <= 0) {
      if (available < 0 || Traits::eq_int_type(buffer.sgetc(), Traits::eof())) {
        return boReaderEnd(reader, result);
      }
      // A buffer without a get area hands out one character at a time.
      available = std::max<std::streamsize>(buffer.in_avail(), 1);
    }
    const std::span<char> room = reader.roomGet(
        static_cast<std::size_t>(std::min(available, static_cast<std::streamsize>(kBlock))));
    const std::streamsize received =
        buffer.sgetn(room.data(), static_cast<std::streamsize>(room.size()));
    if (received <= 0) {
      return boReaderEnd(reader, result);
    }
    if (!reader.boAdded(static_cast<std::size_t>(received))) {
      result = reader.resultGet();
      return false;
    }
  }
}

}  // namespace kal::definition::xml::details
