// The axes, the distance buckets and the German texts of the history charts.
#include <gtest/gtest.h>

#include "history/ChartAxes.h"

namespace vornik::history {
namespace {

// Times in these tests are in milliseconds, so that they can be added to and taken from Now
// directly.
constexpr std::int64_t Hour = 3'600'000;
constexpr std::int64_t Day = 24 * Hour;
// 2027-01-03 06:18:11 UTC, a Sunday; 07:18:11 on a clock one hour east of UTC.
constexpr std::int64_t Now = 1'798'957'091'000;
// An offset from UTC in seconds, unlike the millisecond values above: 3600 is one hour east.
// Passing Hour here instead would shift the clock a thousandfold.
constexpr int Berlin = 3600;

// Reduces the ticks to their texts so that a whole list is compared at once; a missing, extra or
// swapped tick then fails as well as a wrong label.
std::vector<std::string> Labels(const std::vector<TimeTick>& ticks) {
  std::vector<std::string> labels;
  for (const TimeTick& tick : ticks) labels.push_back(tick.label);
  return labels;
}

// The local window for the day runs from 07:18:11 on 02.01. to 07:18:11 on 03.01., so the
// six-hourly ticks inside it start at 12:00 and end at 06:00. The week starts on Sunday 27.12.
// after its midnight, hence the first label is Monday. The month counts back in steps of seven
// days from the newest local midnight.
TEST(ChartAxesTest, TimeTicksForTheThreeSpansFallOnLocalHoursAndMidnights) {
  const auto day = TimeTicks(WindowEnding(Now, ChartSpan::Day), ChartSpan::Day, Berlin);
  EXPECT_EQ(Labels(day), (std::vector<std::string>{"12:00", "18:00", "00:00", "06:00"}));
  EXPECT_EQ(day.back().ms, Now - (Hour + 18 * 60'000 + 11'000)) << "06:00 local is 05:00 UTC";

  const auto week = TimeTicks(WindowEnding(Now, ChartSpan::Week), ChartSpan::Week, Berlin);
  EXPECT_EQ(Labels(week), (std::vector<std::string>{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}));
  // A tick's ms stays a UTC instant; the offset only decides which instants are chosen and how
  // they are labelled.
  EXPECT_EQ(week.back().ms % Day, 23 * Hour) << "local midnight is 23:00 UTC";

  const auto month = TimeTicks(WindowEnding(Now, ChartSpan::Month), ChartSpan::Month, Berlin);
  EXPECT_EQ(Labels(month), (std::vector<std::string>{"06.12.", "13.12.", "20.12.", "27.12.", "03.01."}));

  // West of UTC the same instant is still Saturday evening.
  EXPECT_EQ(Labels(TimeTicks(WindowEnding(Now, ChartSpan::Week), ChartSpan::Week, -8 * 3600)).back(), "Sa");
  // Eight hours west, Now reads 22:18:11 on 02.01., so the newest local midnight is that of 02.01.
  // and the weekly steps count back from there.
  EXPECT_EQ(Labels(TimeTicks(WindowEnding(Now, ChartSpan::Month), ChartSpan::Month, -8 * 3600)).back(), "02.01.");
}

TEST(ChartAxesTest, ValueAxisGoesToARoundTopInThreeToFiveSteps) {
  struct Case {
    // smallestTop is a floor for the axis: 87 with a floor of 100 ends at 100, while 1234 with a
    // floor of 10 passes it and ends at 1250. A highest value of 0 still gets an axis up to 10,
    // not one of no height.
    float highest, smallestTop, top;
    std::vector<float> ticks;
  };
  const Case cases[] = {
      {610, 750, 750, {0, 250, 500, 750}},   {87, 100, 100, {0, 25, 50, 75, 100}},
      {0, 10, 10, {0, 2.5f, 5, 7.5f, 10}},   {1234, 10, 1250, {0, 250, 500, 750, 1000, 1250}},
      {43, 10, 50, {0, 10, 20, 30, 40, 50}},
  };
  for (const Case& c : cases) {
    const ValueAxis axis = ValueAxisFor(c.highest, c.smallestTop);
    // Exact comparison of floats works because each expected value, 2.5 and 7.5 included, is exact
    // in binary. A case with steps such as 0.1 would need a tolerance.
    EXPECT_EQ(axis.top, c.top) << c.highest;
    EXPECT_EQ(axis.ticks, c.ticks) << c.highest;
  }
}

TEST(ChartAxesTest, GermanNumbersAndAges) {
  EXPECT_EQ(GermanNumber(0), "0");
  EXPECT_EQ(GermanNumber(450), "450");
  EXPECT_EQ(GermanNumber(1234), "1.234");
  EXPECT_EQ(GermanNumber(86033), "86.033");
  EXPECT_EQ(GermanNumber(1234567), "1.234.567");
  EXPECT_EQ(GermanNumber(-5), "-5");
  EXPECT_EQ(GermanNumber(2.5), "2,5");
  // A value that rounds to zero loses its minus sign too, so no "-0" appears.
  EXPECT_EQ(GermanNumber(-0.01), "0");
  EXPECT_EQ(AgoText(59'999), "gerade eben");
  EXPECT_EQ(AgoText(60'000), "vor 1 Minute");
  EXPECT_EQ(AgoText(59 * 60'000), "vor 59 Minuten");
  EXPECT_EQ(AgoText(Hour), "vor 1 Stunde");
  // Ages are cut down to whole units, not rounded: one millisecond short of a day is still 23
  // hours.
  EXPECT_EQ(AgoText(Day - 1), "vor 23 Stunden");
  EXPECT_EQ(AgoText(Day), "vor 1 Tag");
  EXPECT_EQ(AgoText(7 * Day), "vor 7 Tagen");
}

// The older reading is mentioned only from an age of one minute: 59'999 ms leaves it out, 60'000
// ms brings it in. An empty reading has present false and gives the text for no history.
TEST(ChartAxesTest, SummariesSayTheNewestValueAndTheOldestWithItsAge) {
  EXPECT_EQ(LineSummary("Tankinhalt", "l", {true, Now, 450}, {true, Now - 7 * Day, 610}, Now),
            "Tankinhalt 450 l, vor 7 Tagen 610 l");
  EXPECT_EQ(LineSummary("Geschwindigkeit", "km/h", {true, Now, 87}, {true, Now, 87}, Now), "Geschwindigkeit 87 km/h");
  EXPECT_EQ(LineSummary("Tankinhalt", "l", {true, Now, 450}, {true, Now - 59'999, 451}, Now), "Tankinhalt 450 l");
  EXPECT_EQ(LineSummary("Tankinhalt", "l", {true, Now, 450}, {true, Now - 60'000, 451}, Now),
            "Tankinhalt 450 l, vor 1 Minute 451 l");
  EXPECT_EQ(LineSummary("Tankinhalt", "l", {}, {}, Now), "Tankinhalt: Noch kein Verlauf");
  // The total is 1200 + 34 = 1234, and the last bucket supplies the figure for today or for this
  // hour.
  const std::vector<DistanceBucket> buckets{{0, 1, 1200}, {1, 2, 34}};
  EXPECT_EQ(DistanceSummary(buckets, ChartSpan::Week), "Strecke in 7 Tagen 1.234 km, heute 34 km");
  EXPECT_EQ(DistanceSummary(buckets, ChartSpan::Day), "Strecke in 24 Stunden 1.234 km, in dieser Stunde 34 km");
}

// Fills only the sixth value of the reading, the odometer; first and last span the time in which
// it stood at km.
HistoryRow Km(std::int64_t first, std::int64_t last, float km) { return {first, last, {0, 0, 0, 0, 0, km, 0}}; }

// Each row is compared with the one before it. From 99990 to 5 the odometer passes 100000, which
// makes 10 + 5 = 15 km. From 5 to 105 makes 100 km, all of it put in yesterday's bucket although
// the step began days earlier. From 105 to 100 adds nothing but becomes the new base, so 134 adds
// 34 and not 29.
TEST(ChartAxesTest, DistanceIsCountedInTheLocalDayTheStepEndsIn) {
  const TimeWindow week = WindowEnding(Now, ChartSpan::Week);
  // Local midnights (23:00 UTC) split the buckets; the first is cut at the window's start.
  const std::int64_t today = Now - (7 * Hour + 18 * 60'000 + 11'000);  // 00:00 local on 03.01.
  const std::vector<HistoryRow> rows{
      Km(week.fromMs - Hour, week.fromMs - Hour, 99990),  // before the window: only the start of a step
      Km(week.fromMs + Hour, week.fromMs + 2 * Hour, 5),  // the odometer turned: 15 km
      Km(today - Hour, today - Hour, 105),                // 100 km yesterday
      Km(today + Hour, today + 3 * Hour, 100),            // a step back without a turn: nothing
      Km(today + 4 * Hour, today + 4 * Hour, 134),        // 34 km today
  };
  const std::vector<DistanceBucket> buckets = DistancePerBucket(rows, week, ChartSpan::Week, Berlin);
  ASSERT_EQ(buckets.size(), 8u) << "seven midnights inside: eight buckets";
  EXPECT_EQ(buckets.front().fromMs, week.fromMs);
  EXPECT_EQ(buckets.back().fromMs, today);
  EXPECT_EQ(buckets.back().toMs, Now);
  EXPECT_EQ(buckets[0].km, 15);
  EXPECT_EQ(buckets[6].km, 100);
  EXPECT_EQ(buckets[7].km, 34);
  float total = 0;
  for (const auto& b : buckets) total += b.km;
  EXPECT_EQ(total, 149);

  // The full hours from 08:00 on 02.01. to 07:00 on 03.01. are 24 boundaries inside the window,
  // which makes 25 buckets. The last begins at 07:00 local, seven hours after today's midnight.
  const auto hours = DistancePerBucket(rows, WindowEnding(Now, ChartSpan::Day), ChartSpan::Day, Berlin);
  ASSERT_EQ(hours.size(), 25u) << "24 whole local hours and the one begun";
  EXPECT_EQ(hours.back().fromMs, today + 7 * Hour);
}

}  // namespace
}  // namespace vornik::history
