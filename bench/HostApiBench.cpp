// Host API calls beside their floor: the conversions and allocations the call needs at
// least. A floor converts into a buffer that is reused (the conversion itself, without
// an allocation of its own) and makes each host object and native record the call must
// give back; what the call costs beyond that is its overhead.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "System/String.h"
#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"
#include "kal/str/UtfConvert.h"
#include "support/DocumentGenerator.h"
#include "support/Figures.h"
#include "support/HostFixtures.h"
#include "support/SampleText.h"
#include "support/Targets.h"
#include "support/TreeChecks.h"

namespace kal::bench {

namespace {

using System::Ref;
using System::String;
namespace host = kal::bridge::definition;
using kal::str::details::vUtfConvertImpl;

constexpr std::size_t kTextLength = 32;
constexpr std::size_t kNodeAddBatch = 1000;
constexpr std::size_t kChildren = 1000;
constexpr std::size_t kSearchNodes = 100000;
constexpr std::size_t kDisposalNodes = 100000;
constexpr benchmark::IterationCount kDisposals = 30;

std::string sTextMake(std::size_t index) {
  std::string text = sSampleOfCodePoints(SampleKind::kAscii, kTextLength);
  const std::string sIndex = std::to_string(index);
  return text.replace(0, sIndex.size(), sIndex);
}

// The id and the byte count a text read or write works on.
struct TextCall {
  std::string m_utf8 = sTextMake(0);
  Ref<String> m_host = hostStringMake(m_utf8);
};

void vIdReadOurs(benchmark::State& state) {
  const TextCall text;
  auto item = System::gcnew<host::Item>(text.m_host, text.m_host, text.m_host);
  for (auto _ : state) {
    Ref<String> sId = item->get_Id();
    benchmark::DoNotOptimize(sId);
  }
  item->Dispose();
  vPerCallFiguresSet(state, text.m_utf8.size());
}

void vIdReadFloor(benchmark::State& state) {
  const TextCall text;
  kal::definition::Item record(text.m_utf8, text.m_utf8, text.m_utf8);
  std::u16string units;
  for (auto _ : state) {
    units.clear();
    vUtfConvertImpl<char16_t, char>(units, record.sIdGet());
    Ref<String> sId = System::gcnew<String>(units.data(), 0, static_cast<int>(units.size()));
    benchmark::DoNotOptimize(sId);
  }
  vPerCallFiguresSet(state, text.m_utf8.size());
}

void vIdWriteOurs(benchmark::State& state) {
  const TextCall text;
  auto item = System::gcnew<host::Item>(text.m_host, text.m_host, text.m_host);
  for (auto _ : state) {
    item->set_Id(text.m_host);
  }
  item->Dispose();
  vPerCallFiguresSet(state, text.m_utf8.size());
}

void vIdWriteFloor(benchmark::State& state) {
  const TextCall text;
  kal::definition::Item record(text.m_utf8, text.m_utf8, text.m_utf8);
  std::string utf8;
  for (auto _ : state) {
    utf8.clear();
    vUtfConvertImpl<char, char16_t>(utf8, text.m_host->view());
    record.vIdSet(utf8);
    benchmark::DoNotOptimize(record);
  }
  vPerCallFiguresSet(state, text.m_utf8.size());
}

// The three texts of each node of a nodeAdd batch, as host strings and in UTF-8.
struct NodeAddTexts {
  NodeAddTexts() {
    for (std::size_t i = 0; i < kNodeAddBatch; ++i) {
      m_hostIds.push_back(hostStringMake(sTextMake(i)));
    }
  }
  std::vector<Ref<String>> m_hostIds;
  Ref<String> m_hostText = hostStringMake(sTextMake(0));
};

// Each iteration adds a batch of children to a new root; disposing of it is not timed.
void vNodeAddOurs(benchmark::State& state) {
  const NodeAddTexts texts;
  for (auto _ : state) {
    auto root = System::gcnew<host::Node>();
    for (const Ref<String>& sId : texts.m_hostIds) {
      Ref<host::Node> child = root->nodeAdd(sId, texts.m_hostText, texts.m_hostText);
      benchmark::DoNotOptimize(child);
    }
    state.PauseTiming();
    root->Dispose();
    state.ResumeTiming();
  }
  vPerCallFiguresSet(state, 3 * kTextLength * kNodeAddBatch, kNodeAddBatch);
}

void vNodeAddFloor(benchmark::State& state) {
  const NodeAddTexts texts;
  kal::definition::Item scratch;
  std::string utf8;
  const auto vConverted = [&utf8](const Ref<String>& sText) -> const std::string& {
    utf8.clear();
    vUtfConvertImpl<char, char16_t>(utf8, sText->view());
    return utf8;
  };
  for (auto _ : state) {
    auto root = std::make_unique<kal::definition::Node>();
    for (const Ref<String>& sId : texts.m_hostIds) {
      scratch.vDescriptionSet(vConverted(texts.m_hostText));
      scratch.vNameSet(vConverted(texts.m_hostText));
      scratch.vIdSet(vConverted(sId));
      Ref<host::Node> child = System::gcnew<host::Node>(root->nodeAdd(scratch));
      benchmark::DoNotOptimize(child);
    }
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  vPerCallFiguresSet(state, 3 * kTextLength * kNodeAddBatch, kNodeAddBatch);
}

// A root with kChildren children, with the texts of generated nodes; one root serves
// both benchmarks, so that they walk the very same records in memory.
const Ref<host::Node>& wideRootGet() {
  static const ProgramRoot wide{[] {
    auto root = System::gcnew<host::Node>();
    NodeTextGenerator texts(7);
    for (std::size_t i = 0; i < kChildren; ++i) {
      const Ref<String> sText = hostStringMake(texts.sTextNext());
      root->nodeAdd(hostStringMake(sTextMake(i)), sText, sText);
    }
    return root;
  }()};
  return wide.m_root;
}

void vChildrenOurs(benchmark::State& state) {
  const Ref<host::Node>& root = wideRootGet();
  for (auto _ : state) {
    Ref<host::Node::Children> children = root->children();
    benchmark::DoNotOptimize(children);
  }
  vPerCallFiguresSet(state, kChildren * kTextLength);
}

// One key conversion and one handle per child, kept until the end of the call.
void vChildrenFloor(benchmark::State& state) {
  const Ref<host::Node>& root = wideRootGet();
  std::vector<std::pair<Ref<String>, Ref<host::Node>>> entries;
  entries.reserve(kChildren);
  std::u16string units;
  for (auto _ : state) {
    root->node().vChildrenTraverse(
        [&](std::pair<const std::string&, const kal::definition::Node&> child) {
          units.clear();
          vUtfConvertImpl<char16_t, char>(units, child.first);
          entries.emplace_back(
              System::gcnew<String>(units.data(), 0, static_cast<int>(units.size())),
              System::gcnew<host::Node>(const_cast<kal::definition::Node&>(child.second)));
        });
    benchmark::DoNotOptimize(entries);
    entries.clear();
  }
  vPerCallFiguresSet(state, kChildren * kTextLength);
}

// The tree searched, and the identifier a breadth-first search reaches last. One tree
// serves both benchmarks, so that they walk the very same records in memory.
struct SearchTree {
  ProgramRoot m_tree{rootLoad(documentGet(kSearchNodes).m_sText)};
  const Ref<host::Node>& m_root = m_tree.m_root;
  Ref<String> m_hostId = hostStringMake(sLastReachedId(m_root->node()));
};

const SearchTree& searchTreeGet() {
  static const SearchTree tree;
  return tree;
}

void vNodeByIdGetOurs(benchmark::State& state) {
  const SearchTree& tree = searchTreeGet();
  for (auto _ : state) {
    Ref<host::Node> found = tree.m_root->nodeByIdGet(tree.m_hostId);
    benchmark::DoNotOptimize(found);
  }
  vPerCallFiguresSet(state, documentGet(kSearchNodes).m_sText.size());
}

void vNodeByIdGetFloor(benchmark::State& state) {
  const SearchTree& tree = searchTreeGet();
  std::string utf8;
  for (auto _ : state) {
    utf8.clear();
    vUtfConvertImpl<char, char16_t>(utf8, tree.m_hostId->view());
    Ref<host::Node> found = System::gcnew<host::Node>(*tree.m_root->node().pNodeByIdGet(utf8));
    benchmark::DoNotOptimize(found);
  }
  vPerCallFiguresSet(state, documentGet(kSearchNodes).m_sText.size());
}

// Each iteration loads a new tree, which is not timed, and disposes of it.
void vDisposalOurs(benchmark::State& state) {
  const std::string& text = documentGet(kDisposalNodes).m_sText;
  for (auto _ : state) {
    state.PauseTiming();
    Ref<host::Node> root = rootLoad(text);
    state.ResumeTiming();
    root->Dispose();
  }
  vPerCallFiguresSet(state, text.size());
}

// The floor: destroying the same native tree.
void vDisposalFloor(benchmark::State& state) {
  const std::string& text = documentGet(kDisposalNodes).m_sText;
  for (auto _ : state) {
    state.PauseTiming();
    auto root = std::make_unique<kal::definition::Node>();
    vTreeLoad(*root, text);
    state.ResumeTiming();
    root.reset();
  }
  vPerCallFiguresSet(state, text.size());
}

}  // namespace

std::vector<Target> suiteRegister() {
  struct Pair {
    const char* m_sName;
    void (*m_ours)(benchmark::State&);
    void (*m_floor)(benchmark::State&);
    bool m_boTimedOnce;  // slow set-up per iteration: a fixed number of iterations
  };
  const std::vector<Pair> pairs{
      {"host/Id-read-32", vIdReadOurs, vIdReadFloor, false},
      {"host/Id-write-32", vIdWriteOurs, vIdWriteFloor, false},
      {"host/nodeAdd-three-texts", vNodeAddOurs, vNodeAddFloor, false},
      {"host/children-of-1000", vChildrenOurs, vChildrenFloor, false},
      {"host/nodeByIdGet-in-100000", vNodeByIdGetOurs, vNodeByIdGetFloor, false},
      {"host/Dispose-100000", vDisposalOurs, vDisposalFloor, true},
  };
  std::vector<Target> targets;
  for (const Pair& pair : pairs) {
    const std::string sOurs = std::string(pair.m_sName) + "/ours";
    const std::string sFloor = std::string(pair.m_sName) + "/floor";
    for (const auto& [sName, function] : {std::pair{sOurs, pair.m_ours}, {sFloor, pair.m_floor}}) {
      benchmark::internal::Benchmark* const pBenchmark =
          benchmark::RegisterBenchmark(sName.c_str(), function)->UseRealTime();
      if (pair.m_boTimedOnce) {
        pBenchmark->Iterations(kDisposals)->Unit(benchmark::kMillisecond);
      }
    }
    targets.push_back({TargetKind::kOverhead, {sOurs, sFloor}});
  }
  targets.push_back(
      {TargetKind::kWithin, {"host/children-of-1000/ours", "host/children-of-1000/floor"}, 3.0});
  return targets;
}

}  // namespace kal::bench
