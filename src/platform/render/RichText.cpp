/*
 * Parses a small markup into lines of plain and bold runs, then places those runs on lines that
 * fit a width. LayoutText takes the lines ParseRichText returns, cuts each into pieces with Words
 * and gathers them in a LineBuilder, which measures and emits every finished line. Each input line
 * yields at least one output line, so blank lines keep their place.
 */
#include "platform/render/RichText.h"

namespace vornik::render {
namespace {

// Keeps two rules for a parsed line: no run is empty, and neighbouring runs differ in weight. For
// "a<b></b>b" the empty bold run is skipped and the two letters join as "ab".
void Append(TextLine& line, std::string_view text, bool bold) {
  if (text.empty()) return;
  if (!line.empty() && line.back().bold == bold) {
    line.back().text += text;
  } else {
    line.push_back(TextRun{std::string(text), bold});
  }
}

struct Word {
  std::string text;  // the word with the spaces that follow it
  bool bold;
  bool startsRun;  // a word may continue the previous one across a font change
};

// Cuts a line into words, each with its trailing spaces. A word that changes font in the
// middle ("<b>12</b>km") becomes several pieces; only the first may start a new line.
std::vector<Word> Words(const TextLine& line) {
  std::vector<Word> words;
  // Carried across runs, so a font change alone does not start a word. "<b>12</b>km away" gives
  // "12" (may start a line), "km " (may not) and "away" (may).
  bool previousSpace = true;
  for (const TextRun& run : line) {
    std::string current;
    bool currentStarts = false;
    for (char c : run.text) {
      bool space = c == ' ';
      if (!space && previousSpace) {
        if (!current.empty()) words.push_back(Word{current, run.bold, currentStarts});
        current.clear();
        currentStarts = true;
      } else if (current.empty()) {
        // Spaces that open a run become a piece that cannot start a line, so they stay with the
        // text before them.
        currentStarts = false;
      }
      current += c;
      previousSpace = space;
    }
    if (!current.empty()) words.push_back(Word{current, run.bold, currentStarts});
  }
  return words;
}

// Strips only ' ', so tabs and other blanks stay. The result points into the argument's text.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Collects the pieces of one output line, merging those of equal weight. It holds references to
// the measuring function and the output list, so both must outlive it.
class LineBuilder {
 public:
  LineBuilder(const MeasureText& measure, std::vector<LaidLine>& out) : measure_(measure), out_(out) {}

  void Add(std::string_view text, bool bold) {
    if (!pieces_.empty() && pieces_.back().bold == bold) {
      pieces_.back().text += text;
    } else {
      pieces_.push_back(TextRun{std::string(text), bold});
    }
  }
  bool Empty() const { return pieces_.empty(); }

  // Places the collected pieces as one line; trailing spaces of a wrapped line are dropped.
  void Finish(bool trimEnd) {
    if (trimEnd) {
      // Pieces made only of spaces are removed whole, then the last one with text is shortened:
      // "ab " followed by "  " in another weight leaves "ab".
      while (!pieces_.empty()) {
        std::string_view t = TrimRight(pieces_.back().text);
        if (!t.empty()) {
          pieces_.back().text.resize(t.size());
          break;
        }
        pieces_.pop_back();
      }
    }
    LaidLine line;
    float x = 0;
    for (TextRun& p : pieces_) {
      // Measured after merging and trimming, so dropped spaces add no width, and before the text
      // is moved into the placed run.
      float w = measure_(p.text, p.bold);
      line.runs.push_back(PlacedRun{std::move(p.text), p.bold, x, w});
      x += w;
    }
    line.width = x;
    out_.push_back(std::move(line));
    // Leaves the builder empty for the next wrapped line.
    pieces_.clear();
  }

 private:
  const MeasureText& measure_;
  std::vector<LaidLine>& out_;
  std::vector<TextRun> pieces_;
};

}  // namespace

std::vector<TextLine> ParseRichText(std::string_view text, bool baseBold) {
  std::vector<TextLine> lines(1);
  int boldDepth = 0;
  std::size_t plainStart = 0;
  // Adds the text since the last tag at the current bold depth, so it must run before a tag
  // changes that depth or opens a new line.
  auto flushPlain = [&](std::size_t end) {
    Append(lines.back(), text.substr(plainStart, end - plainStart), baseBold || boldDepth > 0);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    std::size_t tagLength = 0;
    // Tags match exactly, by case and spacing, so "<B>" stays visible text.
    if (rest.starts_with("<br>")) {
      tagLength = 4;
    } else if (rest.starts_with("<br/>")) {
      tagLength = 5;
    } else if (rest.starts_with("<br />")) {
      tagLength = 6;
    } else if (rest.starts_with("\n")) {
      tagLength = 1;
    }
    if (tagLength > 0) {
      flushPlain(i);
      lines.emplace_back();
      i += tagLength;
      plainStart = i;
      continue;
    }
    if (rest.starts_with("<b>")) {
      flushPlain(i);
      ++boldDepth;
      i += 3;
      plainStart = i;
      continue;
    }
    if (rest.starts_with("</b>")) {
      flushPlain(i);
      if (boldDepth > 0) --boldDepth;
      i += 4;
      plainStart = i;
      continue;
    }
    ++i;
  }
  flushPlain(text.size());
  return lines;
}

std::vector<LaidLine> LayoutText(const std::vector<TextLine>& lines, float maxWidth, const MeasureText& measure) {
  std::vector<LaidLine> out;
  for (const TextLine& line : lines) {
    LineBuilder builder(measure, out);
    // Without a width limit the line is emitted untrimmed, trailing spaces included.
    if (maxWidth <= 0) {
      for (const TextRun& run : line) builder.Add(run.text, run.bold);
      builder.Finish(false);
      continue;
    }
    float lineWidth = 0;
    for (const Word& word : Words(line)) {
      // Tested without its trailing spaces, so a word that just fits is not pushed down by the
      // space after it.
      float wordWidth = measure(TrimRight(word.text), word.bold);
      // At one unit per character and a limit of 10, "aaaa bbbb cc" reaches 10 after "bbbb ", and
      // "cc" would make 12, so it moves to the next line. A piece that continues a word is added
      // whatever its width, which keeps the word together.
      if (word.startsRun && !builder.Empty() && lineWidth + wordWidth > maxWidth) {
        builder.Finish(true);
        lineWidth = 0;
      }
      builder.Add(word.text, word.bold);
      // This sum, spaces included, only decides the breaks; the stored widths come from Finish.
      lineWidth += measure(word.text, word.bold);
    }
    builder.Finish(true);
  }
  return out;
}

}  // namespace vornik::render
