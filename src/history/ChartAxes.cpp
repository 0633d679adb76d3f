/*
 * Turns a time window, readings and values into what a chart shows: ticks with labels, a round
 * value axis, distance buckets and German texts. The functions keep no state, so a result depends
 * on the arguments alone. Local hours and days are found by shifting UTC milliseconds by one fixed
 * offset, rounding there and shifting back. Ticks and buckets line up only when both are made from
 * the same window, span and offset.
 */
#include "history/ChartAxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/history/HistoryCsv.h"

namespace vornik::history {
namespace {

constexpr std::int64_t MinuteMs = 60'000;
constexpr std::int64_t HourMs = 3'600'000;
constexpr std::int64_t DayMs = 86'400'000;

// Integer division truncates towards zero, so a negative value with a remainder needs one step
// less: -1 with an hour's step gives -3600000, not 0. `step` must be positive.
std::int64_t FloorTo(std::int64_t value, std::int64_t step) {
  std::int64_t q = value / step;
  if (value % step != 0 && value < 0) --q;
  return q * step;
}

// The first local boundary of `step` (an hour, a day) at or after `ms`.
std::int64_t NextLocalBoundary(std::int64_t ms, std::int64_t step, int utcOffsetSeconds) {
  // At UTC+1, 0 ms is 01:00 local; the next six-hour boundary is 06:00 local, so 21600000 -
  // 3600000 = 18000000 comes back.
  const std::int64_t offset = static_cast<std::int64_t>(utcOffsetSeconds) * 1000;
  const std::int64_t local = ms + offset;
  std::int64_t boundary = FloorTo(local, step);
  if (boundary < local) boundary += step;
  return boundary - offset;
}

std::string Two(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string Plural(std::int64_t n, const char* one, const char* many) {
  return "vor " + std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Fixed lengths, not calendar units. The start lies before the end for each span, which dividing
// by the window's length relies on.
TimeWindow WindowEnding(std::int64_t nowMs, ChartSpan span) {
  const std::int64_t length = span == ChartSpan::Day ? DayMs : span == ChartSpan::Week ? 7 * DayMs : 30 * DayMs;
  return {nowMs - length, nowMs};
}

std::vector<TimeTick> TimeTicks(TimeWindow window, ChartSpan span, int utcOffsetSeconds) {
  std::vector<TimeTick> ticks;
  // Both ends count, so a window that starts exactly on a boundary gets five ticks instead of
  // four.
  if (span == ChartSpan::Day) {
    for (std::int64_t t = NextLocalBoundary(window.fromMs, 6 * HourMs, utcOffsetSeconds); t <= window.toMs;
         t += 6 * HourMs) {
      ticks.push_back({t, Two(ToCivil(t, utcOffsetSeconds).hour) + ":00"});
    }
    return ticks;
  }
  const std::int64_t step = span == ChartSpan::Week ? DayMs : 7 * DayMs;
  // Counting back from the last midnight, so that the newest tick is the nearest to now.
  std::int64_t last = NextLocalBoundary(window.toMs, DayMs, utcOffsetSeconds);
  // The boundary found is at or after the window's end; unless the end is itself midnight, it lies
  // in the future and the midnight before it is the last one.
  if (last > window.toMs) last -= DayMs;
  for (std::int64_t t = last; t >= window.fromMs; t -= step) {
    const CivilTime day = ToCivil(t, utcOffsetSeconds);
    static constexpr const char* weekdays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    ticks.push_back(
        {t, span == ChartSpan::Week ? std::string(weekdays[day.weekday]) : Two(day.day) + "." + Two(day.month) + "."});
  }
  std::reverse(ticks.begin(), ticks.end());
  return ticks;
}

ValueAxis ValueAxisFor(float highest, float smallestTop) {
  // The floor of 1 keeps the logarithm defined and the top above zero, so callers can divide by
  // it.
  const double target = std::max<double>({highest, smallestTop, 1.0});
  // Of the round steps that reach the target in three to five steps, the one with the
  // lowest top (the larger step when two tops are the same).
  double step = 0;
  double top = 0;
  // For 750 the base is 100: a step of 200 reaches 800 in four steps, 250 reaches 750 in three, so
  // 250 wins. For 100, steps of 20 and 25 both reach 100 and the larger one is kept.
  const double base = std::pow(10.0, std::floor(std::log10(target / 5)));
  for (double power : {base / 10, base, base * 10}) {
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
      const double candidate = factor * power;
      // The small subtraction keeps a rounding error in an exact quotient from adding a whole
      // step.
      const double steps = std::ceil(target / candidate - 1e-9);
      if (steps < 3 || steps > 5) continue;
      const double reach = steps * candidate;
      if (step == 0 || reach < top - 1e-9 || (reach < top + 1e-9 && candidate > step)) {
        step = candidate;
        top = reach;
      }
    }
  }
  ValueAxis axis;
  axis.top = static_cast<float>(top);
  // Multiplying instead of adding up keeps errors from growing. Three to five steps give four to
  // six ticks, zero included.
  for (int k = 0; k * step <= top + 1e-9; ++k) axis.ticks.push_back(static_cast<float>(step * k));
  return axis;
}

std::string GermanNumber(double value) {
  const bool negative = value < 0;
  // Rounding to whole tenths first lets a carry reach the integer part: 2.96 becomes 30 tenths and
  // reads "3".
  const long long tenths = std::llround(std::fabs(value) * 10);
  std::string digits = std::to_string(tenths / 10);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A dot goes before a digit when the digits left, itself included, are a multiple of three: in
    // "1234" before the 2.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  if (tenths % 10 != 0) out += "," + std::to_string(tenths % 10);
  // A small negative that rounds to nothing, such as -0.04, reads "0" without a sign.
  return negative && tenths != 0 ? "-" + out : out;
}

std::vector<DistanceBucket> DistancePerBucket(std::span<const HistoryRow> rows, TimeWindow window, ChartSpan span,
                                              int utcOffsetSeconds) {
  std::vector<DistanceBucket> buckets;
  const std::int64_t step = span == ChartSpan::Day ? HourMs : DayMs;
  // Searching from one millisecond after the start avoids an empty first bucket when the window
  // starts on a boundary.
  std::int64_t from = window.fromMs;
  for (std::int64_t next = NextLocalBoundary(window.fromMs + 1, step, utcOffsetSeconds); from < window.toMs;
       next += step) {
    const std::int64_t to = std::min(next, window.toMs);
    buckets.push_back({from, to, 0});
    from = to;
  }
  if (buckets.empty()) return buckets;
  // Rows must be in time order, as `bucket` only moves forward. A row at or before the window's
  // start adds no distance but sets the odometer value the next step is measured from; the very
  // first row does the same.
  bool havePrevious = false;
  float previousKm = 0;
  std::size_t bucket = 0;
  for (const HistoryRow& row : rows) {
    const float km = row.reading.km;
    if (havePrevious && row.firstMs > window.fromMs && row.firstMs <= window.toMs) {
      float delta = km - previousKm;
      // From 99990 to 15 the difference is -99975, and adding 100000 gives the 25 km driven.
      if (delta < 0) delta = previousKm >= 90000 && km < 10000 ? delta + 100000 : 0;
      while (bucket + 1 < buckets.size() && row.firstMs > buckets[bucket].toMs) ++bucket;
      buckets[bucket].km += delta;
    }
    previousKm = km;
    havePrevious = true;
  }
  return buckets;
}

std::string AgoText(std::int64_t ageMs) {
  if (ageMs < MinuteMs) return "gerade eben";
  if (ageMs < HourMs) return Plural(ageMs / MinuteMs, "Minute", "Minuten");
  if (ageMs < DayMs) return Plural(ageMs / HourMs, "Stunde", "Stunden");
  return Plural(ageMs / DayMs, "Tag", "Tagen");
}

std::string LineSummary(const std::string& name, const std::string& unit, LatestValue newest, LatestValue oldest,
                        std::int64_t nowMs) {
  if (!newest.present) return name + ": Noch kein Verlauf";
  std::string text = name + " " + GermanNumber(newest.value) + " " + unit;
  // Beside the newest value the oldest says something only from a minute back.
  if (oldest.present && oldest.ms < newest.ms && nowMs - oldest.ms >= MinuteMs) {
    text += ", " + AgoText(nowMs - oldest.ms) + " " + GermanNumber(oldest.value) + " " + unit;
  }
  return text;
}

std::string DistanceSummary(std::span<const DistanceBucket> buckets, ChartSpan span) {
  float total = 0;
  for (const DistanceBucket& b : buckets) total += b.km;
  const float last = buckets.empty() ? 0 : buckets.back().km;
  const char* over = span == ChartSpan::Day ? "24 Stunden" : span == ChartSpan::Week ? "7 Tagen" : "30 Tagen";
  const char* recent = span == ChartSpan::Day ? "in dieser Stunde" : "heute";
  return std::string("Strecke in ") + over + " " + GermanNumber(total) + " km, " + recent + " " + GermanNumber(last) +
         " km";
}

}  // namespace vornik::history
