// Saving a tree: ours to a file, to a host memory stream and to a std::ostringstream,
// beside pugixml saving the equivalent DOM to a file, to a string and to a
// std::ostringstream, and the floor of the std::ostringstream (the document's bytes put in
// by blocks of 64 KiB); the suite's document of 100,000 nodes and the one of 200,000 whose
// texts are one in ten non-ASCII or escaped. Ours replaces a file atomically and durably (it syncs
// the file and its directory), so pugixml's file save is also timed followed by an fsync.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "System/IO/MemoryStream.h"
#include "bridge/definition/Node.h"
#include "definition/XmlDocument.h"
#include "support/DocumentGenerator.h"
#include "support/Figures.h"
#include "support/HostFixtures.h"
#include "support/PugixmlTree.h"
#include "support/ScratchDirectory.h"
#include "support/Targets.h"

namespace kal::bench {

namespace {

using kal::bridge::definition::Node;
using System::Ref;
// The blocks the floor of a sink puts in, as large as the writer's.
constexpr std::size_t kBlock = 64 * 1024;

// One way of saving; false when it failed.
using Save = std::function<bool()>;

void vSaveBenchmark(benchmark::State& state, const GeneratedDocument* pDocument, const Save& save) {
  for (auto _ : state) {
    if (!save()) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  vPerNodeFiguresSet(state, pDocument->m_sText.size(), pDocument->m_nodes.size());
}

bool boFileSync(const std::string& sPath) {
  const int descriptor = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
  const bool boSynced = descriptor >= 0 && ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && boSynced;
}

// A document saved: the tree ours saves and the DOM pugixml saves, kept for the whole run.
struct SavedDocument {
  SavedDocument(std::string sName, const GeneratedDocument& document)
      : m_sName(std::move(sName)), m_pDocument(&document), m_saved(rootLoad(document.m_sText)) {
    if (!boPugixmlLoad(document.m_sText, m_dom)) {
      throw std::logic_error("pugixml refuses the generated document");
    }
    std::ostringstream output;
    if (!kal::definition::XmlDocument(m_saved.m_root->node()).boWrite(output) ||
        output.str() != document.m_sText) {
      throw std::logic_error("saving the loaded tree does not give back the generated document");
    }
  }

  std::string sName(const char* sWay) const { return "save/" + m_sName + "/" + sWay; }

  std::string m_sName;
  const GeneratedDocument* m_pDocument;
  ProgramRoot m_saved;
  pugi::xml_document m_dom;
};

void vWaysRegister(const SavedDocument& saved) {
  const Ref<Node>& root = saved.m_saved.m_root;
  const pugi::xml_document& dom = saved.m_dom;
  const std::string sOursPath = scratchPathGet("save-ours-" + saved.m_sName + ".xml").string();
  const std::string sPugixmlPath =
      scratchPathGet("save-pugixml-" + saved.m_sName + ".xml").string();
  const Ref<System::String> fileName = hostStringMake(sOursPath);

  const std::vector<std::pair<const char*, Save>> ways{
      {"ours-file", [&root, fileName] { return root->boWrite(fileName); }},
      {"ours-host-stream",
       [&root] {
         auto stream = System::gcnew<System::IO::MemoryStream>();
         return root->boWrite(stream);
       }},
      {"ours-ostringstream",
       [&root] {
         std::ostringstream output;
         const bool boWritten = kal::definition::XmlDocument(root->node()).boWrite(output);
         benchmark::DoNotOptimize(output);
         return boWritten;
       }},
      {"floor-ostringstream",
       [pText = &saved.m_pDocument->m_sText] {
         std::ostringstream output;
         for (std::size_t at = 0; at < pText->size(); at += kBlock) {
           output << std::string_view(*pText).substr(at, kBlock);
         }
         benchmark::DoNotOptimize(output);
         return output.good();
       }},
      {"pugixml-file", [&dom, sPugixmlPath] { return dom.save_file(sPugixmlPath.c_str(), "  "); }},
      {"pugixml-file-fsync",
       [&dom, sPugixmlPath] {
         return dom.save_file(sPugixmlPath.c_str(), "  ") && boFileSync(sPugixmlPath);
       }},
      {"pugixml-string",
       [&dom] {
         StringWriter writer;
         vPugixmlSave(dom, writer);
         benchmark::DoNotOptimize(writer.m_sText);
         return !writer.m_sText.empty();
       }},
      {"pugixml-ostringstream",
       [&dom] {
         std::ostringstream output;
         dom.save(output, "  ");
         benchmark::DoNotOptimize(output);
         return output.good();
       }},
  };
  for (const auto& [sWay, save] : ways) {
    benchmark::RegisterBenchmark(saved.sName(sWay).c_str(), vSaveBenchmark, saved.m_pDocument, save)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

std::vector<Target> suiteRegister() {
  static const SavedDocument suite("100000", documentGet(100000));
  static const SavedDocument oneInTen(std::to_string(kOneInTenNodes) + "-one-in-ten",
                                      documentGet(kOneInTenNodes, NodeTextMix::kOneInTenSpecial));
  vWaysRegister(suite);
  vWaysRegister(oneInTen);
  return {
      {TargetKind::kFasterBy, {suite.sName("ours-file"), suite.sName("pugixml-file")}, 1.0},
      {TargetKind::kFasterBy, {suite.sName("ours-file"), suite.sName("pugixml-file-fsync")}, 1.0},
      {TargetKind::kFasterBy,
       {suite.sName("ours-host-stream"), suite.sName("pugixml-string")},
       1.0},
      {TargetKind::kFasterBy,
       {suite.sName("ours-ostringstream"), suite.sName("pugixml-ostringstream")},
       1.0},
      {TargetKind::kFasterBy,
       {oneInTen.sName("ours-ostringstream"), oneInTen.sName("pugixml-ostringstream")},
       1.3},
      {TargetKind::kFasterBy,
       {oneInTen.sName("ours-host-stream"), oneInTen.sName("pugixml-string")},
       1.3},
      {TargetKind::kFasterBy, {oneInTen.sName("ours-file"), oneInTen.sName("pugixml-file")}, 1.3},
      {TargetKind::kFasterBy,
       {oneInTen.sName("ours-file"), oneInTen.sName("pugixml-file-fsync")},
       1.3},
      // What the sink itself costs: the document's bytes put in by blocks.
      {TargetKind::kOverhead,
       {oneInTen.sName("ours-ostringstream"), oneInTen.sName("floor-ostringstream")}},
      {TargetKind::kOverhead,
       {oneInTen.sName("pugixml-ostringstream"), oneInTen.sName("floor-ostringstream")}},
  };
}

}  // namespace kal::bench
