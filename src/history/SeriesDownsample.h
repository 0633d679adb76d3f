#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/history/CarHistory.h"

namespace vornik::history {

// A stretch of time: from `fromMs` up to `toMs` (milliseconds since 1970 UTC).
struct TimeWindow {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
};

// What a line chart draws in one column: the lowest and the highest value the line takes
// in it, or nothing (a gap).
struct PlotColumn {
  bool present = false;
  float min = 0;
  float max = 0;
  friend bool operator==(const PlotColumn&, const PlotColumn&) = default;
};

// A channel of the kept rows reduced to `columns` equal columns of the window, so that a
// chart draws one bar per pixel column however many readings lie behind it. Each row is
// its first and its last reading (the same values); consecutive readings at most
// `gapMs` apart are joined by a straight line, further apart they leave a gap. A
// column's min and max are those of every reading inside it and of the lines that cross
// it, taken where they enter and leave it, so a short peak is never lost and neighbouring
// columns meet. Readings outside the window count only as ends of lines into it.
// Rows must be in time order (as the store answers them).
std::vector<PlotColumn> DownsampleSeries(std::span<const HistoryRow> rows, float CarReading::*channel,
                                         TimeWindow window, int columns, std::int64_t gapMs);

// The newest reading of the rows inside the window, if any: its time and value.
struct LatestValue {
  bool present = false;
  std::int64_t ms = 0;
  float value = 0;
};
LatestValue LatestIn(std::span<const HistoryRow> rows, float CarReading::*channel, TimeWindow window);
// The oldest reading inside the window.
LatestValue EarliestIn(std::span<const HistoryRow> rows, float CarReading::*channel, TimeWindow window);

}  // namespace vornik::history
