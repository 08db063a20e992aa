#include "bridge/stream/StreamBuf.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "../HostFailure.h"
#include "System/Array.h"
#include "System/Exceptions.h"
#include "System/Runtime/InteropServices/GCHandle.h"

namespace kal::bridge::stream {

template class BlockStreamBuf<HostStreamTransfer>;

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

}  // namespace

HostStreamTransfer::HostStreamTransfer(Source stream) {
  HandleGuard streamHandle(GCHandle::Alloc(std::move(stream)));
  HandleGuard transferHandle(GCHandle::Alloc(nullptr));
  transferHandle.handle().set_Target(System::gcnew<TransferArray>(kHostBlockSize));
  m_stream = streamHandle.valueRelease();
  m_transfer = transferHandle.valueRelease();
}

HostStreamTransfer::~HostStreamTransfer() {
  GCHandle::FromIntPtr(m_transfer).Free();
  GCHandle::FromIntPtr(m_stream).Free();
}

// The block stays in the transfer array, which the handle keeps and the host never moves.
bool HostStreamTransfer::boBlockRead(char*, int& count, const char*& pBlock) {
  const Ref<System::IO::Stream> stream = targetGet<System::IO::Stream>(m_stream);
  if (!stream->get_CanRead()) {
    return false;
  }
  const Ref<TransferArray> transfer = targetGet<TransferArray>(m_transfer);
  count = stream->Read(transfer, 0, kHostBlockSize);
  pBlock = reinterpret_cast<const char*>(transfer->data());
  return true;
}

bool HostStreamTransfer::boWritable() {
  return targetGet<System::IO::Stream>(m_stream)->get_CanWrite();
}

void HostStreamTransfer::vBlockWrite(const char* pBytes, int count) {
  const Ref<TransferArray> transfer = targetGet<TransferArray>(m_transfer);
  std::memcpy(transfer->data(), pBytes, static_cast<std::size_t>(count));
  // GetResult, unlike Wait, passes the write's own failure on rather than an aggregate.
  targetGet<System::IO::Stream>(m_stream)->WriteAsync(transfer, 0, count)->GetAwaiter().GetResult();
}

void HostStreamTransfer::vReadCountRefuse(const std::string& sMessage) {
  vHostThrow<System::InvalidOperationException>(sMessage);
}

}  // namespace kal::bridge::stream
