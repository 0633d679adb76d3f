#include <gtest/gtest.h>

#include "app/Script.h"

namespace vornik::app {
namespace {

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
      {"words", "tap MainScreen/addSlide/addPageButton\nframes 30",
       {{"tap", "MainScreen/addSlide/addPageButton"}, {"frames", "30"}}, ""},
      {"quoted text with blanks", "type //serialInput \"AB 1234\"", {{"type", "//serialInput", "AB 1234"}}, ""},
      {"escapes", R"(expect x text "say \"hi\" \\ ok")", {{"expect", "x", "text", "say \"hi\" \\ ok"}}, ""},
      {"rich text stays as it is", R"(expect p text "Klicke auf das<br><b>PLUS</b>")",
       {{"expect", "p", "text", "Klicke auf das<br><b>PLUS</b>"}}, ""},
      {"hash inside quotes is text", "echo \"#1\" # comment", {{"echo", "#1"}}, ""},
      {"empty quoted word", "type x \"\"", {{"type", "x", ""}}, ""},
      {"carriage returns", "frames 1\r\nframes 2\r\n", {{"frames", "1"}, {"frames", "2"}}, ""},
      {"unclosed quote", "frames 1\ntype x \"abc", {}, "line 2: unclosed quote"},
  };
  for (const auto& c : cases) {
    ScriptParse parse = ParseScript(c.text);
    EXPECT_EQ(parse.error, c.error) << c.name;
    if (!parse.Ok()) continue;
    ASSERT_EQ(parse.commands.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      std::vector<std::string> got{parse.commands[i].verb};
      got.insert(got.end(), parse.commands[i].args.begin(), parse.commands[i].args.end());
      EXPECT_EQ(got, c.expected[i]) << c.name;
    }
  }
}

TEST(ParseScript, KeepsLineNumbersAndRefusesOversizedInput) {
  ScriptParse parse = ParseScript("# one\n\nframes 3\n");
  ASSERT_EQ(parse.commands.size(), 1u);
  EXPECT_EQ(parse.commands[0].line, 3);
  EXPECT_EQ(ParseScript(std::string(5000, 'x')).error, "line 1: longer than 4096 bytes");
  EXPECT_FALSE(ParseScript(std::string(2 * 1024 * 1024, '\n')).Ok());
}

}  // namespace
}  // namespace vornik::app
