// A handle class derived from Item or Node, as host code may derive one: it shows the
// protected fields, counts the calls of the overridable Dispose(bool), and reports its own
// collection (the run of its C++ destructor).
#pragma once

#include <type_traits>

#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"

namespace kal::test {

template <class THandle>
class HandleProbe : public THandle {
 public:
  using THandle::THandle;
  // Dispose() stays visible beside the override of Dispose(bool) below.
  using THandle::Dispose;
  ~HandleProbe() override {
    if (m_pboCollected != nullptr) {
      *m_pboCollected = true;
    }
  }

  auto* pRecordGet() const {
    if constexpr (std::is_same_v<THandle, kal::bridge::definition::Item>) {
      return this->m_pItem;
    } else {
      return this->m_pNode;
    }
  }
  bool boDeleteGet() const { return this->m_boDelete; }

  int disposingCallsGet() const { return m_disposingCalls; }
  // What the host runtime's finalization would call; the library itself never does.
  void vFinalizingDispose() { this->Dispose(false); }
  void vCollectionReport(bool* pboCollected) { m_pboCollected = pboCollected; }

 protected:
  void Dispose(bool disposing) override {
    if (disposing) {
      ++m_disposingCalls;
    }
    THandle::Dispose(disposing);
  }

 private:
  int m_disposingCalls = 0;
  bool* m_pboCollected = nullptr;
};

}  // namespace kal::test
