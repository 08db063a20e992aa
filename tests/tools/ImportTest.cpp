// kaldef import: the inverse of show --json.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// show --json | import and show --json-lines | import --json-lines give the canonical
// bytes of every document the reader takes.
TEST_F(KaldefTest, JsonRoundTripGivesTheCanonicalDocumentForTheWholeCorpus) {
  // Counts the documents that went through the round trip; it feeds the check at the end.
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KALDEF_CORPUS)) {
    const std::string file = entry.path().string();
    // The output of format is the expected value for both forms below. Its exit status also sorts
    // the corpus: a refused document has no canonical form to compare with.
    const ToolRun canonical = run({"format", file});
    if (canonical.m_exitCode != 0) {
      continue;  // a document the reader refuses
    }
    for (const std::string form : {"--json", "--json-lines"}) {
      const ToolRun json = run({"show", form, file});
      // A failing show ends the whole test here, since its output is the import's input. The
      // expectations below only record a failure, so the other forms and documents still run.
      ASSERT_EQ(json.m_exitCode, 0) << file;
      // A single JSON object is what import reads by default, so only the lines form needs its
      // option passed on.
      const std::vector<std::string> import =
          form == "--json" ? std::vector<std::string>{"import", "-"}
                           : std::vector<std::string>{"import", "--json-lines", "-"};
      const ToolRun imported = run(import, {.m_stdin = json.m_sOut});
      EXPECT_EQ(imported.m_exitCode, 0) << file << " " << form << ": " << imported.m_sErr;
      EXPECT_EQ(imported.m_sOut, canonical.m_sOut) << file << " " << form;
    }
    ++documents;
  }
  // Without a lower bound the test would pass on an empty directory, or if format refused every
  // document, because the loop body would then compare nothing.
  EXPECT_GT(documents, 20);
}

// The node picked by show becomes the definition element and gains the format attribute. Keys
// below it survive: chartreuse keeps its key "lime", which differs from its id, while olive needs
// no key attribute.
TEST_F(KaldefTest, ImportOfASubtreeMakesItTheRoot) {
  // The status of show is not checked here. If it failed without output, the file would be empty
  // and the import below would exit with 3.
  vWrite("greens.json", run({"show", "--json", KALDEF_SAMPLE, "greens"}).m_sOut);
  const ToolRun result = run({"import", "greens.json"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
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

struct BadJsonCase {
  const char* m_sName;
  std::string m_json;
  // Expected standard error after the "<stdin>:" prefix and without the final newline; the test
  // adds both.
  std::string m_sErr;
  bool m_boLines = false;  // read as JSON Lines
};

class BadJsonTest : public KaldefTest, public ::testing::WithParamInterface<BadJsonCase> {};

// Every case must exit with 3 and print nothing on standard output, so import may not write part
// of a document before it has met the error.
TEST_P(BadJsonTest, RefusedAtItsPlace) {
  const ToolRun result =
      run(GetParam().m_boLines ? std::vector<std::string>{"import", "--json-lines", "-"}
                               : std::vector<std::string>{"import", "-"},
          {.m_stdin = GetParam().m_json});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "");
  // The whole of standard error is compared, so exactly one error may be reported, even where the
  // rest of the input is bad too.
  EXPECT_EQ(result.m_sErr, "<stdin>:" + GetParam().m_sErr + "\n");
}

// Positions are line:column, both from 1. In MemberTwice the first member fills columns 2 to 10,
// the comma is 11 and the second "id" opens at 13, which is the place reported. DuplicateKey
// points at the brace of the second child, whose key "a" meets the id that serves the first child
// as key. With JSON Lines the first depth may be any number and sets the top: after 3 and 4, a 5
// would be allowed but 6 skips a level, and after a first depth of 1, another 1 would be a second
// top.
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
    {"NewerFormat", "{\"format\": 2, \"id\": \"a\"}",
     "1:12: error: this kaldef reads format 1 only"},
    {"FormatOfAChild", "{\"children\": [{\"format\": 1}]}",
     "1:16: error: unknown member \"format\""},
    {"LinesEmpty", "", "1:1: error: expected a JSON object before the end of the input", true},
    {"LinesWithoutDepth", "{\"id\": \"a\"}\n", "1:1: error: the line has no member \"depth\"",
     true},
    {"LinesTwoLevelsDown", "{\"depth\": 3}\n{\"depth\": 4}\n{\"depth\": 6}\n",
     "3:1: error: depth 6 is more than one level below the line before it (depth 4)", true},
    {"LinesSecondTop", "{\"depth\": 1}\n{\"depth\": 2}\n{\"depth\": 1}\n",
     "3:1: error: depth 1 is not below the first line's depth 1: a tree has one top", true},
    {"LinesTwoObjectsOnALine", "{\"depth\": 0} {\"depth\": 1}\n",
     "1:14: error: expected the end of the line after the object", true},
    {"LinesObjectOverTwoLines", "{\"depth\": 0,\n\"id\": \"a\"}\n",
     "1:13: error: expected a string", true},
    {"LinesLeadingZero", "{\"depth\": 01}", "1:11: error: expected a number from 0 to 4294967295",
     true},
    {"LinesNegativeDepth", "{\"depth\": -1}", "1:11: error: expected a number from 0 to 4294967295",
     true},
    {"LinesDuplicateKey",
     "{\"depth\": 0}\n{\"depth\": 1, \"id\": \"a\"}\n{\"depth\": 1, \"key\": \"a\"}\n",
     "3:1: error: a sibling has the key \"a\" already", true},
    {"LinesUnknownMember", "{\"depth\": 0, \"children\": []}",
     "1:14: error: unknown member \"children\"", true},
    {"LinesNewerFormat", "{\"format\": 2, \"depth\": 0}",
     "1:12: error: this kaldef reads format 1 only", true},
};

// The case name becomes part of the test name, so GoogleTest needs each one unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Import, BadJsonTest, ::testing::ValuesIn(kBadJsonCases),
                         [](const auto& info) { return info.param.m_sName; });

// Nothing was read, so the message carries no line and column, unlike the errors above.
TEST_F(KaldefTest, ImportOfAMissingFile) {
  const ToolRun result = run({"import", "missing.json"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sErr,
            "missing.json: error: cannot open \"missing.json\": No such file or directory\n");
}

// Nesting far deeper than JSON readers of other programs accept.
TEST_F(KaldefTest, DeepJsonRoundTrip) {
  // Deep enough that code recursing once per level would risk running out of stack.
  constexpr int kDepth = 100000;
  std::string document = "<definition id=\"root\">";
  // All the start tags come before any end tag, so the nodes form one chain, n1 in the root, n2 in
  // n1 and so on, and not a row of siblings.
  for (int i = 1; i <= kDepth; ++i) {
    document += "<node id=\"n" + std::to_string(i) + "\">";
  }
  for (int i = 1; i <= kDepth; ++i) {
    document += "</node>";
  }
  vWrite("deep.xml", document + "</definition>");
  const ToolRun json = run({"show", "--json", "deep.xml"});
  ASSERT_EQ(json.m_exitCode, 0);
  const ToolRun imported = run({"import", "-"}, {.m_stdin = json.m_sOut});
  EXPECT_EQ(imported.m_exitCode, 0) << imported.m_sErr;
  // Format of the same file gives the expected bytes, as in the corpus test.
  EXPECT_EQ(imported.m_sOut, run({"format", "deep.xml"}).m_sOut);
  const ToolRun lines = run({"show", "--json-lines", "deep.xml"});
  const ToolRun fromLines = run({"import", "--json-lines", "-"}, {.m_stdin = lines.m_sOut});
  EXPECT_EQ(fromLines.m_exitCode, 0) << fromLines.m_sErr;
  // The object form was compared with format above, so equality with it ties the lines form to the
  // canonical document too.
  EXPECT_EQ(fromLines.m_sOut, imported.m_sOut);
}

// -o writes only once the whole input is read, so the round trip may end where it
// started: a pipeline's > would have emptied the file before show read it.
TEST_F(KaldefTest, ImportIntoTheFileTheJsonCameFrom) {
  // Works on a copy, which leaves the sample unchanged as the left side of the diff below.
  vWrite("colours.xml", sSampleBytes());
  std::string json = run({"show", "--json", "colours.xml"}).m_sOut;
  // The 9 counts the seven letters and both quotes, so only a complete JSON string matches. Only
  // the first occurrence is replaced, and a missing one makes replace throw std::out_of_range.
  json.replace(json.find("\"Colours\""), 9, "\"Farben\"");
  const ToolRun result = run({"import", "-", "-o", "colours.xml"}, {.m_stdin = json});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(run({"get", "colours.xml", "/", "name"}).m_sOut, "Farben\n");
  // A single line of diff shows that the name of the root is all that changed on the way through
  // JSON.
  EXPECT_EQ(run({"diff", KALDEF_SAMPLE, "colours.xml"}).m_sOut,
            "~ / name \"Colours\" -> \"Farben\"\n");
}

}  // namespace
}  // namespace kal::tools::test
