// Threads: the text conversions called from many threads at once, and separate trees used
// on separate threads at the same time (building, listing, finding, saving and loading
// through host streams and files), all sharing the host runtime's GCHandle table, whose
// live count another thread reads meanwhile. Run under ThreadSanitizer by scripts/tsan.sh;
// in the other builds it checks that every thread gets the results it would alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FileSupport.h"
#include "SampleTree.h"
#include "System/Exceptions.h"
#include "System/IO/MemoryStream.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "System/Threading/Tasks/Task.h"
#include "bridge/StringConvert.h"
#include "bridge/definition/Node.h"
#include "kal/str/UtfError.h"
#include "support/HostExpect.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace {

using kal::bridge::definition::Node;
using System::gcnew;
using System::Ref;
using System::String;
using System::Runtime::InteropServices::GCHandle;

constexpr int kThreads = 8;

// Runs `work(index)` on kThreads threads that start together.
void vOnThreadsRun(const std::function<void(int)>& work) {
  // The barrier opens only when kThreads threads have arrived, so it and the loop below must use
  // the same count; with fewer threads all would wait for good.
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int index = 0; index < kThreads; ++index) {
    threads.emplace_back([&, index] {
      start.arrive_and_wait();
      // An exception that leaves `work` ends the whole process, so the work has to catch what it
      // expects and report through shared state.
      work(index);
    });
  }
  // The threads hold `start` and `work` by reference, so all of them must be joined before this
  // function returns.
  for (std::thread& thread : threads) {
    thread.join();
  }
}

struct TextCase {
  Ref<String> sHost;
  std::string sUtf8;
};

std::vector<TextCase> textCases() {
  std::u16string sLong;
  for (int index = 0; index < 3000; ++index) {
    // The literal has five UTF-16 units, the last two being the surrogate pair of one character.
    // As 3000 is a multiple of 5, the text ends on a whole pair and stays well formed.
    sLong += u"a\u00E9\u65E5\U0001F600"[index % 5];
  }
  std::string sLongUtf8;
  for (int index = 0; index < 3000; ++index) {
    // Five pieces to match the five units above: the four bytes of the last character are split
    // over two steps, so each round of five adds 10 bytes and the whole text has 6000.
    const char* const kUnits[] = {"a", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F", "\x98\x80"};
    sLongUtf8 += kUnits[index % 5];
  }
  return {
      {String::From(u""), ""},
      {String::From(u"plain ASCII"), "plain ASCII"},
      {String::From(std::u16string_view(u"nul\u0000inside", 10)), std::string("nul\0inside", 10)},
      {String::From(u"K\u00E4se \u65E5\u672C \U0001F9C0"),
       "K\xC3\xA4se \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\xA7\x80"},
      {String::From(sLong), sLongUtf8},
  };
}

TEST(ThreadTest, ConversionsRunOnManyThreadsAtOnce) {
  // The same host strings are read by every thread.
  const std::vector<TextCase> cases = textCases();
  const Ref<String> sUnpaired = String::From(u"lone \xD800 surrogate");
  // The first two bytes of a three-byte sequence, with the third missing.
  const std::string sIllFormed = "cut \xE6\x97";
  // One exception whose text every thread asks for at once.
  const System::ArgumentNullException shared(String::From(u"shared"));
  const std::string sSharedText = shared.what();
  // Threads only count what goes wrong, in atomics; the checks are made once, after all have been
  // joined.
  std::atomic<int> mismatches{0};
  std::atomic<int> unraised{0};
  vOnThreadsRun([&](int) {
    for (int round = 0; round < 200; ++round) {
      for (const TextCase& text : cases) {
        const std::string sUtf8 = kal::bridge::to_utf8String(text.sHost);
        const Ref<String> sBack = kal::bridge::to_hostString(sUtf8);
        if (sUtf8 != text.sUtf8 || !sBack->Equals(*text.sHost)) {
          ++mismatches;
        }
      }
      // `unraised` grows only when the call returns normally. An exception of another type is not
      // caught here and would end the process.
      try {
        kal::bridge::to_utf8String(sUnpaired);
        ++unraised;
      } catch (const kal::str::UtfError&) {
      }
      try {
        kal::bridge::to_hostString(sIllFormed);
        ++unraised;
      } catch (const kal::str::UtfError&) {
      }
      try {
        kal::bridge::to_utf8String(nullptr);
        ++unraised;
      } catch (const System::ArgumentNullException& error) {
        mismatches += std::string(error.what()).find(kal::test::kNullText) == std::string::npos;
      }
      mismatches += shared.what() != sSharedText;
    }
  });
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(unraised.load(), 0);
}

// A host stream whose writes complete on another thread, as a network stream's may.
class LateStream final : public System::IO::MemoryStream {
 public:
  System::Ref<System::Threading::Tasks::Task> WriteAsync(
      System::Ref<cli::array<System::Byte>> buffer, int offset, int count) override {
    // The task owns a reference to the stream and one to the buffer, so both live until the late
    // write has run, even if the caller lets go of them first.
    return System::Threading::Tasks::Task::Run([self = Ref<LateStream>(this), buffer, offset,
                                                count] { self->Write(buffer, offset, count); });
  }
};

TEST(ThreadTest, SeparateTreesOnSeparateThreads) {
  kal::test::TemporaryDirectory directory;
  const std::size_t handlesBefore = GCHandle::LiveCount();
  std::atomic<bool> boDone{false};
  std::atomic<std::size_t> handlesSeen{0};
  std::thread watcher([&] {
    while (!boDone.load()) {
      // Only the watcher writes `handlesSeen`, so loading, comparing and storing in separate steps
      // cannot lose a larger value.
      handlesSeen = std::max(handlesSeen.load(), GCHandle::LiveCount());
      std::this_thread::yield();
    }
  });
  // Sized before the threads start and not resized after, so each thread can keep a reference to
  // its own element and write it without a lock.
  std::vector<std::string> failures(kThreads);
  vOnThreadsRun([&](int index) {
    std::string& sFailure = failures[static_cast<std::size_t>(index)];
    // One digit tells the threads apart, which holds for up to ten of them.
    const std::u16string sTag = u"thread " + std::u16string(1, static_cast<char16_t>(u'0' + index));
    for (int round = 0; round < 5; ++round) {
      const Ref<Node> root = gcnew<Node>();
      kal::test::vSampleTreeFill(*root, 30, sTag);
      // Index 2 is the first child to get a grandchild, so "-C below" is found only if the search
      // goes below the root's own children.
      if (root->children()->get_Count() != 30 ||
          root->nodeByIdGet(String::From(sTag + u"-C below")) == nullptr) {
        sFailure = "the tree was not built as on one thread";
      }
      const std::string expected = kal::test::treePicture(root->node());

      const auto stream = gcnew<LateStream>();
      const Ref<Node> fromStream = gcnew<Node>();
      if (!root->boWrite(stream)) {
        sFailure = "the save through a host stream failed";
      }
      // Writing has left the position at the end; without the rewind the load would find nothing
      // to read. The save must have waited for its late writes by now.
      stream->set_Position(0);
      if (!fromStream->boRead(stream) || kal::test::treePicture(fromStream->node()) != expected) {
        sFailure = "the load through a host stream differs";
      }

      // The name depends on the thread but not on the round, so threads never share a file, while
      // from the second round on each save replaces the file of the round before.
      const std::string sPath = directory.sFileGet("tree-" + std::to_string(index) + ".xml");
      const Ref<String> path = kal::test::hostPath(sPath);
      const Ref<Node> fromFile = gcnew<Node>();
      if (!root->boWrite(path) || !fromFile->boRead(path) ||
          kal::test::treePicture(fromFile->node()) != expected) {
        sFailure = "the load through a file differs";
      }
      fromFile->Dispose();
      fromStream->Dispose();
      root->Dispose();
    }
  });
  // Set only once all workers are joined, so the watcher looks on for as long as they run; it has
  // to be set before the join below, or the watcher would never end.
  boDone = true;
  watcher.join();
  for (int index = 0; index < kThreads; ++index) {
    EXPECT_EQ(failures[static_cast<std::size_t>(index)], "") << "thread " << index;
  }
  // Compared only now that no thread is left to hold a handle for a call still running.
  EXPECT_EQ(GCHandle::LiveCount(), handlesBefore);
  EXPECT_GT(handlesSeen.load(), handlesBefore) << "the watcher saw no handle in use";
}

}  // namespace
