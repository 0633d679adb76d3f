/*
 * Turns the text of a headless script into a flat list of commands. ParseScript cuts the text into
 * lines and SplitLine cuts a line into words, the first being the verb and the rest its arguments.
 * For files, FileReader runs the same parse and puts an included file's commands where the include
 * line stood, so the finished list holds no include. The first error ends the work and climbs back
 * as text, gaining the place of the include at each level.
 */
#include "app/Script.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vornik::app {
namespace {

// Used twice: as the limit for one text and as the budget a script file shares with its includes.
constexpr std::size_t MaxScriptBytes = 1024 * 1024;
constexpr std::size_t MaxLineBytes = 4096;

// Splits one line into words; returns false with a message for an unclosed quote.
bool SplitLine(std::string_view line, std::vector<std::string>& words, std::string& problem) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Seen only where a word would begin: a#b is one word, while a #b is just a.
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        // A backslash before any other character is kept as it is, so "\n" stays two characters.
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          word += d;
        }
      }
      if (!closed) {
        problem = "unclosed quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    // An empty pair of quotes reaches this too, which is how a script passes an empty argument.
    words.push_back(std::move(word));
  }
  return true;
}

}  // namespace

ScriptParse ParseScript(std::string_view text) {
  ScriptParse parse;
  if (text.size() > MaxScriptBytes) {
    parse.error = "line 1: the script is larger than 1 MiB";
    return parse;
  }
  int lineNumber = 0;
  std::size_t start = 0;
  // With <= a text ending in a newline gets one last empty line, which yields no command; the
  // break below then ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++lineNumber;
    if (line.size() > MaxLineBytes) {
      parse.error = "line " + std::to_string(lineNumber) + ": longer than 4096 bytes";
      return parse;
    }
    std::vector<std::string> words;
    std::string problem;
    if (!SplitLine(line, words, problem)) {
      parse.error = "line " + std::to_string(lineNumber) + ": " + problem;
      return parse;
    }
    if (!words.empty()) {
      ScriptCommand command;
      command.line = lineNumber;
      command.verb = std::move(words.front());
      command.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
      parse.commands.push_back(std::move(command));
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return parse;
}

namespace {

struct FileReader {
  std::size_t bytesLeft = MaxScriptBytes;

  // Reads `path` and splices in its includes; `error` names the file and line at fault.
  bool Read(const std::filesystem::path& path, int depth, std::vector<ScriptCommand>& out, std::string& error) {
    std::string text;
    if (!Load(path, text, error)) return false;
    ScriptParse parse = ParseScript(text);
    if (!parse.Ok()) {
      error = path.string() + " " + parse.error;
      return false;
    }
    for (ScriptCommand& command : parse.commands) {
      command.file = path.string();
      if (command.verb != "include") {
        out.push_back(std::move(command));
        continue;
      }
      const std::string at = path.string() + " line " + std::to_string(command.line) + ": include: ";
      if (command.args.size() != 1) {
        error = at + "needs one file";
        return false;
      }
      // The file first named has depth 0, so files at depths 1 to 4 are read and an include in the
      // last is refused. This also ends a circle of includes.
      if (depth >= MaxIncludeDepth) {
        error = at + "includes nest deeper than " + std::to_string(MaxIncludeDepth);
        return false;
      }
      std::string inner;
      if (!Read(path.parent_path() / command.args[0], depth + 1, out, inner)) {
        error = at + inner;
        return false;
      }
    }
    return true;
  }

  bool Load(const std::filesystem::path& path, std::string& text, std::string& error) {
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    if (failure) {
      error = "cannot read " + path.string() + ": " + failure.message();
      return false;
    }
    if (size > bytesLeft) {
      error = "the script with its includes is larger than 1 MiB";
      return false;
    }
    // Taken off before reading and not given back: a file included twice counts twice.
    bytesLeft -= static_cast<std::size_t>(size);
    std::ifstream file(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
      error = "cannot read " + path.string();
      return false;
    }
    return true;
  }
};

}  // namespace

ScriptParse ReadScriptFile(const std::string& path) {
  ScriptParse parse;
  FileReader reader;
  // Read appends as it goes, so a failure would otherwise leave half a script.
  if (!reader.Read(path, 0, parse.commands, parse.error)) parse.commands.clear();
  return parse;
}

}  // namespace vornik::app
