// Peak memory of one load of the largest document, each case in a process of its own
// (getrusage's high-water mark covers a whole process):
//
//   kal_bench_peak_memory document PATH   writes the 1,000,000-node document to PATH
//   kal_bench_peak_memory ours PATH       loads it through the host API (by file name)
//   kal_bench_peak_memory pugixml PATH    pugixml's DOM of it, then the same tree from that
//
// A load case prints the growth of the peak resident set over the load, the document's
// size and the heap the loaded tree holds (from malloc's own count), and checks ours
// against its target: at most the document's size plus 1.1 times the tree's heap.
#include <malloc.h>
#include <sys/resource.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/definition/Node.h"
#include "support/DocumentGenerator.h"
#include "support/FileBytes.h"
#include "support/HostFixtures.h"
#include "support/PugixmlTree.h"

namespace {

using kal::bridge::definition::Node;

constexpr std::size_t kNodes = 1000000;

std::size_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

std::size_t heapInUseBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double mebibytes(std::size_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Runs `load` (which fills `root` and returns false on failure) and prints its figures.
template <class Load>
int loadMeasure(const char* sCase, const std::string& sPath, bool boTargetCheck, Load load) {
  const std::size_t documentBytes = std::filesystem::file_size(sPath);
  auto root = System::gcnew<Node>();
  const std::size_t heapBefore = heapInUseBytes();
  const std::size_t peakBefore = peakResidentBytes();
  if (!load(*root)) {
    std::fprintf(stderr, "%s: the load of %s failed\n", sCase, sPath.c_str());
    return 1;
  }
  const std::size_t peakGrowth = peakResidentBytes() - peakBefore;
  const std::size_t treeHeap = heapInUseBytes() - heapBefore;
  const double limit = static_cast<double>(documentBytes) + 1.1 * static_cast<double>(treeHeap);
  std::printf("peak-memory/%-8s peak growth %8.1f MiB  document %7.1f MiB  tree heap %7.1f MiB",
              sCase, mebibytes(peakGrowth), mebibytes(documentBytes), mebibytes(treeHeap));
  if (boTargetCheck) {
    const bool boMet = static_cast<double>(peakGrowth) <= limit;
    std::printf("  target <= document + 1.1 x tree heap = %.1f MiB  %s", limit / (1024.0 * 1024.0),
                boMet ? "met" : "NOT MET");
  }
  std::printf("\n");
  root->Dispose();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s document|ours|pugixml PATH\n", argv[0]);
    return 2;
  }
  const std::string_view sCase = argv[1];
  const std::string sPath = argv[2];
  if (sCase == "document") {
    kal::test::vFileWrite(sPath, kal::bench::documentGet(kNodes).m_sText);
    return 0;
  }
  if (sCase == "ours") {
    const System::Ref<System::String> fileName = kal::bench::hostStringMake(sPath);
    return loadMeasure("ours", sPath, true,
                       [&fileName](Node& root) { return root.boRead(fileName); });
  }
  if (sCase == "pugixml") {
    return loadMeasure("pugixml", sPath, false, [&sPath](Node& root) {
      pugi::xml_document dom;
      if (!dom.load_file(sPath.c_str())) {
        return false;
      }
      kal::bench::vPugixmlTreeBuild(dom, root.node());
      return true;
    });
  }
  std::fprintf(stderr, "unknown case %s\n", argv[1]);
  return 2;
}
