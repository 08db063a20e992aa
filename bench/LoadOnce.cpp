// One load in a process of its own, for the loads kal_bench_load times in a fresh process:
// `kal_bench_load_once WAY PATH` loads the document of the file PATH once and prints the
// nanoseconds the load took. The ways: ours-bytes (from its bytes in memory), ours-file,
// pugixml-load-walk (pugixml's DOM and the walk that builds the same tree), and bound:
// ours-bytes with allocation free, every block the next bytes of one region touched
// beforehand and nothing given back.
#include <sys/mman.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "definition/XmlDocument.h"
#include "support/FileBytes.h"
#include "support/PugixmlTree.h"

namespace {

// The region of the bound's allocator, handed out in order once it is on.
char* pRegionStart = nullptr;
char* pRegionNext = nullptr;
char* pRegionEnd = nullptr;

// Makes the region, of `size` bytes, and touches every page of it so that the load does
// not wait for the kernel to supply them.
bool boRegionMake(std::size_t size) {
  void* const pRegion =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pRegion == MAP_FAILED) {
    return false;
  }
  pRegionStart = static_cast<char*>(pRegion);
  for (std::size_t at = 0; at < size; at += 4096) {
    pRegionStart[at] = 1;
  }
  pRegionNext = pRegionStart;
  pRegionEnd = pRegionStart + size;
  return true;
}

}  // namespace

void* operator new(std::size_t size) {
  const std::size_t rounded = (size + 15) & ~std::size_t{15};
  if (pRegionNext != nullptr && static_cast<std::size_t>(pRegionEnd - pRegionNext) >= rounded) {
    void* const pBlock = pRegionNext;
    pRegionNext += rounded;
    return pBlock;
  }
  void* const pBlock = std::malloc(size == 0 ? 1 : size);
  if (pBlock == nullptr) {
    throw std::bad_alloc();
  }
  return pBlock;
}

void operator delete(void* pBlock) noexcept {
  if (pBlock >= pRegionStart && pBlock < pRegionEnd) {
    return;
  }
  std::free(pBlock);
}

void operator delete(void* pBlock, std::size_t) noexcept {
  operator delete(pBlock);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ours-bytes|ours-file|pugixml-load-walk|bound PATH\n", argv[0]);
    return 2;
  }
  const std::string_view sWay = argv[1];
  const std::string sPath = argv[2];
  const std::string text = kal::test::sFileRead(sPath);
  // Room for the tree at several times the document's size.
  if (sWay == "bound" && !boRegionMake(6 * text.size())) {
    return 1;
  }
  kal::definition::Node root;
  pugi::xml_document dom;
  const auto start = std::chrono::steady_clock::now();
  bool boLoaded = false;
  if (sWay == "ours-bytes" || sWay == "bound") {
    boLoaded = kal::definition::XmlDocument(root).boRead(std::as_bytes(std::span(text)));
  } else if (sWay == "ours-file") {
    boLoaded = kal::definition::XmlDocument(root).boRead(std::string_view(sPath));
  } else if (sWay == "pugixml-load-walk") {
    boLoaded = kal::bench::boPugixmlLoad(text, dom);
    if (boLoaded) {
      kal::bench::vPugixmlTreeBuild(dom, root);
    }
  }
  const auto end = std::chrono::steady_clock::now();
  if (!boLoaded) {
    std::fprintf(stderr, "the load failed\n");
    return 1;
  }
  std::printf("%lld\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
  std::fflush(stdout);
  // The tree and the DOM are left to the end of the process.
  std::_Exit(0);
}
