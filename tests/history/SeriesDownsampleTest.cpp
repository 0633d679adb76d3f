// The series of a line chart reduced to columns: every column keeps the lowest and the
// highest value of the line in it, readings further apart than the gap limit leave a gap.
#include <gtest/gtest.h>

#include "history/SeriesDownsample.h"
#include "support/CaseName.h"

namespace vornik::history {
namespace {

constexpr std::int64_t Gap = 100;  // readings more than 100 ms apart are not joined

HistoryRow At(std::int64_t first, std::int64_t last, float fuel) { return {first, last, {fuel, 0, 0, 0, 0, 0, 0}}; }
PlotColumn On(float min, float max) { return {true, min, max}; }
const PlotColumn Off{};

struct DownsampleCase {
  const char* name;
  std::vector<HistoryRow> rows;
  TimeWindow window;
  int columns;
  std::vector<PlotColumn> expected;
};

class DownsampleTest : public ::testing::TestWithParam<DownsampleCase> {};

TEST_P(DownsampleTest, KeepsMinAndMaxPerColumnAndTheGaps) {
  const DownsampleCase& c = GetParam();
  EXPECT_EQ(DownsampleSeries(c.rows, &CarReading::fuel, c.window, c.columns, Gap), c.expected);
}

// Four columns of 100 ms over [0, 400] unless said otherwise.
INSTANTIATE_TEST_SUITE_P(
    Series, DownsampleTest,
    ::testing::Values(
        DownsampleCase{"NoRowsNoColumnDrawn", {}, {0, 400}, 4, {Off, Off, Off, Off}},
        DownsampleCase{"OneReadingIsADotInItsColumn", {At(150, 150, 7)}, {0, 400}, 4, {Off, On(7, 7), Off, Off}},
        // Many readings in one column: a short peak and a dip survive.
        DownsampleCase{"APeakInAColumnIsKept",
                       {At(110, 110, 400), At(120, 120, 700), At(130, 130, 405), At(140, 140, 10), At(150, 150, 400)},
                       {0, 400},
                       4,
                       {Off, On(10, 700), Off, Off}},
        // Joined readings: each column holds the line where it enters and leaves it.
        DownsampleCase{"ALineCrossesTheColumnsBetweenItsEnds",
                       {At(50, 50, 0), At(130, 130, 80), At(210, 210, 0)},
                       {0, 400},
                       4,
                       {On(0, 50), On(10, 80), On(0, 10), Off}},
        // More than the gap limit apart: nothing between them, each a dot of its own.
        DownsampleCase{"AGapLeavesTheColumnsBetweenEmpty",
                       {At(50, 50, 10), At(351, 351, 30)},
                       {0, 400},
                       4,
                       {On(10, 10), Off, Off, On(30, 30)}},
        // A row of identical readings is a flat line from its first to its last, however
        // long it is (it grew by readings each within the gap limit).
        DownsampleCase{
            "AMergedRowIsAFlatLine", {At(20, 260, 450)}, {0, 400}, 4, {On(450, 450), On(450, 450), On(450, 450), Off}},
        // The row before the window and the one after it are the ends of the lines into it.
        DownsampleCase{"ReadingsOutsideOnlyLeadLinesIn",
                       {At(-50, -50, 0), At(50, 50, 100), At(390, 390, 100), At(450, 450, 700)},
                       {0, 400},
                       4,
                       {On(50, 100), Off, Off, On(100, 200)}},
        DownsampleCase{"FarOutsideIsNothing", {At(-500, -500, 1), At(900, 900, 1)}, {0, 400}, 4, {Off, Off, Off, Off}},
        // The window's end belongs to the last column.
        DownsampleCase{"TheEndOfTheWindowIsInTheLastColumn", {At(400, 400, 5)}, {0, 400}, 4, {Off, Off, Off, On(5, 5)}},
        DownsampleCase{"NoColumnsNoOutput", {At(10, 10, 5)}, {0, 400}, 0, {}}),
    vornik::testing::ByName{});

TEST(LatestValueTest, TheNewestAndTheOldestReadingInTheWindow) {
  const std::vector<HistoryRow> rows{At(-50, 20, 1), At(100, 300, 2), At(350, 350, 3), At(500, 500, 4)};
  const LatestValue newest = LatestIn(rows, &CarReading::fuel, {0, 400});
  EXPECT_TRUE(newest.present);
  EXPECT_EQ(newest.ms, 350);
  EXPECT_EQ(newest.value, 3);
  const LatestValue oldest = EarliestIn(rows, &CarReading::fuel, {0, 400});
  EXPECT_EQ(oldest.ms, 0) << "a row reaching into the window is read at its start";
  EXPECT_EQ(oldest.value, 1);
  EXPECT_FALSE(LatestIn(rows, &CarReading::fuel, {600, 700}).present);
  EXPECT_FALSE(EarliestIn(rows, &CarReading::fuel, {21, 99}).present);
}

}  // namespace
}  // namespace vornik::history
