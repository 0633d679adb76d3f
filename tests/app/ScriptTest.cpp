/*
 * Checks how script text is turned into commands, first from strings with ParseScript, then from
 * files with ReadScriptFile, which also puts included files in place. Both give back a ScriptParse
 * that is either Ok with its commands or carries an error text, so the tests look at Ok or the
 * error before they rely on the commands. The file tests write their scripts into a temporary
 * folder that is made and removed around each test.
 */
#include <gtest/gtest.h>

#include "app/Script.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace vornik::app {
namespace {

// For a case with an error, `expected` stays empty and is not compared.
struct ParseCase {
  const char* name;
  const char* text;
  std::vector<std::vector<std::string>> expected;  // verb then arguments, per command
  const char* error;                               // expected error, or "" for none
};

TEST(ParseScript, ReadsWordsQuotesCommentsAndLines) {
  const ParseCase cases[] = {
      {"empty", "", {}, ""},
      {"blank lines and comments", "\n  # setup\n\n", {}, ""},
      {"words",
       "tap MainScreen/addSlide/addPageButton\nframes 30",
       {{"tap", "MainScreen/addSlide/addPageButton"}, {"frames", "30"}},
       ""},
      {"quoted text with blanks", "type //serialInput \"AB 1234\"", {{"type", "//serialInput", "AB 1234"}}, ""},
      {"escapes", R"(expect x text "say \"hi\" \\ ok")", {{"expect", "x", "text", "say \"hi\" \\ ok"}}, ""},
      {"rich text stays as it is",
       R"(expect p text "Klicke auf das<br><b>PLUS</b>")",
       {{"expect", "p", "text", "Klicke auf das<br><b>PLUS</b>"}},
       ""},
      {"hash inside quotes is text", "echo \"#1\" # comment", {{"echo", "#1"}}, ""},
      {"empty quoted word", "type x \"\"", {{"type", "x", ""}}, ""},
      {"carriage returns", "frames 1\r\nframes 2\r\n", {{"frames", "1"}, {"frames", "2"}}, ""},
      {"unclosed quote", "frames 1\ntype x \"abc", {}, "line 2: unclosed quote"},
  };
  for (const auto& c : cases) {
    ScriptParse parse = ParseScript(c.text);
    EXPECT_EQ(parse.error, c.error) << c.name;
    // After an error there is nothing more to compare, and the error itself was checked above.
    if (!parse.Ok()) continue;
    // Must stop the test on a mismatch, since the loop below uses the expected count to index the
    // commands.
    ASSERT_EQ(parse.commands.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      // Joins verb and arguments into one list, the shape that `expected` is written in.
      std::vector<std::string> got{parse.commands[i].verb};
      got.insert(got.end(), parse.commands[i].args.begin(), parse.commands[i].args.end());
      EXPECT_EQ(got, c.expected[i]) << c.name;
    }
  }
}

TEST(ParseScript, KeepsLineNumbersAndRefusesOversizedInput) {
  ScriptParse parse = ParseScript("# one\n\nframes 3\n");
  ASSERT_EQ(parse.commands.size(), 1u);
  // Comments and blank lines produce no command but still count as lines.
  EXPECT_EQ(parse.commands[0].line, 3);
  EXPECT_EQ(ParseScript(std::string(5000, 'x')).error, "line 1: longer than 4096 bytes");
  // Two MiB of line ends hold no long line, so it is the total size that must be refused here.
  EXPECT_FALSE(ParseScript(std::string(2 * 1024 * 1024, '\n')).Ok());
}

// Script files in a folder of their own.
class ScriptFiles : public ::testing::Test {
 protected:
  // The random number keeps test runs going on at the same time out of each other's files. Making
  // "shared" makes the folder above it as well.
  void SetUp() override {
    std::random_device random;
    folder = std::filesystem::temp_directory_path() / ("vornik-scripts-" + std::to_string(random()));
    std::filesystem::create_directories(folder / "shared");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Written in binary so the bytes, and with them the sizes, are exactly those of `text`. The
  // stream is a temporary and closes at the end of its statement, so the file is complete when its
  // path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  }
  std::filesystem::path folder;
};

TEST_F(ScriptFiles, AnIncludeIsReplacedByTheFilesCommandsInPlaceEachWithItsOwnFileAndLine) {
  const std::string inner = Write("shared/inner.vsi", "# inner\nframes 2\n");
  // "inner.vsi" is named without a folder and found in "shared", next to the file that includes
  // it, not next to main.vs.
  const std::string preamble = Write("shared/sign-in.vsi", "seconds 2\ninclude inner.vsi\ntap //loginButton\n");
  const std::string script = Write("main.vs", "# main\ninclude shared/sign-in.vsi\nframes 9\n");
  ScriptParse parse = ReadScriptFile(script);
  ASSERT_TRUE(parse.Ok()) << parse.error;
  struct Expected {
    std::string verb;
    std::string file;
    int line;
  };
  const std::vector<Expected> expected{
      {"seconds", preamble, 1}, {"frames", inner, 2}, {"tap", preamble, 3}, {"frames", script, 3}};
  ASSERT_EQ(parse.commands.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(parse.commands[i].verb, expected[i].verb) << i;
    EXPECT_EQ(std::filesystem::path(parse.commands[i].file), std::filesystem::path(expected[i].file)) << i;
    EXPECT_EQ(parse.commands[i].line, expected[i].line) << i;
  }
}

TEST_F(ScriptFiles, BadIncludesStopTheReadAndSayWhere) {
  struct Case {
    std::string name;
    std::string text;
    std::string errorPart;
  };
  // A file that includes itself would never end; the limit on depth is what stops it.
  Write("loop.vsi", "include loop.vsi\n");
  Write("broken.vsi", "type x \"open\n");
  const std::vector<Case> cases{
      {"missing_file", "include nowhere.vsi\n", "line 1: include: cannot read"},
      {"no_file_named", "frames 1\ninclude\n", "line 2: include: needs one file"},
      {"two_files", "include a b\n", "needs one file"},
      {"nesting_without_end", "include loop.vsi\n", "includes nest deeper than 4"},
      {"error_in_the_included_file", "include broken.vsi\n", "broken.vsi line 1: unclosed quote"},
  };
  for (const Case& c : cases) {
    ScriptParse parse = ReadScriptFile(Write(c.name + ".vs", c.text));
    EXPECT_FALSE(parse.Ok()) << c.name;
    // Nothing is handed out even when good lines came first, as with "frames 1" in no_file_named.
    EXPECT_TRUE(parse.commands.empty()) << c.name;
    EXPECT_NE(parse.error.find(c.errorPart), std::string::npos) << c.name << ": " << parse.error;
  }
}

TEST_F(ScriptFiles, AScriptWithItsIncludesStaysWithinOneMebibyte) {
  // 614400 bytes: one copy stays below the 1048576 of a MiB, two come to 1228800. The same file
  // therefore counts again each time it is included.
  const std::string half(600 * 1024, '\n');
  Write("half.vsi", half);
  EXPECT_TRUE(ReadScriptFile(Write("one.vs", "include half.vsi\n")).Ok());
  ScriptParse twice = ReadScriptFile(Write("two.vs", "include half.vsi\ninclude half.vsi\n"));
  EXPECT_NE(twice.error.find("larger than 1 MiB"), std::string::npos) << twice.error;
}

}  // namespace
}  // namespace vornik::app
