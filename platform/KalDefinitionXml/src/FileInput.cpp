#include "FileInput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kal::definition::xml::details {

namespace {

constexpr std::size_t kBlock = 64 * 1024;
// A read takes at most this much, so that an input is refused after the block that
// shows its fault, however large the file.
constexpr std::size_t kReadMax = 1024 * 1024;
// Room is made for at most this much of a file's expected size at once.
constexpr std::size_t kReserveMax = 256 * 1024 * 1024;

bool boReaderEnd(DocumentReader& reader, ReadResult& result) {
  const bool boRead = reader.boEnd();
  result = reader.resultGet();
  return boRead;
}

}  // namespace

bool boDescriptorRead(int descriptor, std::size_t expected, DocumentReader& reader,
                      const std::string& sWhat, ReadResult& result) {
  for (;;) {
    const std::span<char> room =
        reader.roomGet(expected != 0 ? std::min(expected, kReserveMax) : kBlock);
    const ssize_t received = ::read(descriptor, room.data(), std::min(room.size(), kReadMax));
    if (received < 0) {
      if (errno == EINTR) {
        continue;
      }
      result = ReadResult();
      result.m_status = ReadStatus::kCannotOpen;
      result.m_sMessage = sWhat + ": " + std::strerror(errno);
      return false;
    }
    if (received == 0) {
      return boReaderEnd(reader, result);
    }
    if (!reader.boAdded(static_cast<std::size_t>(received))) {
      result = reader.resultGet();
      return false;
    }
    expected -= std::min(expected, static_cast<std::size_t>(received));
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
    const std::span<char> room =
        reader.roomGet(static_cast<std::size_t>(std::min<std::streamsize>(available, kBlock)));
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
