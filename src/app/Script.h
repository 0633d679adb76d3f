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

}  // namespace vornik::app
