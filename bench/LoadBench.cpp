// Loading a document into a new root: ours from its bytes in memory, from a file, from a
// host memory stream and from a std::istringstream, beside libexpat and pugixml building
// the same tree, pugixml's DOM alone, and the tree built from its texts split already (the
// limit); for the suite's document of 100,000 nodes and for the one of 200,000 whose
// texts are one in ten non-ASCII or escaped. Disposing of each tree is not timed.
//
// A load's speed depends on what the heap was left like: each benchmark loads again and
// again, each time after the last tree was freed (a reload). For the document of 200,000
// nodes, ours from memory and from a file and pugixml + walk are timed in two regimes
// more: interleaved (each load of one right after a load of the other, freed) and in a
// fresh process (kal_bench_load_once, one load a process), where the bound is timed too:
// our load from memory with allocation free.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bridge/definition/Node.h"
#include "definition/XmlDocument.h"
#include "support/DocumentGenerator.h"
#include "support/ExpatTree.h"
#include "support/Figures.h"
#include "support/FileBytes.h"
#include "support/HostFixtures.h"
#include "support/HostStreams.h"
#include "support/PugixmlTree.h"
#include "support/ScratchDirectory.h"
#include "support/Targets.h"
#include "support/TreeBuilder.h"
#include "support/TreePicture.h"

namespace kal::bench {

namespace {

using kal::bridge::definition::Node;
using System::Ref;

// How one way of loading fills a new root; false when it failed.
using Load = std::function<bool(Node& root)>;

// Loads into `root` with `load`, timed, and frees the tree untimed; false, with the
// benchmark's error set, when the load failed.
bool boLoadTimed(benchmark::State& state, const Load& load, Node& root) {
  if (!load(root)) {
    state.SkipWithError("the load failed");
    return false;
  }
  state.PauseTiming();
  root.Dispose();
  state.ResumeTiming();
  return true;
}

void vLoadBenchmark(benchmark::State& state, const GeneratedDocument* pDocument, const Load& load) {
  for (auto _ : state) {
    Ref<Node> root = System::gcnew<Node>();
    if (!boLoadTimed(state, load, *root)) {
      break;
    }
  }
  vPerNodeFiguresSet(state, pDocument->m_sText.size(), pDocument->m_nodes.size());
}

// A load of `load` right after one of `other`, whose tree is freed first; neither the other
// load nor freeing is timed.
void vInterleavedBenchmark(benchmark::State& state, const GeneratedDocument* pDocument,
                           const Load& load, const Load& other) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Ref<Node> before = System::gcnew<Node>();
      if (!other(*before)) {
        state.SkipWithError("the other load failed");
        break;
      }
      before->Dispose();
    }
    Ref<Node> root = System::gcnew<Node>();
    state.ResumeTiming();
    if (!boLoadTimed(state, load, *root)) {
      break;
    }
  }
  vPerNodeFiguresSet(state, pDocument->m_sText.size(), pDocument->m_nodes.size());
}

// One load of `sWay` in a process of its own, from the file `path`: the time it reports.
void vFreshBenchmark(benchmark::State& state, const GeneratedDocument* pDocument,
                     const std::string& sWay, const std::filesystem::path& path) {
  const std::filesystem::path program =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kal_bench_load_once";
  std::string sCommand = "'";
  sCommand.append(program.string()).append("' ").append(sWay);
  sCommand.append(" '").append(path.string()).append("'");
  for (auto _ : state) {
    FILE* const pOutput = ::popen(sCommand.c_str(), "r");
    long long nanoseconds = -1;
    const bool boRead = pOutput != nullptr && std::fscanf(pOutput, "%lld", &nanoseconds) == 1;
    if (pOutput == nullptr || ::pclose(pOutput) != 0 || !boRead) {
      state.SkipWithError("the load in a process of its own failed");
      break;
    }
    state.SetIterationTime(static_cast<double>(nanoseconds) / 1e9);
  }
  vPerNodeFiguresSet(state, pDocument->m_sText.size(), pDocument->m_nodes.size());
}

// Refuses to measure a way of loading that does not build the same tree as ours.
void vSameTreeCheck(const std::string& sName, const GeneratedDocument& document, const Load& load) {
  Ref<Node> ours = rootLoad(document.m_sText);
  Ref<Node> other = System::gcnew<Node>();
  if (!load(*other) ||
      kal::test::treePicture(ours->node()) != kal::test::treePicture(other->node())) {
    throw std::logic_error(sName + " does not build the tree the library's reader builds");
  }
  ours->Dispose();
  other->Dispose();
}

// The documents loaded: the suite's, and the one whose texts are one in ten special.
struct LoadedDocument {
  std::string m_sName;
  const GeneratedDocument* m_pDocument;
  bool m_boRegimes;  // timed interleaved and in a fresh process too
};

// The name of a benchmark: a way of loading, after the regime unless it is a reload.
std::string sName(const LoadedDocument& document, const char* sWay) {
  return "load/" + document.m_sName + "/" + sWay;
}
std::string sName(const LoadedDocument& document, const char* sRegime, const char* sWay) {
  return "load/" + document.m_sName + "/" + sRegime + sWay;
}

void vWaysRegister(const LoadedDocument& loaded) {
  const GeneratedDocument& document = *loaded.m_pDocument;
  const std::string& text = document.m_sText;
  const std::filesystem::path path = scratchPathGet(loaded.m_sName + ".xml");
  kal::test::vFileWrite(path, text);
  const Ref<System::String> fileName = hostStringMake(path.string());
  const Ref<System::IO::MemoryStream> stream = kal::test::memoryStreamOf(text);
  // Made once and rewound before each load, so that making it is not timed.
  auto input = std::make_shared<std::istringstream>(text);
  auto texts = std::make_shared<const SplitTexts>(document);

  const std::vector<std::pair<const char*, Load>> ways{
      {"ours-bytes",
       [&text](Node& root) {
         return kal::definition::XmlDocument(root.node()).boRead(std::as_bytes(std::span(text)));
       }},
      {"ours-file", [fileName](Node& root) { return root.boRead(fileName); }},
      {"ours-host-stream",
       [stream](Node& root) {
         stream->set_Position(0);
         return root.boRead(stream);
       }},
      {"ours-istringstream",
       [input](Node& root) {
         input->clear();
         input->seekg(0);
         return kal::definition::XmlDocument(root.node()).boRead(*input);
       }},
      {"expat-tree", [&text](Node& root) { return boExpatTreeLoad(text, root.node()); }},
      {"pugixml-load-walk",
       [&text](Node& root) {
         pugi::xml_document dom;
         if (!boPugixmlLoad(text, dom)) {
           return false;
         }
         vPugixmlTreeBuild(dom, root.node());
         return true;
       }},
      {"pugixml-dom-only",
       [&text](Node&) {
         pugi::xml_document dom;
         const bool boLoaded = boPugixmlLoad(text, dom);
         benchmark::DoNotOptimize(dom);
         return boLoaded;
       }},
      {"limit-tree-from-texts",
       [texts](Node& root) {
         texts->vTreeBuild(root.node());
         return true;
       }},
  };
  for (const auto& [sWay, load] : ways) {
    if (std::string(sWay) != "pugixml-dom-only") {
      vSameTreeCheck(sWay, document, load);
    }
    benchmark::RegisterBenchmark(sName(loaded, sWay).c_str(), vLoadBenchmark, &document, load)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  if (!loaded.m_boRegimes) {
    return;
  }
  const auto wayGet = [&ways](std::string_view sWay) {
    return std::find_if(ways.begin(), ways.end(),
                        [sWay](const auto& way) { return way.first == sWay; })
        ->second;
  };
  const Load pugixml = wayGet("pugixml-load-walk");
  for (const char* sWay : {"ours-bytes", "ours-file"}) {
    benchmark::RegisterBenchmark(sName(loaded, "interleaved/", sWay).c_str(), vInterleavedBenchmark,
                                 &document, wayGet(sWay), pugixml)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark(sName(loaded, "interleaved/", "pugixml-load-walk").c_str(),
                               vInterleavedBenchmark, &document, pugixml, wayGet("ours-bytes"))
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  for (const char* sWay : {"ours-bytes", "ours-file", "pugixml-load-walk", "bound"}) {
    benchmark::RegisterBenchmark(sName(loaded, "fresh/", sWay).c_str(), vFreshBenchmark, &document,
                                 std::string(sWay), path)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

std::vector<Target> suiteRegister() {
  const LoadedDocument suite{"100000", &documentGet(100000), false};
  const LoadedDocument oneInTen{std::to_string(kOneInTenNodes) + "-one-in-ten",
                                &documentGet(kOneInTenNodes, NodeTextMix::kOneInTenSpecial), true};
  vWaysRegister(suite);
  vWaysRegister(oneInTen);

  std::vector<Target> targets;
  for (const char* sOurs : {"ours-file", "ours-host-stream", "ours-istringstream"}) {
    const std::string sOur = sName(suite, sOurs);
    targets.push_back({TargetKind::kFasterBy, {sOur, sName(suite, "pugixml-load-walk")}, 1.0});
    targets.push_back({TargetKind::kFasterBy, {sOur, sName(suite, "expat-tree")}, 3.0});
    targets.push_back({TargetKind::kWithin, {sOur, sName(suite, "limit-tree-from-texts")}, 1.5});
  }
  const std::string sBytes = sName(oneInTen, "ours-bytes");
  for (const char* sOurs : {"ours-bytes", "ours-file"}) {
    targets.push_back({TargetKind::kFasterBy,
                       {sName(oneInTen, sOurs), sName(oneInTen, "pugixml-load-walk")},
                       1.8});
  }
  targets.push_back({TargetKind::kWithin, {sBytes, sName(oneInTen, "limit-tree-from-texts")}, 1.2});
  // Whatever the heap was left like: in each regime, and within the bound.
  for (const char* sRegime : {"interleaved/", "fresh/"}) {
    for (const char* sOurs : {"ours-bytes", "ours-file"}) {
      targets.push_back(
          {TargetKind::kFasterBy,
           {sName(oneInTen, sRegime, sOurs), sName(oneInTen, sRegime, "pugixml-load-walk")},
           1.8});
    }
  }
  const std::string sBound = sName(oneInTen, "fresh/", "bound");
  targets.push_back({TargetKind::kWithin, {sBytes, sBound}, 1.3});

  for (const char* sOurs : {"ours-file", "ours-istringstream", "ours-host-stream"}) {
    targets.push_back({TargetKind::kWithin, {sName(oneInTen, sOurs), sBytes}, 1.05});
  }
  return targets;
}

}  // namespace kal::bench
