#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornik::app {

// One command of a headless script: a verb and its arguments, with the line it came from.
struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
  std::string file;  // the script it came from; empty for a text read by ParseScript
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." when the text could not be read
  bool Ok() const { return error.empty(); }
};

// Reads a script: one command a line, words separated by blanks, "double quoted" words
// with \" and \\ escapes, "#" starting a comment outside quotes, blank lines ignored.
// A script is at most 1 MiB and a line at most 4096 bytes.
ScriptParse ParseScript(std::string_view text);

// Reads the script file and what it includes: a line `include PATH` (PATH relative to the
// folder of the file it stands in) is replaced by the commands of that file, so that
// scripts share a preamble such as signing in. Every command carries its file. Includes
// nest at most MaxIncludeDepth deep; the files read together stay within 1 MiB.
inline constexpr int MaxIncludeDepth = 4;
ScriptParse ReadScriptFile(const std::string& path);

}  // namespace vornik::app
