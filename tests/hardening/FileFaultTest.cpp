// File faults. A save interrupted at every point, by a file-size limit swept over every
// length up to the document's, never damages the file it replaces and leaves no stray
// file behind; each save runs in a child process, which alone carries the limit, with
// SIGXFSZ ignored so that the write fails instead of ending the process. A load of a file,
// or of a host stream, cut at every byte offset of a valid document fails cleanly and
// leaves the node as it was, unless what is left is still the whole document. A file that
// is a pipe is read to its end, as a regular file is, and refused at its first blocks when
// they cannot belong to a document, however long it would go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "FileSupport.h"
#include "SampleTree.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/definition/Node.h"
#include "support/FileBytes.h"
#include "support/HostStreams.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace {

using kal::bridge::definition::Node;
using kal::test::directoryNamesGet;
using kal::test::hostPath;
using kal::test::sFileRead;
using kal::test::TemporaryDirectory;
using kal::test::vFileWrite;
using System::gcnew;
using System::Ref;
using System::Runtime::InteropServices::GCHandle;

// How the save in the child ended, as its exit status tells.
enum SaveEnding { kSaved = 0, kRefused = 1, kThrew = 2 };

// Saves `root` to `sPath` in a child process whose files may grow to `limit` bytes.
int saveEndingLimited(Node& root, const std::string& sPath, std::size_t limit) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    int ending = kThrew;
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) == 0) {
      try {
        ending = root.boWrite(hostPath(sPath)) ? kSaved : kRefused;
      } catch (...) {
      }
    }
    ::_exit(ending);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

struct SaveCase {
  std::string sName;
  bool boTargetExists;
};
void PrintTo(const SaveCase& saveCase, std::ostream* os) {
  *os << saveCase.sName;
}

class InterruptedSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(InterruptedSave, NeverDamagesTheTargetNorLeavesAStrayFile) {
  TemporaryDirectory directory;
  const std::string sTarget = directory.sFileGet("tree.xml");
  const std::string sOld = "<definition id=\"the old document\"/>\n";
  if (GetParam().boTargetExists) {
    vFileWrite(sTarget, sOld);
  }
  const std::vector<std::string> filesBefore = directoryNamesGet(directory.pathGet());
  const Ref<Node> root = gcnew<Node>();
  kal::test::vSampleTreeFill(*root, 3, u"saved");
  const std::string document = kal::test::sDocumentOf(*root);

  for (std::size_t limit = 0; limit < document.size(); ++limit) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    EXPECT_EQ(saveEndingLimited(*root, sTarget, limit), kRefused);
    EXPECT_EQ(directoryNamesGet(directory.pathGet()), filesBefore);
    if (GetParam().boTargetExists) {
      EXPECT_EQ(sFileRead(sTarget), sOld);
    }
    if (::testing::Test::HasFailure()) {
      break;  // one length that fails tells; the rest would repeat it
    }
  }
  EXPECT_EQ(saveEndingLimited(*root, sTarget, document.size()), kSaved);
  EXPECT_EQ(sFileRead(sTarget), document);
  EXPECT_EQ(directoryNamesGet(directory.pathGet()), std::vector<std::string>{"tree.xml"});
  root->Dispose();
}

INSTANTIATE_TEST_SUITE_P(Targets, InterruptedSave,
                         ::testing::ValuesIn(std::vector<SaveCase>{{"ReplacesAFile", true},
                                                                   {"CreatesAFile", false}}),
                         [](const auto& info) { return info.param.sName; });

// How a cut document reaches the load.
enum class LoadForm { FileName, HostStream };

struct CutCase {
  std::string sName;
  LoadForm form;
};
void PrintTo(const CutCase& cutCase, std::ostream* os) {
  *os << cutCase.sName;
}

class CutLoad : public ::testing::TestWithParam<CutCase> {
 protected:
  bool boLoad(Node& root, const std::string& bytes) {
    if (GetParam().form == LoadForm::HostStream) {
      return root.boRead(kal::test::memoryStreamOf(bytes));
    }
    const std::string sPath = m_directory.sFileGet("cut.xml");
    vFileWrite(sPath, bytes);
    return root.boRead(hostPath(sPath));
  }

  TemporaryDirectory m_directory;
};

TEST_P(CutLoad, FailsCleanlyAndLeavesTheNodeUnchanged) {
  const std::size_t handlesBefore = GCHandle::LiveCount();
  const Ref<Node> source = gcnew<Node>();
  kal::test::vSampleTreeFill(*source, 6, u"cut");
  const std::string document = kal::test::sDocumentOf(*source);
  source->Dispose();
  const std::string sEndTag = "</definition>";
  const std::size_t rootEnd = document.rfind(sEndTag) + sEndTag.size();
  ASSERT_NE(rootEnd, std::string::npos + sEndTag.size());

  const Ref<Node> root = gcnew<Node>();
  kal::test::vSampleTreeFill(*root, 3, u"kept");
  const std::string before = kal::test::treePicture(root->node());
  const Ref<Node> whole = gcnew<Node>();
  kal::test::vSampleTreeFill(*whole, 3, u"kept");
  ASSERT_TRUE(boLoad(*whole, document));
  const std::string loaded = kal::test::treePicture(whole->node());
  whole->Dispose();

  for (std::size_t length = 0; length < document.size(); ++length) {
    SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
    if (boLoad(*root, document.substr(0, length))) {
      EXPECT_GE(length, rootEnd) << "a cut document loaded";
      EXPECT_EQ(kal::test::treePicture(root->node()), loaded);
      break;  // the node holds the document now; the longer cuts would load it again
    }
    EXPECT_EQ(kal::test::treePicture(root->node()), before);
    EXPECT_EQ(GCHandle::LiveCount(), handlesBefore);
    if (::testing::Test::HasFailure()) {
      break;
    }
  }
  root->Dispose();
  EXPECT_EQ(GCHandle::LiveCount(), handlesBefore);
}

INSTANTIATE_TEST_SUITE_P(Forms, CutLoad,
                         ::testing::ValuesIn(std::vector<CutCase>{
                             {"FileName", LoadForm::FileName},
                             {"HostStream", LoadForm::HostStream}}),
                         [](const auto& info) { return info.param.sName; });

// A pipe at a file name, fed by a thread: first `document`, then `filler` over and over
// until `fillerAtMost` bytes of it are written or the reader goes; then the pipe closes.
class FedPipe {
 public:
  FedPipe(const std::string& sPath, std::string document, std::string filler,
          std::size_t fillerAtMost)
      : m_sPath(sPath) {
    EXPECT_EQ(::mkfifo(sPath.c_str(), 0600), 0);
    // SIGPIPE would end the test once the reader has gone; the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    m_feeder = std::thread(
        [this, document = std::move(document), filler = std::move(filler), fillerAtMost] {
          const int descriptor = ::open(m_sPath.c_str(), O_WRONLY | O_CLOEXEC);
          bool boOpen = descriptor >= 0 && boAllWritten(descriptor, document);
          while (boOpen && !filler.empty() && m_fillerWritten < fillerAtMost) {
            boOpen = boAllWritten(descriptor, filler);
            m_fillerWritten += boOpen ? filler.size() : 0;
          }
          if (descriptor >= 0) {
            ::close(descriptor);
          }
        });
  }
  ~FedPipe() { m_feeder.join(); }

  std::size_t fillerWritten() const { return m_fillerWritten; }

 private:
  static bool boAllWritten(int descriptor, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
      if (written <= 0) {
        return false;
      }
      done += static_cast<std::size_t>(written);
    }
    return true;
  }

  const std::string m_sPath;
  std::atomic<std::size_t> m_fillerWritten{0};
  std::thread m_feeder;
};

class PipeLoad : public ::testing::Test {
 protected:
  TemporaryDirectory m_directory;
  const std::string m_sPath = m_directory.sFileGet("pipe.xml");
  const Ref<Node> m_root = gcnew<Node>();
};

// Refused at the first block, however much the pipe would go on delivering.
TEST_F(PipeLoad, EndlessPipeIsRefusedAtItsFirstBlocks) {
  kal::test::vSampleTreeFill(*m_root, 3, u"kept");
  const std::string before = kal::test::treePicture(m_root->node());
  constexpr std::size_t kFillerAtMost = 64 << 20;
  FedPipe pipe(m_sPath, "", std::string(64 * 1024, '\0'), kFillerAtMost);
  EXPECT_FALSE(m_root->boRead(hostPath(m_sPath)));
  EXPECT_LT(pipe.fillerWritten(), std::size_t{4} << 20) << "the pipe was read on";
  EXPECT_EQ(kal::test::treePicture(m_root->node()), before);
  m_root->Dispose();
}

// A pipe is read to its end, as a file is: a document loads when its writer closes it,
// and what follows the document element is held to the rule for a file.
TEST_F(PipeLoad, DocumentLoadsAtThePipesEndAndJunkAfterItIsRefused) {
  const Ref<Node> source = gcnew<Node>();
  kal::test::vSampleTreeFill(*source, 30, u"piped");
  const std::string document = kal::test::sDocumentOf(*source);
  {
    FedPipe pipe(m_sPath, document, "", 0);
    ASSERT_TRUE(m_root->boRead(hostPath(m_sPath)));
    EXPECT_EQ(kal::test::treePicture(m_root->node()), kal::test::treePicture(source->node()));
  }
  ASSERT_EQ(::unlink(m_sPath.c_str()), 0);
  const Ref<Node> other = gcnew<Node>();
  {
    FedPipe pipe(m_sPath, document, "junk", std::size_t{64} << 20);
    EXPECT_FALSE(other->boRead(hostPath(m_sPath)));
    EXPECT_LT(pipe.fillerWritten(), std::size_t{4} << 20) << "the pipe was read on";
  }
  EXPECT_FALSE(other->node().boHasChildren());
  other->Dispose();
  source->Dispose();
  m_root->Dispose();
}

}  // namespace
