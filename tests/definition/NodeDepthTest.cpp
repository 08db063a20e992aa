// Trees far deeper and wider than any stack: building, searching and destroying them must
// not recurse per level, and destruction must release everything even without memory to
// spare.
#include <pthread.h>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "definition/Node.h"
#include "definition/TreeWalk.h"
#include "support/AllocationControl.h"

namespace {

using kal::definition::Item;
using kal::definition::Node;
using kal::definition::TreeWalk;
using kal::test::AllocationControl;

// Far less than the default stack, so recursion per level fails at any depth that matters,
// whatever the stack limit of the environment.
constexpr std::size_t kStackBytes = 256 * 1024;

// Runs `work` to completion on a new thread with a stack of kStackBytes; rethrows what it
// throws.
void vOnSmallStack(const std::function<void()>& work) {
  struct Job {
    const std::function<void()>* pWork;
    std::exception_ptr error;
  } job{&work, nullptr};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* pJob) -> void* {
        auto& job = *static_cast<Job*>(pJob);
        try {
          (*job.pWork)();
        } catch (...) {
          job.error = std::current_exception();
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  if (job.error) {
    std::rethrow_exception(job.error);
  }
}

// A built tree and a node to search for, one that a breadth-first search meets last: the
// deepest, or the last in key order.
struct Tree {
  std::unique_ptr<Node> pRoot;
  const Node* pLast;
  std::string sLastId;
};

// Identifiers long enough that every key and identifier is a heap allocation of its own,
// for the leak checker to see.
std::string sId(const char* sPrefix, int number) {
  return std::string(sPrefix) + std::to_string(number) + std::string(24, '.');
}

// Short identifiers here: a million nodes build fast enough also in the sanitizer build.
Tree chain(int depth) {
  Tree tree{std::make_unique<Node>(), nullptr, ""};
  Node* pNode = tree.pRoot.get();
  Item item("", "name", "description");
  for (int level = 0; level < depth; ++level) {
    item.vIdSet(std::to_string(level));
    pNode = &pNode->nodeAdd(item);
  }
  return {std::move(tree.pRoot), pNode, pNode->item().sIdGet()};
}

Tree wide(int width) {
  Tree tree{std::make_unique<Node>(), nullptr, ""};
  for (int i = 0; i < width; ++i) {
    tree.pLast = &tree.pRoot->nodeAdd(Item(sId("w", i), "name", "description"));
  }
  // Keys compare as text: the last inserted is not the last in key order.
  tree.pLast = &std::prev(tree.pRoot->children().end())->second;
  tree.sLastId = tree.pLast->item().sIdGet();
  return tree;
}

// A spine whose every node also carries a leaf and a short chain, so destruction meets
// leaves, chains and branching at every depth.
Tree mixed(int depth) {
  Tree tree{std::make_unique<Node>(), nullptr, ""};
  Node* pSpine = tree.pRoot.get();
  for (int level = 0; level < depth; ++level) {
    pSpine->nodeAdd(Item(sId("a", level), "leaf", ""));
    Node* pBranch = &pSpine->nodeAdd(Item(sId("z", level), "branch", ""));
    for (int step = 0; step < 5; ++step) {
      pBranch = &pBranch->nodeAdd(Item(sId("b", level * 5 + step), "", ""));
    }
    pSpine = &pSpine->nodeAdd(Item(sId("m", level), "spine", ""));
  }
  tree.pLast = &pSpine->nodeAdd(Item("last", "", ""));
  tree.sLastId = "last";
  return tree;
}

// Each node attached under an earlier one picked at random: fan-outs and depths of every
// size side by side.
Tree randomlyAttached(int count) {
  Tree tree{std::make_unique<Node>(), nullptr, ""};
  std::vector<std::pair<Node*, int>> nodes{{tree.pRoot.get(), 0}};  // node, depth
  std::minstd_rand random(20240611);
  std::pair<Node*, int> deepest = nodes.front();
  for (int i = 0; i < count; ++i) {
    const auto [pParent, depth] = nodes[random() % nodes.size()];
    nodes.emplace_back(&pParent->nodeAdd(Item(sId("r", i), "", "")), depth + 1);
    if (nodes.back().second > deepest.second) {
      deepest = nodes.back();
    }
  }
  deepest.first->item().vIdSet("deepest");
  tree.pLast = deepest.first;
  tree.sLastId = "deepest";
  return tree;
}

struct ShapeCase {
  const char* sName;
  Tree (*build)(int);
  int size;
};

void PrintTo(const ShapeCase& value, std::ostream* pOut) {
  *pOut << value.sName;
}

const ShapeCase kShapes[] = {
    {"ChainOfAMillion", &chain, 1'000'000},
    {"Wide", &wide, 100'000},
    {"Mixed", &mixed, 20'000},
    {"RandomlyAttached", &randomlyAttached, 100'000},
};

class NodeDepthTest : public testing::TestWithParam<ShapeCase> {
 protected:
  void SetUp() override {
    vOnSmallStack([&] { m_tree = GetParam().build(GetParam().size); });
  }

  Tree m_tree;
};

TEST_P(NodeDepthTest, IsSearchedAndDestroyedWithoutRecursion) {
  Node* pFound = nullptr;
  vOnSmallStack([&] { pFound = m_tree.pRoot->pNodeByIdGet(m_tree.sLastId); });
  EXPECT_EQ(pFound, m_tree.pLast);
  vOnSmallStack([&] { m_tree.pRoot.reset(); });
}

TEST_P(NodeDepthTest, IsWalkedWithoutRecursion) {
  std::size_t open = 0;  // nodes entered and not yet left
  bool boLastEntered = false;
  vOnSmallStack([&] {
    for (TreeWalk walk(*m_tree.pRoot); walk.boNext();) {
      const TreeWalk::Step& step = walk.step();
      if (step.m_event == TreeWalk::Event::kEnter) {
        ASSERT_EQ(step.m_depth, open);
        ++open;
        boLastEntered = boLastEntered || step.m_pNode == m_tree.pLast;
      } else {
        --open;
        ASSERT_EQ(step.m_depth, open);
      }
    }
  });
  EXPECT_EQ(open, 0u);
  EXPECT_TRUE(boLastEntered);
}

TEST_P(NodeDepthTest, IsReleasedCompletelyWithoutMemoryToSpare) {
  vOnSmallStack([&] {
    AllocationControl::vArm(1);
    m_tree.pRoot.reset();
    AllocationControl::countDisarm();
  });
  EXPECT_EQ(m_tree.pRoot, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NodeDepthTest, testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
