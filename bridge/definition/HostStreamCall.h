// The loads and saves through a host stream that run on this thread. The host stream's
// Read and Write run inside them, on the same thread; a handle that would change a tree
// meanwhile (a text of an item in a tree, nodeAdd, the disposal of a root, a load) is
// refused, since the reader or the writer may be holding pointers into the tree.
//
// The handles do not know which tree their record is in, so the refusal covers every
// tree; a count on the thread costs one test on each change, which no host that keeps
// its stream to its bytes notices.
#pragma once

namespace kal::bridge::definition::details {

class HostStreamCall {
 public:
  HostStreamCall() noexcept { ++t_running; }
  ~HostStreamCall() { --t_running; }
  HostStreamCall(const HostStreamCall&) = delete;
  HostStreamCall& operator=(const HostStreamCall&) = delete;

  // Throws System::InvalidOperationException while one runs on this thread.
  static void vChangeCheck() {
    if (t_running != 0) [[unlikely]] {
      vChangeRefuse();
    }
  }

 private:
  [[noreturn]] static void vChangeRefuse();

  static inline thread_local unsigned t_running = 0;
};

}  // namespace kal::bridge::definition::details
