/*
 * Wraps POSIX read and write so that interrupted calls are retried and short writes are completed.
 */
#include "kaldef/FileIo.h"

#include <unistd.h>

#include <cerrno>

namespace kal::tools {

bool boAllWritten(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A result of 0 counts as failure too; otherwise the loop could spin without progress.
    if (written <= 0) {
      return false;
    }
    // If 4 of 10 bytes were taken, the next turn writes the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

DescriptorStreamBuf::DescriptorStreamBuf(int fd, std::string* pKept)
    : m_fd(fd), m_pKept(pKept), m_pBlock(new char[kBlock]) {}

DescriptorStreamBuf::int_type DescriptorStreamBuf::underflow() {
  // A read error is final: later calls report the end without reading again. At a plain end of
  // input m_error stays 0.
  if (m_error != 0) {
    return traits_type::eof();
  }
  ssize_t received = 0;
  do {
    received = ::read(m_fd, m_pBlock.get(), kBlock);
  } while (received < 0 && errno == EINTR);
  if (received < 0) {
    m_error = errno;
  }
  if (received <= 0) {
    return traits_type::eof();
  }
  const auto length = static_cast<std::size_t>(received);
  if (m_pKept != nullptr) {
    m_pKept->append(m_pBlock.get(), length);
  }
  setg(m_pBlock.get(), m_pBlock.get(), m_pBlock.get() + length);
  return traits_type::to_int_type(m_pBlock[0]);
}

}  // namespace kal::tools
