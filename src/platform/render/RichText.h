#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::render {

// A piece of text in one font.
struct TextRun {
  std::string text;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};
using TextLine = std::vector<TextRun>;

// Splits rich text into lines of runs:
//
//   markup                 | effect
//   -----------------------|-----------------------------------------------------------
//   "<br>", "<br/>", "\n"  | ends the line (an empty line stays as an empty line)
//   "<b>" ... "</b>"       | the runs between are bold (nesting counts; a stray "</b>"
//                          | is ignored)
//   any other "<...>"      | kept as visible text
//
// baseBold makes every run bold (a bold text element). Runs of one line never hold a tag.
std::vector<TextLine> ParseRichText(std::string_view text, bool baseBold);

// A run placed on a line, x and width in the measuring unit (pixels of the font).
struct PlacedRun {
  std::string text;
  bool bold = false;
  float x = 0;
  float width = 0;
};
struct LaidLine {
  std::vector<PlacedRun> runs;
  float width = 0;
};

using MeasureText = std::function<float(std::string_view text, bool bold)>;

// Lays the lines out; with maxWidth > 0 a line longer than maxWidth breaks at the spaces
// before the word that would cross it (a single word wider than maxWidth stays whole on
// its own line, spaces at a break are dropped). Neighbouring pieces of one font merge into
// one run. maxWidth <= 0 keeps every line whole.
std::vector<LaidLine> LayoutText(const std::vector<TextLine>& lines, float maxWidth, const MeasureText& measure);

}  // namespace vornik::render
