#include "app/Script.h"

namespace vornik::app {
namespace {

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
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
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

}  // namespace vornik::app
