// kal_node_find through the C interface's identifier index beside the plain breadth-first
// search of the model (the search the C interface made before the index), on one tree of
// 100,000 nodes: after a change, which drops the index, so that the finds build it as far as
// they need; and on the unchanged tree. Both sides make the same text set and the same
// conversion of the identifier, so that the search is what differs. Before the benchmarks,
// the heap the whole index takes beside the tree's own.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "KalDefinitionNative.h"
#include "definition/Node.h"
#include "str/Utf.h"
#include "support/DocumentGenerator.h"
#include "support/Figures.h"
#include "support/Targets.h"
#include "support/TreeChecks.h"

namespace kal::bench {

namespace {

constexpr std::size_t kSearchNodes = 100000;

std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

kal::definition::Node& modelOf(kal_node* node) {
  return *reinterpret_cast<kal::definition::Node*>(node);
}

// The tree of the C interface, loaded with the search document, and the identifiers found:
// the one a breadth-first search reaches last, and the first child's, which it meets first.
struct FindTree {
  FindTree() {
    if (kal_tree_create(&m_tree) != KAL_STATUS_OK) {
      throw std::runtime_error("no tree");
    }
    vTreeLoad(modelOf(kal_tree_root(m_tree)), documentGet(kSearchNodes).m_sText);
    m_sLast = kal::str::to_utfWide(sLastReachedId(modelOf(kal_tree_root(m_tree))));
    m_sFirst = kal::str::to_utfWide(
        modelOf(kal_tree_root(m_tree)).children().begin()->second.item().sIdGet());
  }
  FindTree(const FindTree&) = delete;
  FindTree& operator=(const FindTree&) = delete;
  ~FindTree() { kal_tree_destroy(m_tree); }

  kal_tree* m_tree = nullptr;
  std::u16string m_sLast;
  std::u16string m_sFirst;
};

FindTree& findTreeGet() {
  static FindTree tree;
  return tree;
}

// A change to the tree: the root's name written, through the C interface.
void vChange(const FindTree& tree) {
  static const std::u16string sName = u"changed";
  kal_item_text_set(tree.m_tree, kal_node_item(kal_tree_root(tree.m_tree)), KAL_FIELD_NAME,
                    reinterpret_cast<const uint16_t*>(sName.data()),
                    static_cast<int32_t>(sName.size()));
}

kal_node* indexFound(const FindTree& tree, const std::u16string& sId) {
  kal_node* found = nullptr;
  kal_node_find(tree.m_tree, kal_tree_root(tree.m_tree),
                reinterpret_cast<const uint16_t*>(sId.data()), static_cast<int32_t>(sId.size()),
                &found);
  return found;
}

kal::definition::Node* plainFound(const FindTree& tree, const std::u16string& sId) {
  return modelOf(kal_tree_root(tree.m_tree)).pNodeByIdGet(kal::str::to_utf8(sId));
}

// `finds` finds of one identifier an iteration with `found`, after a change to the tree or not.
template <auto found, bool boChanged, bool boLast, int finds>
void vFinds(benchmark::State& state) {
  FindTree& tree = findTreeGet();
  const std::u16string& sId = boLast ? tree.m_sLast : tree.m_sFirst;
  for (auto _ : state) {
    if (boChanged) {
      vChange(tree);
    }
    for (int k = 0; k < finds; ++k) {
      benchmark::DoNotOptimize(found(tree, sId));
    }
  }
  vPerCallFiguresSet(state, sId.size());
}

template <bool boChanged, bool boLast, int finds>
constexpr auto vIndex = vFinds<indexFound, boChanged, boLast, finds>;
template <bool boChanged, bool boLast, int finds>
constexpr auto vPlain = vFinds<plainFound, boChanged, boLast, finds>;

// The heap of a tree of the search document, and what the whole index adds to it.
void vIndexMemoryPrint() {
  const std::size_t before = heapInUse();
  kal_tree* tree = nullptr;
  kal_tree_create(&tree);
  vTreeLoad(modelOf(kal_tree_root(tree)), documentGet(kSearchNodes).m_sText);
  const std::size_t loaded = heapInUse();
  // The first find takes in the whole tree, the second puts it all in the table.
  for (int k = 0; k < 2; ++k) {
    kal_node* found = nullptr;
    kal_node_find(tree, kal_tree_root(tree), reinterpret_cast<const uint16_t*>(u"absent"), 6,
                  &found);
  }
  const std::size_t indexed = heapInUse();
  kal_tree_destroy(tree);
  const double treeMiB = static_cast<double>(loaded - before) / (1 << 20);
  const double indexMiB = static_cast<double>(indexed - loaded) / (1 << 20);
  std::printf(
      "index-memory: %.1f MiB beside a tree of %.1f MiB (%zu nodes): %.1f%% (target <= 15%%)\n",
      indexMiB, treeMiB, kSearchNodes, 100.0 * indexMiB / treeMiB);
}

}  // namespace

std::vector<Target> suiteRegister() {
  vIndexMemoryPrint();
  struct Pair {
    const char* m_sName;
    void (*m_index)(benchmark::State&);
    void (*m_plain)(benchmark::State&);
  };
  const Pair pairs[] = {
      {"find/last-after-a-change", vIndex<true, true, 1>, vPlain<true, true, 1>},
      {"find/first-after-a-change", vIndex<true, false, 1>, vPlain<true, false, 1>},
      // The second find hashes what the first took.
      {"find/last-twice-after-a-change", vIndex<true, true, 2>, vPlain<true, true, 2>},
      {"find/last-unchanged", vIndex<false, true, 1>, vPlain<false, true, 1>},
  };
  std::vector<Target> targets;
  for (const Pair& pair : pairs) {
    const std::string sIndex = std::string(pair.m_sName) + "/index";
    const std::string sPlain = std::string(pair.m_sName) + "/plain";
    benchmark::RegisterBenchmark(sIndex.c_str(), pair.m_index)->UseRealTime();
    benchmark::RegisterBenchmark(sPlain.c_str(), pair.m_plain)->UseRealTime();
    if (std::string(pair.m_sName).ends_with("unchanged")) {
      targets.push_back({TargetKind::kFasterBy, {sIndex, sPlain}, 100.0});
    } else {
      targets.push_back({TargetKind::kWithin, {sIndex, sPlain}, 2.0});
    }
  }
  return targets;
}

}  // namespace kal::bench
