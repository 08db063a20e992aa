// kaldef merge: three-way merges by key path, clean and conflicting.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// /a holds /a/a1; /b and /c are leaves.
const std::string kBase =
    "<definition id=\"r\"><node id=\"a\" name=\"A\" description=\"x\"><node id=\"a1\"/></node>"
    "<node id=\"b\" name=\"B\"/><node id=\"c\"/></definition>";

struct MergeCase {
  const char* m_sName;
  std::string m_oursEdits;    // the edit script that makes OURS from BASE
  std::string m_theirsEdits;  // and THEIRS
  std::string m_sOutline;     // of the result
  std::string m_sErr;         // the conflicts; none for a clean merge
};

class MergeTest : public KaldefTest, public ::testing::WithParamInterface<MergeCase> {
 protected:
  void vSidesMake() const {
    vWrite("base.xml", kBase);
    for (const auto& [sSide, edits] : {std::pair{"ours.xml", GetParam().m_oursEdits},
                                       std::pair{"theirs.xml", GetParam().m_theirsEdits}}) {
      const ToolRun made = run({"edit", "base.xml", "-o", sSide}, {.m_stdin = edits});
      ASSERT_EQ(made.m_exitCode, 0) << sSide << ": " << made.m_sErr;
    }
  }
};

// A clean merge exits 0; a conflict exits 1, names the path and both sides, and keeps
// OURS' choice. Either way the result is the whole canonical document.
TEST_P(MergeTest, MergesOrNamesTheConflicts) {
  vSidesMake();
  const ToolRun merged = run({"merge", "base.xml", "ours.xml", "theirs.xml"});
  EXPECT_EQ(merged.m_exitCode, GetParam().m_sErr.empty() ? 0 : 1);
  EXPECT_EQ(merged.m_sErr, GetParam().m_sErr);
  EXPECT_EQ(run({"show", "-"}, {.m_stdin = merged.m_sOut}).m_sOut, GetParam().m_sOutline);
  EXPECT_EQ(run({"format", "--check", "-"}, {.m_stdin = merged.m_sOut}).m_exitCode, 0);
}

const MergeCase kMergeCases[] = {
    {"TwoTextsOfOneNode", "set a --name A2", "set a --description y",
     "\"r\" \"\" \"\"\n  \"a\" \"A2\" \"y\"\n    \"a1\" \"\" \"\"\n  \"b\" \"B\" \"\"\n"
     "  \"c\" \"\" \"\"\n",
     ""},
    {"AddsOnBothSidesAndTheSameChange", "add / d\nset b --name X", "add /b e\nset b --name X",
     "\"r\" \"\" \"\"\n  \"a\" \"A\" \"x\"\n    \"a1\" \"\" \"\"\n  \"b\" \"X\" \"\"\n"
     "    \"e\" \"\" \"\"\n  \"c\" \"\" \"\"\n  \"d\" \"\" \"\"\n",
     ""},
    {"RemovesOnBothSidesAndRenames", "remove c\nrename /b bb", "remove c\nrename /a/a1 z",
     "\"r\" \"\" \"\"\n  \"a\" \"A\" \"x\"\n    \"z\" -> \"a1\" \"\" \"\"\n  \"bb\" -> \"b\" \"B\" "
     "\"\"\n",
     ""},
    // THEIRS' change reaches the node where OURS moved it, and the other way round.
    {"TheirChangeFollowsOurRename", "rename /a z", "set a1 --name N",
     "\"r\" \"\" \"\"\n  \"b\" \"B\" \"\"\n  \"c\" \"\" \"\"\n  \"z\" -> \"a\" \"A\" \"x\"\n"
     "    \"a1\" \"N\" \"\"\n",
     ""},
    {"OurChangeMovesWithTheirMove", "set a1 --name N", "move a /b",
     "\"r\" \"\" \"\"\n  \"b\" \"B\" \"\"\n    \"a\" \"A\" \"x\"\n      \"a1\" \"N\" \"\"\n"
     "  \"c\" \"\" \"\"\n",
     ""},
    // A move that also changed the subtree below its top is still a move.
    {"OurRenameWithAChangeBelowMeetsTheirChangeBelow", "rename /a z\nset a1 --name N",
     "set a1 --description D",
     "\"r\" \"\" \"\"\n  \"b\" \"B\" \"\"\n  \"c\" \"\" \"\"\n  \"z\" -> \"a\" \"A\" \"x\"\n"
     "    \"a1\" \"N\" \"D\"\n",
     ""},
    {"TheirMoveWithAnAddBelow", "set b --name X", "move a /b\nadd /b/a n",
     "\"r\" \"\" \"\"\n  \"b\" \"X\" \"\"\n    \"a\" \"A\" \"x\"\n      \"a1\" \"\" \"\"\n"
     "      \"n\" \"\" \"\"\n  \"c\" \"\" \"\"\n",
     ""},
    {"TheirRemoveBelowTheirRenameAgainstOurChange", "set a1 --name N", "rename /a z\nremove a1",
     "\"r\" \"\" \"\"\n  \"b\" \"B\" \"\"\n  \"c\" \"\" \"\"\n  \"z\" -> \"a\" \"A\" \"x\"\n"
     "    \"a1\" \"N\" \"\"\n",
     "ours.xml: error: conflict at /a/a1: ours changed it or a node below it, theirs removed it; "
     "ours kept\n"},
    {"SameTextChangedTwoWays", "set b --name X", "set b --name Y",
     "\"r\" \"\" \"\"\n  \"a\" \"A\" \"x\"\n    \"a1\" \"\" \"\"\n  \"b\" \"X\" \"\"\n"
     "  \"c\" \"\" \"\"\n",
     "ours.xml: error: conflict at /b: ours set name \"X\", theirs set name \"Y\"; ours kept\n"},
    {"TheirChangeAgainstOurRemove", "remove a", "set a1 --name N\nset b --name X",
     "\"r\" \"\" \"\"\n  \"b\" \"X\" \"\"\n  \"c\" \"\" \"\"\n",
     "ours.xml: error: conflict at /a/a1: ours removed it, theirs set name \"N\"; ours kept\n"},
    {"TheirRemoveAgainstOurChange", "set a1 --name N", "remove a",
     "\"r\" \"\" \"\"\n  \"a\" \"A\" \"x\"\n    \"a1\" \"N\" \"\"\n  \"b\" \"B\" \"\"\n"
     "  \"c\" \"\" \"\"\n",
     "ours.xml: error: conflict at /a: ours changed it or a node below it, theirs removed it; "
     "ours kept\n"},
    {"TwoMovesOfOneNode", "move c /a", "move c /b",
     "\"r\" \"\" \"\"\n  \"a\" \"A\" \"x\"\n    \"a1\" \"\" \"\"\n    \"c\" \"\" \"\"\n"
     "  \"b\" \"B\" \"\"\n",
     "ours.xml: error: conflict at /c: ours moved it to /a/c, theirs moved it to /b/c; ours "
     "kept\n"},
    {"TwoNodesAddedAtOnePath", "add / d D", "add / d E",
     "\"r\" \"\" \"\"\n  \"a\" \"A\" \"x\"\n    \"a1\" \"\" \"\"\n  \"b\" \"B\" \"\"\n"
     "  \"c\" \"\" \"\"\n  \"d\" \"D\" \"\"\n",
     "ours.xml: error: conflict at /d: ours put another node there, theirs added it; ours "
     "kept\n"},
    {"AddUnderARemovedNode", "remove b", "add /b e",
     "\"r\" \"\" \"\"\n  \"a\" \"A\" \"x\"\n    \"a1\" \"\" \"\"\n  \"c\" \"\" \"\"\n",
     "ours.xml: error: conflict at /b/e: ours removed its parent, theirs added it; ours kept\n"},
    // Each side moves one node into the other: the second move would close a cycle.
    {"MovesIntoEachOther", "move b /c", "move c /b",
     "\"r\" \"\" \"\"\n  \"a\" \"A\" \"x\"\n    \"a1\" \"\" \"\"\n  \"c\" \"\" \"\"\n"
     "    \"b\" \"B\" \"\"\n",
     "ours.xml: error: conflict at /c: ours moved /b into it, theirs moved it to /b/c; ours "
     "kept\n"},
};

// Against BASE on the other side, either side comes out as it is: no change is lost or
// made up, whatever the side did.
TEST_P(MergeTest, OneSideAloneComesOutAsItIs) {
  vSidesMake();
  for (const std::string side : {"ours.xml", "theirs.xml"}) {
    const ToolRun oursAlone = run({"merge", "base.xml", side, "base.xml"});
    EXPECT_EQ(oursAlone.m_exitCode, 0) << side << ": " << oursAlone.m_sErr;
    EXPECT_EQ(oursAlone.m_sOut, run({"format", side}).m_sOut) << side;
    const ToolRun theirsAlone = run({"merge", "base.xml", "base.xml", side});
    EXPECT_EQ(theirsAlone.m_exitCode, 0) << side << ": " << theirsAlone.m_sErr;
    EXPECT_EQ(theirsAlone.m_sOut, run({"format", side}).m_sOut) << side;
  }
}

INSTANTIATE_TEST_SUITE_P(Merge, MergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return info.param.m_sName; });

// As git's driver the result replaces OURS (%A); -o writes it elsewhere and leaves OURS.
TEST_F(KaldefTest, MergeWritesWhereItIsTold) {
  vWrite("base.xml", kBase);
  ASSERT_EQ(run({"set", "base.xml", "b", "--name", "X", "-o", "ours.xml"}).m_exitCode, 0);
  ASSERT_EQ(run({"set", "base.xml", "c", "--name", "Y", "-o", "theirs.xml"}).m_exitCode, 0);
  const std::string ours = sRead("ours.xml");
  ToolRun result = run({"merge", "-o", "merged.xml", "base.xml", "ours.xml", "theirs.xml"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(sRead("ours.xml"), ours);
  result = run({"merge", "--git", "base.xml", "ours.xml", "theirs.xml"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(sRead("ours.xml"), sRead("merged.xml"));
  EXPECT_EQ(run({"get", "ours.xml", "c", "name"}).m_sOut, "Y\n");
}

}  // namespace
}  // namespace kal::tools::test
