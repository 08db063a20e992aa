// The function object children() fills its dictionary with: one strong GCHandle per
// object, whatever made it, and one entry per call.
#include "ChildrenAdd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "System/Runtime/InteropServices/GCHandle.h"
#include "kal/str/UtfError.h"
#include "support/HostExpect.h"

namespace {

using namespace System::literals;
using kal::bridge::definition::ChildrenAdd;
using kal::bridge::definition::Node;
using System::Ref;
using System::ReferenceCountGet;
using System::Runtime::InteropServices::GCHandle;

using Entry = std::pair<const std::string&, const kal::definition::Node&>;

class ChildrenAddTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(GCHandle::LiveCount(), m_handlesBefore); }

  // The live GCHandles and the host references to the dictionary beyond the test's own.
  std::pair<std::size_t, std::size_t> heldGet() const {
    return {GCHandle::LiveCount() - m_handlesBefore, ReferenceCountGet(*m_dictionary) - 1};
  }

  const std::size_t m_handlesBefore = GCHandle::LiveCount();
  Ref<Node::Children> m_dictionary = System::gcnew<Node::Children>();
  kal::definition::Node m_child;
};

// Each handle is a strong reference on the dictionary, freed with its own object.
TEST_F(ChildrenAddTest, ConstructionCopyAndMoveEachHoldTheirOwnHandle) {
  using Held = std::pair<std::size_t, std::size_t>;
  {
    ChildrenAdd made(m_dictionary);
    EXPECT_EQ(heldGet(), Held(1, 1));
    {
      ChildrenAdd copied(made);
      EXPECT_EQ(heldGet(), Held(2, 2));
      ChildrenAdd moved(std::move(copied));
      EXPECT_EQ(heldGet(), Held(3, 3));

      // Moving copies the handle, so the moved-from object still holds and fills.
      const std::string sKeys[] = {"made", "copied", "moved"};
      made(Entry(sKeys[0], m_child));
      copied(Entry(sKeys[1], m_child));
      moved(Entry(sKeys[2], m_child));
    }
    EXPECT_EQ(heldGet(), Held(1, 1));
  }
  EXPECT_EQ(heldGet(), Held(0, 0));
  EXPECT_EQ(m_dictionary->get_Count(), 3);
}

TEST_F(ChildrenAddTest, CallAddsTheConvertedKeyWithABorrowingHandleOnTheChild) {
  const ChildrenAdd childAdd(m_dictionary);
  const std::string sKey = "cl\xC3\xA9 \xF0\x9F\x98\x80";
  childAdd(Entry(sKey, m_child));
  ASSERT_EQ(m_dictionary->get_Count(), 1);
  Ref<Node> handle = m_dictionary->get_Item(u"clé 😀"_hs);
  EXPECT_EQ(&handle->node(), &m_child);
  handle->Dispose();
  EXPECT_EQ(&handle->node(), &m_child) << "a borrowing handle keeps its record";
}

// Only two keys that convert to equal host strings could meet this; the dictionary's own
// error reaches the caller.
TEST_F(ChildrenAddTest, KeyAlreadyPresentRaisesTheDictionarysError) {
  const ChildrenAdd childAdd(m_dictionary);
  const std::string sKey = "key";
  childAdd(Entry(sKey, m_child));
  EXPECT_THROW_MSG(childAdd(Entry(sKey, m_child)), System::ArgumentException,
                   "An item with the same key has already been added.");
  EXPECT_EQ(m_dictionary->get_Count(), 1);
}

TEST_F(ChildrenAddTest, KeyThatFailsToConvertAddsNothing) {
  const ChildrenAdd childAdd(m_dictionary);
  const std::string sKey = "ok\xC3";
  EXPECT_THROW_THAT(childAdd(Entry(sKey, m_child)), kal::str::UtfError,
                    EXPECT_EQ(e.indexGet(), 2u));
  EXPECT_EQ(m_dictionary->get_Count(), 0);
}

}  // namespace
