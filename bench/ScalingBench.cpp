// How load, save, search and disposal grow with the tree, from 1,000 to 1,000,000 nodes,
// all through the host API: loading from a file into a new root, saving to a host memory
// stream, finding the node a breadth-first search reaches last, and disposing of the
// root. The time per node should stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "System/IO/MemoryStream.h"
#include "bridge/definition/Node.h"
#include "support/DocumentGenerator.h"
#include "support/Figures.h"
#include "support/FileBytes.h"
#include "support/HostFixtures.h"
#include "support/ScratchDirectory.h"
#include "support/Targets.h"
#include "support/TreeChecks.h"

namespace kal::bench {

namespace {

using kal::bridge::definition::Node;
using System::Ref;

constexpr std::size_t kSizes[] = {1000, 10000, 100000, 1000000};

// The document of `nodes` nodes in a file, under a host file name.
Ref<System::String> documentFileGet(std::size_t nodes) {
  const std::filesystem::path path = scratchPathGet("scaling-" + std::to_string(nodes) + ".xml");
  if (!std::filesystem::exists(path)) {
    kal::test::vFileWrite(path, documentGet(nodes).m_sText);
  }
  return hostStringMake(path.string());
}

void vLoad(benchmark::State& state, std::size_t nodes) {
  const Ref<System::String> fileName = documentFileGet(nodes);
  for (auto _ : state) {
    auto root = System::gcnew<Node>();
    if (!root->boRead(fileName)) {
      state.SkipWithError("the load failed");
      break;
    }
    state.PauseTiming();
    root->Dispose();
    state.ResumeTiming();
  }
  vPerNodeFiguresSet(state, documentGet(nodes).m_sText.size(), nodes);
}

void vSave(benchmark::State& state, std::size_t nodes) {
  const Ref<Node> root = rootLoad(documentGet(nodes).m_sText);
  for (auto _ : state) {
    auto stream = System::gcnew<System::IO::MemoryStream>();
    if (!root->boWrite(stream)) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  root->Dispose();
  vPerNodeFiguresSet(state, documentGet(nodes).m_sText.size(), nodes);
}

void vSearch(benchmark::State& state, std::size_t nodes) {
  const Ref<Node> root = rootLoad(documentGet(nodes).m_sText);
  const Ref<System::String> sId = hostStringMake(sLastReachedId(root->node()));
  for (auto _ : state) {
    Ref<Node> found = root->nodeByIdGet(sId);
    benchmark::DoNotOptimize(found);
  }
  root->Dispose();
  vPerNodeFiguresSet(state, documentGet(nodes).m_sText.size(), nodes);
}

void vDisposal(benchmark::State& state, std::size_t nodes) {
  const std::string& text = documentGet(nodes).m_sText;
  for (auto _ : state) {
    state.PauseTiming();
    Ref<Node> root = rootLoad(text);
    state.ResumeTiming();
    root->Dispose();
  }
  vPerNodeFiguresSet(state, text.size(), nodes);
}

}  // namespace

std::vector<Target> suiteRegister() {
  std::vector<Target> targets;
  using Work = void (*)(benchmark::State&, std::size_t);
  const std::pair<const char*, Work> works[] = {{"load-file", vLoad},
                                                {"save-host-stream", vSave},
                                                {"nodeByIdGet", vSearch},
                                                {"Dispose", vDisposal}};
  for (const auto& [sWork, function] : works) {
    Target flat{TargetKind::kFlat, {}};
    for (const std::size_t nodes : kSizes) {
      const std::string sName = std::string("scaling/") + sWork + "/" + std::to_string(nodes);
      benchmark::RegisterBenchmark(sName.c_str(), function, nodes)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      flat.m_names.push_back(sName);
    }
    targets.push_back(flat);
  }
  return targets;
}

}  // namespace kal::bench
