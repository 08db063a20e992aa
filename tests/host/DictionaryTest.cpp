/*
 * Exercises a string-to-int dictionary: lookup by key value, enumeration order, the exceptions for
 * missing, duplicate and null keys, and its state after a failed allocation. The fixture gives
 * each test its own empty map, and entries() flattens a map into a vector so that one comparison
 * covers keys, values and order. The null-key cases run as a parameterized suite that builds a
 * separate map for each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "System/Collections/Generic/Dictionary.h"
#include "System/Exceptions.h"
#include "support/AllocationControl.h"
#include "support/HostExpect.h"

namespace {

using namespace std::string_view_literals;
using System::gcnew;
using System::Ref;
using System::String;
using Map = System::Collections::Generic::Dictionary<Ref<String>, int>;

class DictionaryTest : public ::testing::Test {
 protected:
  // The entries in enumeration order, keys as UTF-8.
  static std::vector<std::pair<std::string, int>> entries(const Map& map) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& entry : map) {
      out.emplace_back(kal::test::utf8(entry.get_Key()), entry.get_Value());
    }
    return out;
  }

  Ref<Map> m_map = gcnew<Map>();
};

TEST_F(DictionaryTest, LooksUpWhatWasAdded) {
  m_map->Add(String::From(u"one"), 1);
  m_map->Add(String::From(u"two"), 2);
  EXPECT_EQ(m_map->get_Count(), 2);

  // Keys match by value: every lookup below uses a new string instance.
  int value = -1;
  // The value starts at -1 and then holds 2, so neither the 2 of the hit nor the 0 of the miss can
  // be a leftover.
  EXPECT_TRUE(m_map->TryGetValue(String::From(u"two"), value));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(m_map->TryGetValue(String::From(u"three"), value));
  EXPECT_EQ(value, 0) << "a miss sets the default value, as in the host";
  EXPECT_TRUE(m_map->ContainsKey(String::From(u"one")));
  EXPECT_FALSE(m_map->ContainsKey(String::From(u"three")));
  EXPECT_EQ(m_map->get_Item(String::From(u"one")), 1);
}

TEST_F(DictionaryTest, IndexerReadOfAMissingKeyThrowsKeyNotFound) {
  m_map->Add(String::From(u"one"), 1);
  // The key differs from the stored one in case alone, so a lookup that folded case would return 1
  // here instead of throwing.
  EXPECT_THROW_MSG(m_map->get_Item(String::From(u"One")),
                   System::Collections::Generic::KeyNotFoundException,
                   "The given key was not present in the dictionary.");
}

TEST_F(DictionaryTest, IndexerWriteAddsOrReplaces) {
  m_map->set_Item(String::From(u"a"), 1);
  m_map->set_Item(String::From(u"b"), 2);
  m_map->set_Item(String::From(u"a"), 3);
  // Replacing the value of "a" keeps its place: it stays ahead of "b" although it was written
  // last.
  EXPECT_EQ(entries(*m_map), (std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 2}}));
}

TEST_F(DictionaryTest, AddOfAKeyAlreadyPresentThrowsAndChangesNothing) {
  m_map->Add(String::From(u"key"), 1);
  try {
    m_map->Add(String::From(u"key"), 2);
    FAIL() << "no exception";
  } catch (const System::ArgumentException& error) {
    // The handler would also accept a derived type such as ArgumentNullException, so the exact
    // type is compared.
    EXPECT_EQ(typeid(error), typeid(System::ArgumentException));
    EXPECT_EQ(kal::test::utf8(error.get_Message()),
              "An item with the same key has already been added.");
    EXPECT_TRUE(error.get_ParamName() == nullptr);
  }
  // The value is still 1: unlike set_Item, a rejected Add must not overwrite.
  EXPECT_EQ(entries(*m_map), (std::vector<std::pair<std::string, int>>{{"key", 1}}));
}

TEST_F(DictionaryTest, KeysAreOrdinalAndCaseSensitive) {
  // The sv suffix keeps the trailing NUL, giving that key a length of 4. Without it the literal
  // would end at the NUL and repeat "key", and Add would throw. The last two keys display alike
  // but differ in code units: U+00E9 is one unit, while e followed by U+0301 is two.
  const std::u16string_view keys[] = {u"key",     u"Key",      u"KEY",
                                      u"key\0"sv, u"k\u00E9y", u"ke\u0301y"};
  for (std::u16string_view key : keys) {
    // The stored value is the key's length in UTF-16 units: 3 for "key" and for the composed form,
    // 4 for the NUL key and the decomposed form.
    m_map->Add(String::From(key), static_cast<int>(key.size()));
  }
  EXPECT_EQ(m_map->get_Count(), 6);
  for (std::u16string_view key : keys) {
    EXPECT_EQ(m_map->get_Item(String::From(key)), static_cast<int>(key.size()));
  }
}

struct NullKeyUse {
  const char* name;
  // std::function gives the lambdas, which have distinct types, one common type so that they fit
  // in a single array.
  std::function<void(Map&)> vUse;
};

// Test output names a case by its name.
void PrintTo(const NullKeyUse& c, std::ostream* pOut) {
  *pOut << c.name;
}

class DictionaryNullKeyTest : public ::testing::TestWithParam<NullKeyUse> {};

TEST_P(DictionaryNullKeyTest, ThrowsArgumentNullForKey) {
  const Ref<Map> map = gcnew<Map>();
  try {
    GetParam().vUse(*map);
    FAIL() << "no exception";
  } catch (const System::ArgumentNullException& error) {
    EXPECT_EQ(kal::test::utf8(error.get_Message()), "Value cannot be null.\r\nParameter name: key");
  }
  // Add and the indexer write must reject the null key before they store anything.
  EXPECT_EQ(map->get_Count(), 0);
}

const NullKeyUse kNullKeyUses[] = {
    {"Add", [](Map& map) { map.Add(nullptr, 1); }},
    {"ContainsKey", [](Map& map) { (void)map.ContainsKey(nullptr); }},
    {"TryGetValue",
     [](Map& map) {
       int value = 0;
       (void)map.TryGetValue(nullptr, value);
     }},
    {"IndexerRead", [](Map& map) { (void)map.get_Item(nullptr); }},
    {"IndexerWrite", [](Map& map) { map.set_Item(nullptr, 1); }},
};

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DictionaryNullKeyTest, ::testing::ValuesIn(kNullKeyUses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryTest, EnumeratesInInsertionOrder) {
  for (const char16_t* key : {u"m", u"b", u"z", u"a"}) {
    // The count is read before Add runs, so the values number the insertions 0 to 3, while the
    // keys are deliberately out of alphabetical order.
    m_map->Add(String::From(key), m_map->get_Count());
  }
  EXPECT_EQ(entries(*m_map),
            (std::vector<std::pair<std::string, int>>{{"m", 0}, {"b", 1}, {"z", 2}, {"a", 3}}));
}

TEST_F(DictionaryTest, EnumerationThroughATemporaryReferenceKeepsTheDictionary) {
  const auto made = [] {
    Ref<Map> map = gcnew<Map>();
    map->Add(String::From(u"only"), 1);
    return map;
  };
  int seen = 0;
  // The loop binds the returned reference itself to its hidden range variable, which keeps the map
  // alive until the loop ends. Iterating over *made() would not extend the life of the temporary
  // in the same way.
  for (const auto& entry : made()) {  // the temporary is the only reference
    seen += entry.get_Value();
  }
  EXPECT_EQ(seen, 1);
}

TEST_F(DictionaryTest, EnumerationThatMovesOnAfterAChangeThrows) {
  m_map->Add(String::From(u"a"), 1);
  m_map->Add(String::From(u"b"), 2);
  const auto changeWhileEnumerating = [this](const std::function<void()>& vChange) {
    // The change itself succeeds; the exception comes when the loop advances to the next entry.
    for (const auto& entry : *m_map) {
      (void)entry;
      vChange();
    }
  };
  EXPECT_THROW_MSG(changeWhileEnumerating([this] { m_map->Add(String::From(u"c"), 3); }),
                   System::InvalidOperationException,
                   "Collection was modified; enumeration operation may not execute.");
  // Replacing the value of an existing key counts as a modification too, although the number of
  // entries stays the same.
  EXPECT_THROW(changeWhileEnumerating([this] { m_map->set_Item(String::From(u"a"), 0); }),
               System::InvalidOperationException);
  // The entries are a, b and c: the Add made inside the loop remains in place after the
  // enumeration has thrown.
  EXPECT_EQ(m_map->get_Count(), 3);
}

TEST_F(DictionaryTest, AddLeavesTheDictionaryUnchangedWhenAnAllocationFails) {
  // Enough entries that the next Add grows the entry storage or the index.
  for (int i = 0; i < 16; ++i) {
    m_map->Add(String::From(std::u16string(1, static_cast<char16_t>(u'a' + i))), i);
  }
  const auto before = entries(*m_map);
  // Creating the key before the sweep keeps its own allocations out of those that are made to
  // fail.
  const Ref<String> key = String::From(u"new");

  const std::size_t allocations = kal::test::allocationFailuresSweep(
      [&] { m_map->Add(key, 99); },
      [&](std::size_t failedAt) {
        EXPECT_EQ(entries(*m_map), before) << "allocation " << failedAt << " failed";
        EXPECT_FALSE(m_map->ContainsKey(key));
      });

  // With no allocation in Add, the failure checks above would never run and the test would prove
  // nothing.
  EXPECT_GT(allocations, 0u);
  EXPECT_EQ(m_map->get_Count(), 17);
  EXPECT_EQ(m_map->get_Item(key), 99);
}

}  // namespace
