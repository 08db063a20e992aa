// Saving a tree: ours to a file, to a host memory stream and to a std::ostringstream,
// beside pugixml saving the equivalent DOM to a file, to a string and to a
// std::ostringstream. Ours replaces a file atomically and durably (it syncs the file and
// its directory), so pugixml's file save is also timed followed by an fsync.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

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

constexpr std::size_t kNodes = 100000;

// One way of saving; false when it failed.
using Save = std::function<bool()>;

void vSaveBenchmark(benchmark::State& state, const Save& save) {
  for (auto _ : state) {
    if (!save()) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  vPerNodeFiguresSet(state, documentGet(kNodes).m_sText.size(), kNodes);
}

bool boFileSync(const std::string& sPath) {
  const int descriptor = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
  const bool boSynced = descriptor >= 0 && ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && boSynced;
}

std::string sName(const char* sWay) {
  return "save/" + std::to_string(kNodes) + "/" + sWay;
}

}  // namespace

std::vector<Target> suiteRegister() {
  const std::string& text = documentGet(kNodes).m_sText;
  // Kept for the whole run: the tree ours saves, and the DOM pugixml saves.
  static const ProgramRoot saved{rootLoad(text)};
  static const Ref<Node>& root = saved.m_root;
  static pugi::xml_document dom;
  if (!boPugixmlLoad(text, dom)) {
    throw std::logic_error("pugixml refuses the generated document");
  }
  {
    std::ostringstream output;
    if (!kal::definition::XmlDocument(root->node()).boWrite(output) || output.str() != text) {
      throw std::logic_error("saving the loaded tree does not give back the generated document");
    }
  }
  const std::string sOursPath = scratchPathGet("save-ours.xml").string();
  const std::string sPugixmlPath = scratchPathGet("save-pugixml.xml").string();
  const Ref<System::String> fileName = hostStringMake(sOursPath);

  const std::vector<std::pair<const char*, Save>> ways{
      {"ours-file", [fileName] { return root->boWrite(fileName); }},
      {"ours-host-stream",
       [] {
         auto stream = System::gcnew<System::IO::MemoryStream>();
         return root->boWrite(stream);
       }},
      {"ours-ostringstream",
       [] {
         std::ostringstream output;
         const bool boWritten = kal::definition::XmlDocument(root->node()).boWrite(output);
         benchmark::DoNotOptimize(output);
         return boWritten;
       }},
      {"pugixml-file", [sPugixmlPath] { return dom.save_file(sPugixmlPath.c_str(), "  "); }},
      {"pugixml-file-fsync",
       [sPugixmlPath] {
         return dom.save_file(sPugixmlPath.c_str(), "  ") && boFileSync(sPugixmlPath);
       }},
      {"pugixml-string",
       [] {
         StringWriter writer;
         vPugixmlSave(dom, writer);
         benchmark::DoNotOptimize(writer.m_sText);
         return !writer.m_sText.empty();
       }},
      {"pugixml-ostringstream",
       [] {
         std::ostringstream output;
         dom.save(output, "  ");
         benchmark::DoNotOptimize(output);
         return output.good();
       }},
  };
  for (const auto& [sWay, save] : ways) {
    benchmark::RegisterBenchmark(sName(sWay).c_str(), vSaveBenchmark, save)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  return {
      {TargetKind::kFasterBy, {sName("ours-file"), sName("pugixml-file")}, 1.0},
      {TargetKind::kFasterBy, {sName("ours-file"), sName("pugixml-file-fsync")}, 1.0},
      {TargetKind::kFasterBy, {sName("ours-host-stream"), sName("pugixml-string")}, 1.0},
      {TargetKind::kFasterBy, {sName("ours-ostringstream"), sName("pugixml-ostringstream")}, 1.0},
  };
}

}  // namespace kal::bench
