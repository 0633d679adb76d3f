#include "history/SeriesDownsample.h"

#include <algorithm>

namespace vornik::history {
namespace {

struct Sample {
  std::int64_t ms;
  float value;
};

class Columns {
 public:
  Columns(TimeWindow window, int count) : window_(window), count_(count), out_(static_cast<std::size_t>(count)) {}

  // The column holding the instant (the window's end belongs to the last one).
  int At(std::int64_t ms) const {
    // Windows are days long and columns a few thousand: the products stay far inside 64 bits.
    const std::int64_t index = (ms - window_.fromMs) * count_ / (window_.toMs - window_.fromMs);
    return static_cast<int>(std::clamp<std::int64_t>(index, 0, count_ - 1));
  }
  std::int64_t Start(int column) const { return window_.fromMs + (window_.toMs - window_.fromMs) * column / count_; }
  void Add(int column, float value) {
    PlotColumn& c = out_[static_cast<std::size_t>(column)];
    if (!c.present) {
      c = {true, value, value};
      return;
    }
    c.min = std::min(c.min, value);
    c.max = std::max(c.max, value);
  }
  // The straight line from p to q, over the part of it inside the window.
  void AddLine(Sample p, Sample q) {
    const std::int64_t begin = std::max(p.ms, window_.fromMs);
    const std::int64_t end = std::min(q.ms, window_.toMs);
    if (begin > end || q.ms <= p.ms) return;
    auto valueAt = [p, q](std::int64_t ms) {
      const double t = static_cast<double>(ms - p.ms) / static_cast<double>(q.ms - p.ms);
      return static_cast<float>(p.value + (q.value - p.value) * t);
    };
    const int first = At(begin);
    const int last = At(end);
    for (int c = first; c <= last; ++c) {
      const std::int64_t enter = std::max(begin, Start(c));
      const std::int64_t leave = std::min(end, c + 1 < count_ ? Start(c + 1) : window_.toMs);
      Add(c, valueAt(enter));
      Add(c, valueAt(leave));
    }
  }
  bool Inside(std::int64_t ms) const { return ms >= window_.fromMs && ms <= window_.toMs; }
  std::vector<PlotColumn> Take() { return std::move(out_); }

 private:
  TimeWindow window_;
  int count_;
  std::vector<PlotColumn> out_;
};

}  // namespace

std::vector<PlotColumn> DownsampleSeries(std::span<const HistoryRow> rows, float CarReading::*channel,
                                         TimeWindow window, int columns, std::int64_t gapMs) {
  if (columns <= 0 || window.toMs <= window.fromMs) return {};
  Columns out(window, columns);
  // Rows that ended long before the window lead no line into it: the search starts at
  // the last one that ended before the window begins.
  auto first = std::lower_bound(rows.begin(), rows.end(), window.fromMs,
                                [](const HistoryRow& row, std::int64_t from) { return row.lastMs < from; });
  if (first != rows.begin()) --first;
  bool havePrevious = false;
  Sample previous{0, 0};
  int previousColumn = -1;  // the previous sample's column, -1 outside the window
  int column = -1;          // the column found last, and its span
  std::int64_t columnStart = 0;
  std::int64_t columnEnd = 0;
  auto take = [&](Sample s, bool sameRow) {
    int at = -1;
    if (out.Inside(s.ms)) {
      // The samples come in time order: the column changes only past its end.
      if (column < 0 || s.ms >= columnEnd || s.ms < columnStart) {
        column = out.At(s.ms);
        columnStart = out.Start(column);
        columnEnd = column + 1 < columns ? out.Start(column + 1) : window.toMs + 1;
      }
      at = column;
      out.Add(at, s.value);
    }
    // Within one column a line's ends are the samples themselves; only a line that crosses
    // a column's edge, or comes in from outside, adds the values where it crosses.
    const bool joined = havePrevious && (sameRow || s.ms - previous.ms <= gapMs);
    if (joined && (at < 0 || at != previousColumn)) out.AddLine(previous, s);
    previous = s;
    previousColumn = at;
    havePrevious = true;
  };
  for (auto row = first; row != rows.end(); ++row) {
    const float value = row->reading.*channel;
    take({row->firstMs, value}, false);
    if (row->lastMs != row->firstMs) take({row->lastMs, value}, true);
    if (row->firstMs > window.toMs) break;  // the first one after the window ends the last line
  }
  return out.Take();
}

LatestValue LatestIn(std::span<const HistoryRow> rows, float CarReading::*channel, TimeWindow window) {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (row->firstMs > window.toMs) continue;
    if (row->lastMs < window.fromMs) break;
    return {true, std::min(row->lastMs, window.toMs), row->reading.*channel};
  }
  return {};
}

LatestValue EarliestIn(std::span<const HistoryRow> rows, float CarReading::*channel, TimeWindow window) {
  for (const HistoryRow& row : rows) {
    if (row.lastMs < window.fromMs) continue;
    if (row.firstMs > window.toMs) break;
    return {true, std::max(row.firstMs, window.fromMs), row.reading.*channel};
  }
  return {};
}

}  // namespace vornik::history
