// Tracked: a host object that counts the collections of its kind in a counter the test
// owns, so a test can tell exactly when the stand-in collected an object.
#pragma once

#include <atomic>

#include "System/Object.h"

namespace kal::test {

class Tracked : public System::Object {
 public:
  explicit Tracked(std::atomic<int>& collections, int value = 0)
      : m_collections(collections), m_value(value) {}
  ~Tracked() override { m_collections.fetch_add(1); }

  int get_Value() const { return m_value; }
  void set_Value(int value) { m_value = value; }

 private:
  std::atomic<int>& m_collections;
  int m_value;
};

}  // namespace kal::test
