// Runs inside markup that mean the same however long they are (white space inside a tag
// or the XML declaration, the leading zeros of a character reference) are let go of
// while a read fed in blocks waits for the rest of the markup, and what the reader must
// hold whole (a name, a value of the declaration, a value's text) is held to the text
// limit: the reader's buffers stay about a block large however long the run, and the
// result (the tree, or the refusal with its message, line, column and offset) is the
// result of the same bytes read whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "DocumentReader.h"
#include "TreeSupport.h"
#include "support/TreePicture.h"

namespace kal::definition::xml::details {
namespace {

using definition::test::sUtf16Make;

constexpr std::size_t kRunBytes = 8 * 1024 * 1024;
constexpr std::size_t kBlock = 65537;  // odd, so that runs and pieces are cut anywhere
constexpr std::size_t kHeldAllowed = 2 * 1024 * 1024;

// A piece of the document: `m_text`, repeated to about kRunBytes when `m_boRun`.
struct Piece {
  std::string m_text;
  bool m_boRun = false;
};

struct RunCase {
  std::string m_sName;
  std::vector<Piece> m_pieces;
  std::string m_sError;  // the refusal's message; empty when the document loads
  ReadOptions m_options = ReadOptions();
  bool m_boUtf16 = false;
};

void PrintTo(const RunCase& run, std::ostream* pStream) {
  *pStream << run.m_sName;
}

Piece run(std::string text) {
  return {std::move(text), true};
}

ReadOptions textBytes(std::size_t count) {
  ReadOptions options;
  options.m_textBytesMax = count;
  return options;
}

std::string documentMake(const RunCase& run) {
  std::string document;
  for (const Piece& piece : run.m_pieces) {
    const std::size_t repeats = piece.m_boRun ? kRunBytes / piece.m_text.size() : 1;
    for (std::size_t i = 0; i < repeats; ++i) {
      document += piece.m_text;
    }
  }
  return run.m_boUtf16 ? sUtf16Make(document, false) : document;
}

class MarkupRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(MarkupRunTest, IsLetGoOfAndReadsAsTheWholeInput) {
  const RunCase& run = GetParam();
  const std::string document = documentMake(run);

  DocumentReader whole(run.m_options);
  const bool boWhole = whole.boWholeRead(document);
  EXPECT_EQ(boWhole, run.m_sError.empty()) << whole.resultGet().m_sMessage;
  EXPECT_EQ(whole.resultGet().m_sMessage, run.m_sError);

  DocumentReader fed(run.m_options);
  std::size_t held = 0;
  bool boMore = true;
  for (std::size_t at = 0; boMore && at < document.size(); at += kBlock) {
    const std::size_t count = std::min(kBlock, document.size() - at);
    std::copy_n(document.data() + at, count, fed.roomGet(count).data());
    boMore = fed.boAdded(count);
    held = std::max(held, fed.bytesHeldGet());
  }
  const bool boFed = boMore && fed.boEnd();
  EXPECT_LT(held, kHeldAllowed) << "the reader held " << held << " bytes";
  ASSERT_EQ(boFed, boWhole) << fed.resultGet().m_sMessage;
  const ReadResult& expected = whole.resultGet();
  const ReadResult& result = fed.resultGet();
  EXPECT_EQ(result.m_status, expected.m_status);
  EXPECT_EQ(result.m_sMessage, expected.m_sMessage);
  EXPECT_EQ(result.m_line, expected.m_line);
  EXPECT_EQ(result.m_column, expected.m_column);
  EXPECT_EQ(result.m_columnUtf16, expected.m_columnUtf16);
  EXPECT_EQ(result.m_offset, expected.m_offset);
  if (boWhole) {
    EXPECT_EQ(kal::test::treePicture(fed.treeGet().m_root),
              kal::test::treePicture(whole.treeGet().m_root));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MarkupRunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        {"SpacesBetweenAttributes", {{"<definition id=\"a\""}, run(" "), {"name=\"b\"/>"}}, ""},
        {"LineEndsAroundTheEquals",
         {{"<definition id"}, run("\r\n"), {"="}, run("\n\t"), {"\"a\"/>"}},
         ""},
        {"SpaceEndingTags",
         {{"<definition><node id=\"a\""}, run("\t"), {"/></definition"}, run(" "), {">"}},
         ""},
        {"SpacesInTheDeclaration",
         {{"<?xml"},
          run(" "),
          {"version=\"1.0\""},
          run("\r"),
          {"encoding=\"UTF-8\""},
          run("\n"),
          {"?><definition id=\"\xC3\xA9\"/>"}},
         ""},
        {"SpacesInALatin1Declaration",
         {{"<?xml version=\"1.0\""},
          run(" "),
          {"encoding=\"ISO-8859-1\"?><definition id=\"\xE9\"/>"}},
         ""},
        {"Utf16SpacesBetweenAttributes",
         {{"<definition id=\"\xE2\x82\xAC\""}, run("\r\n "), {"name=\"b\"/>"}},
         "",
         ReadOptions(),
         true},
        {"ZerosOfReferencesInAValue",
         {{"<definition id=\"&#"}, run("0"), {"65;&#x"}, run("0"), {"42;\"/>"}},
         ""},
        {"ZerosOfAReferenceInContent", {{"<definition>&#x"}, run("0"), {"20;</definition>"}}, ""},
        // Refusals placed after the runs, before them, and between two of them.
        {"UnknownAttributeAfterLineEnds",
         {{"<definition id=\"a\"\n"}, run("\r\n"), {" \xC3\xA9t\xC3\xA9=\"b\"/>"}},
         "unknown attribute '\xC3\xA9t\xC3\xA9'"},
        {"DuplicateAttributeAfterTwoRuns",
         {{"<definition"}, run("\n"), {"id=\"a\""}, run("\r"), {"id=\"b\"/>"}},
         "duplicate attribute 'id'"},
        {"DuplicateKeyBeforeARun",
         {{"<definition><node id=\"a\"/>\n<node"}, run(" "), {"id=\"a\"/></definition>"}},
         "duplicate key 'a'"},
        {"ReferencePastTheLastCharacter",
         {{"<definition id=\"&#"}, run("0"), {"1114112;\"/>"}},
         "reference to a character XML does not allow"},
        {"CutInTheRun",
         {{"<definition id=\"a\""}, run(" ")},
         "unexpected end of input in a start tag"},
        // What is held whole is held to the limit.
        {"LongName",
         {{"<definition><node"}, run("n")},
         "a name is longer than the limit of 4096 bytes",
         textBytes(4096)},
        {"LongInstructionTarget",
         {{"<?pi"}, run("-"), {"?><definition/>"}},
         "a name is longer than the limit of 4096 bytes",
         textBytes(4096)},
        {"LongDeclarationValue",
         {{"<?xml version=\"1."}, run("0"), {"\"?><definition/>"}},
         "a value in the XML declaration is longer than the limit of 4096 bytes",
         textBytes(4096)},
        {"ValueLongAsWritten",
         {{"<definition id=\""}, run("&#00000000000000000000000000000065;"), {"\"/>"}},
         "an attribute value is longer than the limit of 4096 bytes",
         textBytes(4096)},
    }),
    [](const auto& info) { return info.param.m_sName; });

}  // namespace
}  // namespace kal::definition::xml::details
