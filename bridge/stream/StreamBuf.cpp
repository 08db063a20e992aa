#include "bridge/stream/StreamBuf.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "System/Array.h"
#include "System/Exceptions.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "System/String.h"

namespace kal::bridge::stream {

namespace {

using System::Byte;
using System::IntPtr;
using System::Ref;
using System::Runtime::InteropServices::GCHandle;
using TransferArray = cli::array<Byte>;

// Frees a handle made during construction unless the construction completes; guards
// destroyed in reverse order free the later handle first.
class HandleGuard {
 public:
  explicit HandleGuard(GCHandle handle) noexcept : m_handle(handle) {}
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  ~HandleGuard() {
    if (m_handle.get_IsAllocated()) {
      m_handle.Free();
    }
  }

  GCHandle& handle() noexcept { return m_handle; }
  IntPtr valueRelease() noexcept { return GCHandle::ToIntPtr(std::exchange(m_handle, GCHandle())); }

 private:
  GCHandle m_handle;
};

// REQUIRES: `handle` is a live handle whose target, if any, is a T.
template <class T>
Ref<T> targetGet(IntPtr handle) {
  return Ref<T>(static_cast<T*>(GCHandle::FromIntPtr(handle).get_Target().get()));
}

[[noreturn]] void vReadCountThrow(int count, int requested) {
  const std::string sMessage = "Stream.Read returned a count of " + std::to_string(count) +
                               " when asked for " + std::to_string(requested) +
                               " bytes; a count from 0 to " + std::to_string(requested) +
                               " was expected.";
  throw System::InvalidOperationException(
      System::String::From(std::u16string(sMessage.begin(), sMessage.end())));
}

}  // namespace

StreamBuf::StreamBuf(Ref<System::IO::Stream> stream) {
  HandleGuard streamHandle(GCHandle::Alloc(std::move(stream)));
  HandleGuard transferHandle(GCHandle::Alloc(nullptr));
  transferHandle.handle().set_Target(System::gcnew<TransferArray>(kBlockSize));
  m_stream = streamHandle.valueRelease();
  m_transfer = transferHandle.valueRelease();
  setp(m_output, m_output + kBlockSize - 1);
}

StreamBuf::~StreamBuf() {
  GCHandle::FromIntPtr(m_transfer).Free();
  GCHandle::FromIntPtr(m_stream).Free();
}

StreamBuf::int_type StreamBuf::underflow() {
  const Ref<System::IO::Stream> stream = targetGet<System::IO::Stream>(m_stream);
  if (!stream->get_CanRead()) {
    return traits_type::eof();
  }
  const Ref<TransferArray> transfer = targetGet<TransferArray>(m_transfer);
  const int count = stream->Read(transfer, 0, kBlockSize);
  if (count < 0 || count > kBlockSize) {
    vReadCountThrow(count, kBlockSize);
  }
  if (count == 0) {
    setg(nullptr, nullptr, nullptr);
    return traits_type::eof();
  }
  std::memcpy(m_input, transfer->data(), static_cast<std::size_t>(count));
  setg(m_input, m_input, m_input + count);
  return traits_type::to_int_type(m_input[0]);
}

StreamBuf::int_type StreamBuf::overflow(int_type ch) {
  if (!targetGet<System::IO::Stream>(m_stream)->get_CanWrite()) {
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

int StreamBuf::sync() {
  const auto count = static_cast<int>(pptr() - pbase());
  const Ref<TransferArray> transfer = targetGet<TransferArray>(m_transfer);
  std::memcpy(transfer->data(), pbase(), static_cast<std::size_t>(count));
  setp(m_output, m_output + kBlockSize - 1);
  // GetResult, unlike Wait, passes the write's own failure on rather than an aggregate.
  targetGet<System::IO::Stream>(m_stream)->WriteAsync(transfer, 0, count)->GetAwaiter().GetResult();
  return 0;
}

}  // namespace kal::bridge::stream
