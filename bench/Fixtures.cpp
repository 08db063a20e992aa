// Writes the inputs of the .NET benchmarks into a directory, from the same generators the
// native benchmarks use, so that both sides work on identical bytes:
//
//   kal_bench_fixtures DIR
//
//   document-100000.xml     the 100,000-node document of the load, save and find cases
//   document-1000000.xml    the 1,000,000-node document of the memory cases
//   last-reached-id.txt     the identifier a breadth-first search of the first reaches last
//   children-1000.xml       a root with 1,000 children, as the native children() case has
//   sample-ascii-32.txt,    the text samples (UTF-8) of the Id and transcoding cases: 32
//   sample-mixed-32.txt,    code points and 1 MiB, ASCII and mixed
//   sample-ascii-1MiB.txt,
//   sample-mixed-1MiB.txt
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "bridge/definition/Node.h"
#include "support/DocumentGenerator.h"
#include "support/FileBytes.h"
#include "support/HostFixtures.h"
#include "support/SampleText.h"
#include "support/TreeChecks.h"

namespace {

using kal::bench::SampleKind;

constexpr std::size_t kSearchNodes = 100000;
constexpr std::size_t kMemoryNodes = 1000000;
constexpr std::size_t kChildren = 1000;
constexpr std::size_t kTextLength = 32;

// The keys of the children() case, as the native one has them: the ASCII sample with the
// index written over its start, so that keys differ.
std::string sChildKey(std::size_t index) {
  std::string text = kal::bench::sSampleOfCodePoints(SampleKind::kAscii, kTextLength);
  const std::string sIndex = std::to_string(index);
  return text.replace(0, sIndex.size(), sIndex);
}

void vChildrenDocumentWrite(const std::filesystem::path& path) {
  auto root = System::gcnew<kal::bridge::definition::Node>();
  kal::bench::NodeTextGenerator texts(7);
  for (std::size_t i = 0; i < kChildren; ++i) {
    const auto sText = kal::bench::hostStringMake(texts.sTextNext());
    root->nodeAdd(kal::bench::hostStringMake(sChildKey(i)), sText, sText);
  }
  root->boWrite(kal::bench::hostStringMake(path.string()));
  root->Dispose();
}

void vFixturesWrite(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  const kal::bench::GeneratedDocument& search = kal::bench::documentGet(kSearchNodes);
  kal::test::vFileWrite(directory / "document-100000.xml", search.m_sText);
  kal::test::vFileWrite(directory / "document-1000000.xml",
                        kal::bench::documentGet(kMemoryNodes).m_sText);
  auto root = kal::bench::rootLoad(search.m_sText);
  kal::test::vFileWrite(directory / "last-reached-id.txt",
                        kal::bench::sLastReachedId(root->node()));
  root->Dispose();
  vChildrenDocumentWrite(directory / "children-1000.xml");
  for (const auto& [sName, kind] :
       {std::pair{"ascii", SampleKind::kAscii}, std::pair{"mixed", SampleKind::kMixed}}) {
    kal::test::vFileWrite(directory / (std::string("sample-") + sName + "-32.txt"),
                          kal::bench::sSampleOfCodePoints(kind, kTextLength));
    kal::test::vFileWrite(directory / (std::string("sample-") + sName + "-1MiB.txt"),
                          kal::bench::sSampleOfBytes(kind, 1024 * 1024));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  try {
    vFixturesWrite(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
