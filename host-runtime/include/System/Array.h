// Host arrays (`array<T>^`): a fixed number of elements, zero-initialised, with checked
// indexing. The stand-in never moves an array, so its elements may be copied in place.
#pragma once

#include <cstddef>
#include <memory>

#include "System/Exceptions.h"
#include "System/Object.h"

namespace cli {

template <class T>
class array final : public System::Object {
 public:
  // A negative length throws OverflowException, as the host runtime does.
  explicit array(int length)
      : m_length(lengthChecked(length)),
        m_elements(std::make_unique<T[]>(static_cast<std::size_t>(m_length))) {}

  int get_Length() const noexcept { return m_length; }
  T& operator[](int index) {
    vIndexCheck(index);
    return m_elements[static_cast<std::size_t>(index)];
  }
  const T& operator[](int index) const {
    vIndexCheck(index);
    return m_elements[static_cast<std::size_t>(index)];
  }
  T* data() noexcept { return m_elements.get(); }
  const T* data() const noexcept { return m_elements.get(); }

 private:
  static int lengthChecked(int length) {
    if (length < 0) {
      throw System::OverflowException();
    }
    return length;
  }
  void vIndexCheck(int index) const {
    if (index < 0 || index >= m_length) {
      throw System::IndexOutOfRangeException();
    }
  }

  int m_length;
  std::unique_ptr<T[]> m_elements;
};

}  // namespace cli
