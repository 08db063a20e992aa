// System::Collections::Generic::Dictionary: keys mapped to values, with the host runtime's
// default equality (ordinal and case-sensitive for strings, identity for other objects).
//
// Enumeration follows insertion order (entries are never removed). As in the host, an
// enumeration that moves on after Add or the indexer's write throws
// InvalidOperationException. Add and the indexer's write keep the dictionary unchanged
// when they throw. Not thread-safe, as in the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "System/Exceptions.h"
#include "System/String.h"

namespace System::Collections::Generic {

template <class TKey, class TValue>
class KeyValuePair {
 public:
  KeyValuePair(TKey key, TValue value) : m_key(std::move(key)), m_value(std::move(value)) {}
  const TKey& get_Key() const { return m_key; }
  const TValue& get_Value() const { return m_value; }

 private:
  template <class, class>
  friend class Dictionary;
  TKey m_key;
  TValue m_value;
};

// The default equality of the host runtime for a key type.
template <class TKey>
struct EqualityComparer {
  static bool boIsNull(const TKey&) { return false; }
  std::size_t operator()(const TKey& key) const { return std::hash<TKey>{}(key); }
  bool operator()(const TKey& a, const TKey& b) const { return a == b; }
};

template <class T>
struct EqualityComparer<Ref<T>> {
  static bool boIsNull(const Ref<T>& key) { return key == nullptr; }
  std::size_t operator()(const Ref<T>& key) const {
    if constexpr (std::is_same_v<T, String>) {
      return std::hash<std::u16string_view>{}(key->view());
    } else {
      return std::hash<const void*>{}(key.get());
    }
  }
  bool operator()(const Ref<T>& a, const Ref<T>& b) const {
    if constexpr (std::is_same_v<T, String>) {
      return a->Equals(*b);
    } else {
      return a == b;
    }
  }
};

template <class TKey, class TValue>
class Dictionary : public Object {
 public:
  using Entry = KeyValuePair<TKey, TValue>;

  // Walks the entries in insertion order; moving on after the dictionary changed throws.
  class Enumerator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    Enumerator() = default;

    // Stays valid across changes: entries are reached by index and never removed.
    reference operator*() const { return m_pDictionary->m_entries[m_index]; }
    pointer operator->() const { return &**this; }
    Enumerator& operator++() {
      if (m_version != m_pDictionary->m_version) {
        throw InvalidOperationException(
            String::From(u"Collection was modified; enumeration operation may not execute."));
      }
      ++m_index;
      return *this;
    }
    Enumerator operator++(int) {
      Enumerator previous = *this;
      ++*this;
      return previous;
    }
    friend bool operator==(const Enumerator& a, const Enumerator& b) noexcept {
      return a.m_pDictionary == b.m_pDictionary && a.m_index == b.m_index;
    }

   private:
    friend class Dictionary;
    Enumerator(const Dictionary* pDictionary, std::size_t index) noexcept
        : m_pDictionary(pDictionary), m_index(index), m_version(pDictionary->m_version) {}

    const Dictionary* m_pDictionary = nullptr;
    std::size_t m_index = 0;
    std::uint64_t m_version = 0;
  };

  Dictionary() = default;

  // Throws ArgumentNullException ("key") for a null key and ArgumentException for a key
  // already present.
  void Add(const TKey& key, const TValue& value) {
    vKeyCheck(key);
    if (m_index.find(key) != m_index.end()) {
      throw ArgumentException(String::From(u"An item with the same key has already been added."));
    }
    vInsert(key, value);
    ++m_version;
  }

  int get_Count() const noexcept { return static_cast<int>(m_entries.size()); }

  bool ContainsKey(const TKey& key) const {
    vKeyCheck(key);
    return m_index.find(key) != m_index.end();
  }

  bool TryGetValue(const TKey& key, TValue& value) const {
    vKeyCheck(key);
    auto found = m_index.find(key);
    if (found == m_index.end()) {
      value = TValue();
      return false;
    }
    value = m_entries[found->second].m_value;
    return true;
  }

  // The indexer: reading a missing key throws KeyNotFoundException; writing adds or
  // replaces.
  TValue get_Item(const TKey& key) const {
    vKeyCheck(key);
    auto found = m_index.find(key);
    if (found == m_index.end()) {
      throw KeyNotFoundException();
    }
    return m_entries[found->second].m_value;
  }
  void set_Item(const TKey& key, const TValue& value) {
    vKeyCheck(key);
    auto found = m_index.find(key);
    if (found != m_index.end()) {
      m_entries[found->second].m_value = value;
    } else {
      vInsert(key, value);
    }
    ++m_version;  // a replaced value counts as a change, as in the host
  }

  Enumerator begin() const noexcept { return Enumerator(this, 0); }
  Enumerator end() const noexcept { return Enumerator(this, m_entries.size()); }

 private:
  using Comparer = EqualityComparer<TKey>;

  static void vKeyCheck(const TKey& key) {
    if (Comparer::boIsNull(key)) {
      throw ArgumentNullException(String::From(u"key"));
    }
  }

  void vInsert(const TKey& key, const TValue& value) {
    m_entries.emplace_back(key, value);
    try {
      m_index.emplace(key, m_entries.size() - 1);
    } catch (...) {
      m_entries.pop_back();
      throw;
    }
  }

  std::vector<Entry> m_entries;
  std::unordered_map<TKey, std::size_t, Comparer, Comparer> m_index;
  std::uint64_t m_version = 0;  // counts the changes, for the enumerators
};

}  // namespace System::Collections::Generic
