// kaldef import: the inverse of show --json.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// show --json | import gives the canonical bytes of every document the reader takes.
TEST_F(KaldefTest, JsonRoundTripGivesTheCanonicalDocumentForTheWholeCorpus) {
  // Counts the documents that went the whole way round. Without the check after the loop, an empty
  // corpus directory or a format that fails on everything would skip every comparison and still
  // pass.
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KALDEF_CORPUS)) {
    const std::string file = entry.path().string();
    const ToolRun canonical = run({"format", file});
    if (canonical.m_exitCode != 0) {
      continue;  // a document the reader refuses
    }
    // An assertion that ends the test, because import has nothing meaningful to read once show has
    // failed.
    const ToolRun json = run({"show", "--json", file});
    ASSERT_EQ(json.m_exitCode, 0) << file;
    // The JSON goes straight from one run's output to the next run's standard input, so the
    // comparison below covers both directions at once.
    const ToolRun imported = run({"import", "-"}, {.m_stdin = json.m_sOut});
    EXPECT_EQ(imported.m_exitCode, 0) << file << ": " << imported.m_sErr;
    EXPECT_EQ(imported.m_sOut, canonical.m_sOut) << file;
    ++documents;
  }
  EXPECT_GT(documents, 20);
}

TEST_F(KaldefTest, ImportOfASubtreeMakesItTheRoot) {
  // Only the subtree of greens is written. The run that follows finds the file by its bare name,
  // and errors would quote that name.
  vWrite("greens.json", run({"show", "--json", KALDEF_SAMPLE, "greens"}).m_sOut);
  const ToolRun result = run({"import", "greens.json"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  // The new root carries no key attribute. Among its children only chartreuse has one, since its
  // key "lime" differs from its identifier; olive's key equals its identifier and is left out.
  EXPECT_EQ(result.m_sOut,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<definition format=\"1\" id=\"greens\" name=\"Greens\" description=\"\">\n"
            "  <node key=\"lime\" id=\"chartreuse\" name=\"Chartreuse\" description=\"#7fff00, "
            "listed as “lime” before\"/>\n"
            "  <node id=\"olive\" name=\"Olive\" description=\"#808000\"/>\n"
            "</definition>\n");
}

// Members in any order, absent texts empty, escapes and surrogate pairs decoded, a child
// without a key keyed by its identifier.
TEST_F(KaldefTest, ImportTakesAnyValidLayout) {
  const ToolRun result =
      run({"import", "-"},
          {.m_stdin = " {\"children\":[{\"children\": [], \"id\": \"b\", \"key\": \"k\"},\r\n"
                      "{\"name\": \"\\u00e9\\ud83d\\ude00\\t\\/\", \"id\": \"a\"}], "
                      "\"id-base64\": \"/w==\"}\n\n"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<definition format=\"1\" id-base64=\"/w==\" name=\"\" description=\"\">\n"
            "  <node id=\"a\" name=\"\xC3\xA9\xF0\x9F\x98\x80&#9;/\" description=\"\"/>\n"
            "  <node key=\"k\" id=\"b\" name=\"\" description=\"\"/>\n"
            "</definition>\n");
}

// One malformed input and the refusal it must give.
struct BadJsonCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* m_sName;
  std::string m_json;
  // The message from line and column on; the test adds the "<stdin>:" before it and the newline
  // after it.
  std::string m_sErr;
};

class BadJsonTest : public KaldefTest, public ::testing::WithParamInterface<BadJsonCase> {};

TEST_P(BadJsonTest, RefusedAtItsPlace) {
  const ToolRun result = run({"import", "-"}, {.m_stdin = GetParam().m_json});
  EXPECT_EQ(result.m_exitCode, 3);
  // Nothing may reach standard output, even when the fault comes after members that were read
  // without trouble.
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "<stdin>:" + GetParam().m_sErr + "\n");
}

// Line and column count from 1 and point at the part at fault. In MemberTwice that is the second
// name, at column 13; in BadBase64 it is the opening quote of the value, at column 17. In
// DuplicateKey it is the second child's brace, at column 28: the first child has no key and so
// already holds "a" through its identifier.
const BadJsonCase kBadJsonCases[] = {
    {"Empty", "", "1:1: error: expected a JSON object before the end of the input"},
    {"NotAnObject", "[]", "1:1: error: expected a JSON object"},
    // A stream that is no JSON is refused at its first byte, not read to its end.
    {"EndlessGarbage", std::string(1 << 22, 'y'), "1:1: error: expected a JSON object"},
    {"UnknownMember", "{\"id\": \"a\",\n \"colour\": \"red\"}",
     "2:2: error: unknown member \"colour\""},
    {"MemberTwice", "{\"id\": \"a\", \"id\": \"b\"}", "1:13: error: member \"id\" given twice"},
    {"TextAndBase64", "{\"id\": \"a\", \"id-base64\": \"YQ==\"}",
     "1:13: error: member \"id\" given twice"},
    {"BadBase64", "{\"name-base64\": \"YQ=\"}",
     "1:17: error: member \"name-base64\" is not canonical base64"},
    {"NumberAsText", "{\"id\": 5}", "1:8: error: expected a string"},
    {"DuplicateKey", "{\"children\": [{\"id\": \"a\"}, {\"key\": \"a\"}]}",
     "1:28: error: a sibling has the key \"a\" already"},
    {"LoneSurrogate", "{\"id\": \"\\ud800x\"}", "1:9: error: a high surrogate without a low one"},
    {"InvalidUtf8", "{\"id\": \"\xFF\"}", "1:8: error: a string that is not valid UTF-8"},
    {"RawControl", "{\"id\": \"a\tb\"}",
     "1:10: error: a control character in a string must be escaped"},
    {"Unterminated", "{\"id\": \"abc", "1:8: error: unterminated string"},
    {"TrailingText", "{}\n{}", "2:1: error: text after the JSON object"},
    {"MissingComma", "{\"id\": \"a\" \"name\": \"b\"}", "1:12: error: expected ',' or '}'"},
    {"TrailingComma", "{\"children\": [{},]}", "1:18: error: expected a child object"},
};

INSTANTIATE_TEST_SUITE_P(Import, BadJsonTest, ::testing::ValuesIn(kBadJsonCases),
                         [](const auto& info) { return info.param.m_sName; });

TEST_F(KaldefTest, ImportOfAMissingFile) {
  // The message has no line and column, as no byte was ever read.
  const ToolRun result = run({"import", "missing.json"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sErr,
            "missing.json: error: cannot open \"missing.json\": No such file or directory\n");
}

// Nesting far deeper than JSON readers of other programs accept.
TEST_F(KaldefTest, DeepJsonRoundTrip) {
  // A step that took a stack frame for each level would need 100000 of them here, in the XML
  // reader, the JSON writer or the JSON reader alike.
  constexpr int kDepth = 100000;
  std::string document = "<definition id=\"root\">";
  for (int i = 1; i <= kDepth; ++i) {
    document += "<node id=\"n" + std::to_string(i) + "\">";
  }
  // Closes as many nodes as the loop above opened; the root's own end tag is added when the file
  // is written.
  for (int i = 1; i <= kDepth; ++i) {
    document += "</node>";
  }
  vWrite("deep.xml", document + "</definition>");
  const ToolRun json = run({"show", "--json", "deep.xml"});
  ASSERT_EQ(json.m_exitCode, 0);
  const ToolRun imported = run({"import", "-"}, {.m_stdin = json.m_sOut});
  EXPECT_EQ(imported.m_exitCode, 0) << imported.m_sErr;
  // The expected text comes from format, since the document built above is on one line and not in
  // canonical layout.
  EXPECT_EQ(imported.m_sOut, run({"format", "deep.xml"}).m_sOut);
}

}  // namespace
}  // namespace kal::tools::test
