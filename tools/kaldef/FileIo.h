// The few POSIX file operations the tool makes itself: whole writes, and a stream
// buffer that reads a descriptor. Each retries on EINTR.
#pragma once

#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace kal::tools {

// Leaves errno set on failure.
bool boAllWritten(int fd, std::string_view bytes);

// Delivers what `fd` delivers, each block as soon as one read returns it, up to its end;
// with `pKept`, also appends every byte delivered there. A failed read ends the input
// and is kept for errorGet.
class DescriptorStreamBuf : public std::streambuf {
 public:
  DescriptorStreamBuf(int fd, std::string* pKept);

  // The errno of the read that failed, or 0.
  int errorGet() const { return m_error; }

 protected:
  int_type underflow() override;

 private:
  static constexpr std::size_t kBlock = 64 * 1024;

  int m_fd;
  std::string* m_pKept;
  int m_error = 0;
  std::unique_ptr<char[]> m_pBlock;
};

}  // namespace kal::tools
