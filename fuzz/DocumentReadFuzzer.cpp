// The document reader on any bytes, by host stream and by file name, into a node that
// holds a tree already, and as bytes in memory. A refused document leaves the node as it
// was; a document loads from a file exactly when it loads through a stream and from its
// bytes, and as the same tree;
// whatever loaded saves, and loads from that save into a new root as the same tree; and
// the host API shows every text and key of it, or raises UtfError for one that is not
// UTF-8 (a document can carry any bytes in base64).
//
// Limits drawn from the input's hash give the read without limits or an input limit,
// never anything else, by bytes and by a stream in small blocks alike. One input in
// eight is also read with a long run of white space before or after it, so the parsed
// text is let go of across many blocks: a stream in small blocks and the bytes agree on
// everything, and white space after a document keeps it loading.
//
// The reader's fast path for the canonical form and its general path agree in
// everything, on the input and on the canonical document a loaded tree saves to.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentReader.h"
#include "FuzzCheck.h"
#include "System/IO/MemoryStream.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/StringConvert.h"
#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"
#include "definition/XmlDocument.h"
#include "kal/str/UtfError.h"
#include "support/FileBytes.h"
#include "support/HostStreams.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"
#include "xml/ChunkedInput.h"

namespace {

using kal::bridge::definition::Item;
using kal::bridge::definition::Node;
using System::gcnew;
using System::Ref;
using System::String;
using System::IO::MemoryStream;

// The file the inputs are put in, in a directory of this process removed at its end.
class InputFile {
 public:
  InputFile()
      : m_sPath(m_directory.sFileGet("input.xml")),
        m_hostPath(String::From(std::u16string(m_sPath.begin(), m_sPath.end()))) {}

  const Ref<String>& hostPathHolding(std::string_view bytes) {
    kal::test::vFileWrite(m_sPath, bytes);
    return m_hostPath;
  }

 private:
  kal::test::TemporaryDirectory m_directory{"kal-fuzz-"};
  std::string m_sPath;
  Ref<String> m_hostPath;
};

// A root with two children, whose keys a fuzzed document may well name again.
Ref<Node> targetMake() {
  Ref<Node> root = gcnew<Node>();
  root->item()->set_Id(String::From(u"target"));
  root->nodeAdd(String::From(u"a"), String::From(u"A"), String::From(u""));
  root->nodeAdd(String::From(u"b"), String::From(u"B"), String::From(u"below"))
      ->nodeAdd(String::From(u"c"), String::From(u""), String::From(u"C"));
  return root;
}

// A text through the host API: as it is, or UtfError when it is not UTF-8.
void vTextCheck(const std::string& sNative, Ref<String> (Item::*getter)(), Item& item) {
  try {
    KAL_FUZZ_CHECK(kal::bridge::to_utf8String((item.*getter)()) == sNative);
  } catch (const kal::str::UtfError&) {
  }
}

// Walks the tree below `root` through the host API, as a host would show it.
void vHostWalk(const Ref<Node>& root) {
  std::vector<Ref<Node>> pending{root};
  while (!pending.empty()) {
    const Ref<Node> node = std::move(pending.back());
    pending.pop_back();
    const Ref<Item> item = node->item();
    const kal::definition::Item& record = node->node().item();
    vTextCheck(record.sIdGet(), &Item::get_Id, *item);
    vTextCheck(record.sNameGet(), &Item::get_Name, *item);
    vTextCheck(record.sDescriptionGet(), &Item::get_Description, *item);
    try {
      for (const auto& entry : node->children()) {
        pending.push_back(entry.get_Value());
      }
    } catch (const kal::str::UtfError&) {
    }
  }
}

using kal::definition::ReadOptions;
using kal::definition::ReadResult;
using kal::definition::ReadStatus;

std::uint64_t hashOf(std::string_view input) {
  std::uint64_t hash = 0xCBF29CE484222325;  // FNV-1a
  for (const char c : input) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3;
  }
  return hash;
}

// Small limits, each set or not, from the bits of `hash`.
ReadOptions limitsOf(std::uint64_t hash) {
  const auto limit = [&hash](std::size_t range) {
    const std::size_t value = (hash & 1) != 0 ? (hash >> 1) % range : ReadOptions::kNoLimit;
    hash >>= 12;
    return value;
  };
  ReadOptions options;
  options.m_inputBytesMax = limit(512);
  options.m_textBytesMax = limit(64);
  options.m_depthMax = limit(8);
  options.m_nodesMax = limit(16);
  return options;
}

struct Outcome {
  bool m_boRead;
  ReadResult m_result;
  std::string m_tree;
};

Outcome bytesRead(std::string_view input, const ReadOptions& options) {
  kal::definition::Node node;
  ReadResult result;
  const bool boRead = kal::definition::XmlDocument(node).boRead(
      std::as_bytes(std::span(input.data(), input.size())), options, result);
  return {boRead, result, kal::test::treePicture(node)};
}

Outcome blocksRead(std::string_view input, const ReadOptions& options, std::size_t blockSize) {
  kal::definition::test::ChunkedInput buffer{std::string(input), blockSize};
  std::istream stream(&buffer);
  kal::definition::Node node;
  ReadResult result;
  const bool boRead = kal::definition::XmlDocument(node).boRead(stream, options, result);
  return {boRead, result, kal::test::treePicture(node)};
}

bool boSame(const Outcome& a, const Outcome& b) {
  return a.m_boRead == b.m_boRead && a.m_result.m_status == b.m_result.m_status &&
         a.m_result.m_sMessage == b.m_result.m_sMessage && a.m_result.m_line == b.m_result.m_line &&
         a.m_result.m_column == b.m_result.m_column &&
         a.m_result.m_columnUtf16 == b.m_result.m_columnUtf16 &&
         a.m_result.m_offset == b.m_result.m_offset && a.m_tree == b.m_tree;
}

void vLimitsCheck(std::string_view input, std::uint64_t hash) {
  const ReadOptions options = limitsOf(hash);
  const Outcome unlimited = bytesRead(input, ReadOptions());
  const Outcome limited = bytesRead(input, options);
  KAL_FUZZ_CHECK(limited.m_result.m_status == ReadStatus::kInputLimit
                     ? !limited.m_boRead && limited.m_tree == kal::test::treePicture({})
                     : boSame(limited, unlimited));
  KAL_FUZZ_CHECK(boSame(blocksRead(input, options, 5), limited));
}

// The reader with only its general path, or its canonical fast path first, whole or in
// blocks of 3.
Outcome pathRead(std::string_view input, const ReadOptions& options,
                 kal::definition::xml::details::ParsePaths paths, bool boInBlocks) {
  kal::definition::xml::details::DocumentReader reader(options, paths);
  bool boRead = true;
  if (boInBlocks) {
    for (std::size_t at = 0; boRead && at < input.size(); at += 3) {
      const std::size_t count = std::min<std::size_t>(3, input.size() - at);
      std::memcpy(reader.roomGet(count).data(), input.data() + at, count);
      boRead = reader.boAdded(count);
    }
    boRead = boRead && reader.boEnd();
  } else {
    boRead = reader.boWholeRead(input);
  }
  return {boRead, reader.resultGet(),
          boRead ? kal::test::treePicture(reader.treeGet().m_root) : std::string()};
}

void vPathsCheck(std::string_view input, const ReadOptions& options) {
  using kal::definition::xml::details::ParsePaths;
  for (const bool boInBlocks : {false, true}) {
    KAL_FUZZ_CHECK(boSame(pathRead(input, options, ParsePaths::kCanonicalFirst, boInBlocks),
                          pathRead(input, options, ParsePaths::kGeneralOnly, boInBlocks)));
  }
}

// 300 KiB of white space before or after the input (after its byte-order mark, and in
// UTF-16 when the mark says so): more than the reader keeps at once.
void vLongRunCheck(std::string_view input, std::uint64_t hash) {
  const bool boBefore = (hash >> 60) % 2 == 0;
  const char c = boBefore ? ' ' : '\n';
  std::string unit(1, c);
  std::size_t markLength = input.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")) {
    unit = input[0] == '\xFF' ? std::string{c, '\0'} : std::string{'\0', c};
    markLength = 2;
  }
  std::string run;
  for (std::size_t i = 0; i < 300 * 1024 / unit.size(); ++i) {
    run += unit;
  }
  std::string padded(input);
  padded.insert(boBefore ? markLength : padded.size(), run);
  const Outcome whole = bytesRead(padded, ReadOptions());
  KAL_FUZZ_CHECK(boSame(blocksRead(padded, ReadOptions(), 4093), whole));
  if (!boBefore && bytesRead(input, ReadOptions()).m_boRead) {
    KAL_FUZZ_CHECK(whole.m_boRead);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static InputFile file;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Ref<Node> byStream = targetMake();
  const Ref<Node> byFile = targetMake();
  const std::string before = kal::test::treePicture(byStream->node());

  const bool boStreamLoaded = byStream->boRead(kal::test::memoryStreamOf(input));
  const bool boFileLoaded = byFile->boRead(file.hostPathHolding(input));
  const std::string fromStream = kal::test::treePicture(byStream->node());
  const std::string fromFile = kal::test::treePicture(byFile->node());
  KAL_FUZZ_CHECK(boStreamLoaded || fromStream == before);
  KAL_FUZZ_CHECK(boFileLoaded || fromFile == before);
  KAL_FUZZ_CHECK(boFileLoaded == boStreamLoaded && fromStream == fromFile);
  const Ref<Node> byBytes = targetMake();
  const bool boBytesLoaded = kal::definition::XmlDocument(byBytes->node())
                                 .boRead(std::as_bytes(std::span(input.data(), input.size())));
  KAL_FUZZ_CHECK(boBytesLoaded == boFileLoaded &&
                 kal::test::treePicture(byBytes->node()) == fromFile);
  byBytes->Dispose();

  if (boStreamLoaded) {
    const auto saved = gcnew<MemoryStream>();
    KAL_FUZZ_CHECK(byStream->boWrite(saved));
    saved->set_Position(0);
    const Ref<Node> reloaded = gcnew<Node>();
    KAL_FUZZ_CHECK(reloaded->boRead(saved));
    KAL_FUZZ_CHECK(kal::test::treePicture(reloaded->node()) == fromStream);
    reloaded->Dispose();
    const Ref<cli::array<System::Byte>> bytes = saved->ToArray();
    vPathsCheck({reinterpret_cast<const char*>(bytes->data()),
                 static_cast<std::size_t>(bytes->get_Length())},
                limitsOf(hashOf(input)));
    vHostWalk(byStream);
  }
  byStream->Dispose();
  byFile->Dispose();

  const std::uint64_t hash = hashOf(input);
  vLimitsCheck(input, hash);
  vPathsCheck(input, ReadOptions());
  vPathsCheck(input, limitsOf(hash));
  if (hash % 8 == 0) {
    vLongRunCheck(input, hash);
  }
  KAL_FUZZ_CHECK(System::Runtime::InteropServices::GCHandle::LiveCount() == 0);
  return 0;
}
