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

// Room for the next read: for all that is still expected (up to a bound), so the text
// need not move as it grows, or for a block when nothing is known.
std::span<char> roomFor(DocumentReader& reader, std::size_t expected) {
  return reader.roomGet(expected != 0 ? std::min(expected, kReserveMax) : kBlock);
}

bool boReaderEnd(DocumentReader& reader, ReadResult& result) {
  const bool boRead = reader.boEnd();
  result = reader.resultGet();
  return boRead;
}

}  // namespace

bool boDescriptorRead(int descriptor, std::size_t expected, DocumentReader& reader,
                      const std::string& sWhat, ReadResult& result) {
  for (;;) {
    const std::span<char> room = roomFor(reader, expected);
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
  // What the buffer says it holds before it must refill (all of a string stream's, the
  // rest of a regular file's) is what room is made for at first.
  auto expected = static_cast<std::size_t>(std::max<std::streamsize>(buffer.in_avail(), 0));
  for (;;) {
    std::streamsize available = buffer.in_avail();
    if (available <= 0) {
      if (available < 0 || Traits::eq_int_type(buffer.sgetc(), Traits::eof())) {
        return boReaderEnd(reader, result);
      }
      // A buffer without a get area hands out one character at a time.
      available = std::max<std::streamsize>(buffer.in_avail(), 1);
    }
    const std::span<char> room = roomFor(reader, expected);
    const std::streamsize received =
        buffer.sgetn(room.data(), std::min({available, static_cast<std::streamsize>(room.size()),
                                            static_cast<std::streamsize>(kReadMax)}));
    if (received <= 0) {
      return boReaderEnd(reader, result);
    }
    expected -= std::min(expected, static_cast<std::size_t>(received));
    if (!reader.boAdded(static_cast<std::size_t>(received))) {
      result = reader.resultGet();
      return false;
    }
  }
}

}  // namespace kal::definition::xml::details
