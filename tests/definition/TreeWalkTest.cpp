#include <gtest/gtest.h>

#include <string>

#include "definition/Node.h"
#include "definition/TreeWalk.h"

namespace {

using kal::definition::Item;
using kal::definition::Node;
using kal::definition::TreeWalk;

// root ── a ── a1
//      │    └─ a2
//      ├─ b   (its item renamed to "renamed")
//      └─ c ── c1
class TreeWalkTest : public testing::Test {
 protected:
  TreeWalkTest() {
    m_root.item() = Item("root", "", "");
    Node& a = m_root.nodeAdd(Item("a", "", ""));
    a.nodeAdd(Item("a2", "", ""));
    a.nodeAdd(Item("a1", "", ""));
    m_root.nodeAdd(Item("c", "", "")).nodeAdd(Item("c1", "", ""));
    m_root.nodeAdd(Item("b", "", "")).item().vIdSet("renamed");
  }

  // The steps as text: "+key@depth<parent=id" on entering, "-key@depth<parent" on leaving,
  // with the parent's identifier ("-" as the key of the top, which has no parent).
  // `skipped` names the key whose children are passed over, `last` the identifier after
  // whose Enter the walk is left.
  std::string sSteps(const std::string& skipped = "", const std::string& last = "") const {
    std::string steps;
    for (TreeWalk walk(m_root); walk.boNext();) {
      const TreeWalk::Step& step = walk.step();
      const std::string sKey = step.m_pKey == nullptr ? "-" : *step.m_pKey;
      const bool boEnter = step.m_event == TreeWalk::Event::kEnter;
      steps += (boEnter ? "+" : "-") + sKey + "@" + std::to_string(step.m_depth);
      if (walk.pParentGet() != nullptr) {
        steps += "<" + walk.pParentGet()->item().sIdGet();
      }
      if (boEnter) {
        steps += "=" + step.m_pNode->item().sIdGet();
        if (sKey == skipped) {
          walk.vChildrenSkip();
        }
        if (step.m_pNode->item().sIdGet() == last) {
          break;
        }
      }
      steps += ' ';
    }
    return steps;
  }

  Node m_root;
};

TEST_F(TreeWalkTest, EntersAndLeavesEveryNodeInPreOrderWithKeyDepthAndParent) {
  EXPECT_EQ(sSteps(),
            "+-@0=root +a@1<root=a +a1@2<a=a1 -a1@2<a +a2@2<a=a2 -a2@2<a -a@1<root "
            "+b@1<root=renamed -b@1<root +c@1<root=c +c1@2<c=c1 -c1@2<c -c@1<root --@0 ");
}

TEST_F(TreeWalkTest, PassesOverTheChildrenOfANodeWhenAskedAndLeavesIt) {
  EXPECT_EQ(sSteps("a"),
            "+-@0=root +a@1<root=a -a@1<root +b@1<root=renamed -b@1<root +c@1<root=c "
            "+c1@2<c=c1 -c1@2<c -c@1<root --@0 ");
  EXPECT_EQ(sSteps("-"), "+-@0=root --@0 ");
}

TEST_F(TreeWalkTest, StopsWhereTheCallerStops) {
  EXPECT_EQ(sSteps("", "a2"), "+-@0=root +a@1<root=a +a1@2<a=a1 -a1@2<a +a2@2<a=a2");
}

TEST(TreeWalkLeafTest, ALoneNodeIsEnteredAndLeft) {
  const Node leaf;
  TreeWalk walk(leaf);
  ASSERT_TRUE(walk.boNext());
  EXPECT_EQ(walk.step().m_event, TreeWalk::Event::kEnter);
  EXPECT_EQ(walk.step().m_pNode, &leaf);
  EXPECT_EQ(walk.step().m_pKey, nullptr);
  EXPECT_EQ(walk.pParentGet(), nullptr);
  ASSERT_TRUE(walk.boNext());
  EXPECT_EQ(walk.step().m_event, TreeWalk::Event::kLeave);
  EXPECT_EQ(walk.step().m_pNode, &leaf);
  EXPECT_FALSE(walk.boNext());
  EXPECT_FALSE(walk.boNext());
}

}  // namespace
