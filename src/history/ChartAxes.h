#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "history/SeriesDownsample.h"

namespace vornik::history {

// The three stretches the history panel shows, each ending now.
enum class ChartSpan { Day, Week, Month };  // 24 h, 7 days, 30 days
TimeWindow WindowEnding(std::int64_t nowMs, ChartSpan span);

// A mark on the time axis and its label, in German form:
//
//   span  | a tick at                                   | label
//   ------|---------------------------------------------|----------
//   Day   | every local 00:00, 06:00, 12:00 and 18:00   | "06:00"
//   Week  | every local midnight                        | "Mo" (the day that begins;
//         |                                             | dates would not fit seven)
//   Month | every seventh local midnight, counting back | "28.12."
//         | from the last one in the window             |
//
// Local is the wall clock's offset from UTC at the window's end (a change of summer time
// within the window moves its ticks by an hour).
struct TimeTick {
  std::int64_t ms = 0;
  std::string label;
  friend bool operator==(const TimeTick&, const TimeTick&) = default;
};
std::vector<TimeTick> TimeTicks(TimeWindow window, ChartSpan span, int utcOffsetSeconds);

// The value axis from 0 to a round top at or above the highest value (at least
// `smallestTop`), with ticks at a round step (1, 2, 2.5 or 5 times a power of ten) that
// gives three to five steps.
struct ValueAxis {
  float top = 0;
  std::vector<float> ticks;  // from 0 up to top
  friend bool operator==(const ValueAxis&, const ValueAxis&) = default;
};
ValueAxis ValueAxisFor(float highest, float smallestTop);

// A number as German texts write it: "1.234", "-5", "2,5" (at most one decimal).
std::string GermanNumber(double value);

// The bar chart's buckets: the kilometres driven in each local hour (Day) or local day
// (Week, Month) of the window, the first one cut at the window's start. A bucket's
// distance is the sum of the odometer's steps between consecutive readings that end in
// it; a step back is a new odometer turn (from 90000 or more to below 10000: the five
// digits wrapped) or counts nothing.
struct DistanceBucket {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  float km = 0;
  friend bool operator==(const DistanceBucket&, const DistanceBucket&) = default;
};
std::vector<DistanceBucket> DistancePerBucket(std::span<const HistoryRow> rows, TimeWindow window, ChartSpan span,
                                              int utcOffsetSeconds);

// How long ago, in German: "gerade eben", "vor 1 Minute", "vor 5 Minuten", "vor 1 Stunde",
// "vor 23 Stunden", "vor 1 Tag", "vor 7 Tagen" (whole units, rounded down).
std::string AgoText(std::int64_t ageMs);

// A line chart's accessible summary: "Tankinhalt 450 l, vor 7 Tagen 610 l" (the newest
// value, and the oldest one in the window with its age; only the newest when they are
// the same reading or the oldest is less than a minute old).
std::string LineSummary(const std::string& name, const std::string& unit, LatestValue newest, LatestValue oldest,
                        std::int64_t nowMs);
// The bar chart's: "Strecke in 7 Tagen 1.234 km, heute 56 km" ("in 24 Stunden ..., in
// dieser Stunde 5 km" for the day).
std::string DistanceSummary(std::span<const DistanceBucket> buckets, ChartSpan span);

}  // namespace vornik::history
