/*
 * Checks the demo driver from its start to its destruction. On its first frame it draws five
 * statistics, publishes them with their total in static fields, logs them and hands them to the
 * radar chart. DriverFixture seeds the random source, so the tests can replay the same draws and
 * work out what the driver, the published fields and the chart should hold. Button presses then
 * change the live statistics and the chart, while the published fields keep the values of the
 * latest start.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/ui/Element.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Runtime.h"
#include "score/StatsRadarChart.h"
#include "score/Test.h"
#include "ScoreTestSupport.h"

namespace vornik::score {
namespace {

using scoretest::ExpectedTips;
using scoretest::FirstDraws;
using scoretest::Published;
using scoretest::Values;

// gtest's fixtures have a base class named Test; the driver goes by another name here.
using ScoreDriver = vornik::score::Test;

// Expected draws are replayed from this seed, not written out, so the tests do not depend on the
// particular numbers it yields.
constexpr std::uint64_t Seed = 20240611;
constexpr float Frame = 1.0f / 60;

// The division truncates: 567 / 10 gives 56, where rounding would give 57.
TEST(TotalScore, IsTheProductOverTenWithTheRemainderDropped) {
  struct Case {
    std::array<int, 5> values;
    int expected;
  };
  const std::vector<Case> cases = {
      {{3, 3, 3, 3, 3}, 24},    // 243 / 10
      {{5, 6, 7, 8, 9}, 1512},  // 15120 / 10
      {{10, 10, 10, 10, 10}, 10000},
      {{3, 3, 3, 3, 7}, 56},  // 567 / 10
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TotalScore(c.values[0], c.values[1], c.values[2], c.values[3], c.values[4]), c.expected)
        << ::testing::PrintToString(c.values);
  }
}

TEST(ScoreLogLine, NamesEveryValueInPlainDecimal) {
  EXPECT_EQ(ScoreLogLine(1512, 5, 6, 7, 8, 9), "Score 1512 s0: 5 s1: 6 s2: 7 s3: 8 s4: 9");
  EXPECT_EQ(ScoreLogLine(10000, 10, 10, 10, 10, 10), "Score 10000 s0: 10 s1: 10 s2: 10 s3: 10 s4: 10");
}

// A demo driver and its chart on a headless runtime with a seeded random source.
class DriverFixture : public ::testing::Test {
 protected:
  // Everything is wired up before a frame runs, because the first step starts the driver, which
  // then draws from the random service and passes its statistics to the chart.
  DriverFixture() : random(Seed) {
    runtime.GetServices().random = &random;
    ui::Element& chartElement = runtime.Root().CreateChild("radarChart");
    renderer = &chartElement.AddMeshRenderer();
    chart = &chartElement.AddComponent<StatsRadarChart>();
    chart->radarMeshRenderer = renderer;
    driver = &runtime.Root().CreateChild("Test").AddComponent<ScoreDriver>();
    driver->SetRadarChart(chart);
  }

  std::vector<ui::Vec2> DrawnTips() const {
    std::vector<ui::Vec2> tips;
    // Skips vertex 0, the centre. With no mesh drawn yet the loop does not run and the result is
    // empty.
    for (std::size_t k = 1; k < renderer->GetMesh().vertices.size(); ++k) {
      tips.push_back({renderer->GetMesh().vertices[k].x, renderer->GetMesh().vertices[k].y});
    }
    return tips;
  }

  void ExpectChartShows(const std::vector<int>& values) const {
    std::vector<ui::Vec2> expected = ExpectedTips(values);
    std::vector<ui::Vec2> drawn = DrawnTips();
    // Guards the indexing below when nothing was drawn. A failure here leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      EXPECT_NEAR(drawn[k].x, expected[k].x, 0.01f) << "axis " << k + 1;
      EXPECT_NEAR(drawn[k].y, expected[k].y, 0.01f) << "axis " << k + 1;
    }
  }

  // Declared before the runtime so that it is destroyed after it, since the runtime's services
  // hold a plain pointer to it.
  Random random;
  ui::Runtime runtime;
  ui::MeshRenderer* renderer = nullptr;
  StatsRadarChart* chart = nullptr;
  ScoreDriver* driver = nullptr;
};

TEST_F(DriverFixture, StartDrawsPublishesLogsAndHandsTheStatsToTheChart) {
  // Set up ahead of the step, because the driver writes its line during that step.
  LogCapture capture;
  EXPECT_EQ(driver->Stats(), nullptr);
  runtime.Step(Frame);

  // Replayed from a separate source with the same seed, which leaves the driver's own source where
  // it was.
  std::vector<int> draws = FirstDraws(Seed);
  ASSERT_NE(driver->Stats(), nullptr);
  EXPECT_EQ(Values(*driver->Stats()), draws);
  int total = TotalScore(draws[0], draws[1], draws[2], draws[3], draws[4]);
  EXPECT_EQ(Published(), (std::vector<int>{total, draws[0], draws[1], draws[2], draws[3], draws[4]}));
  EXPECT_EQ(capture.Count(ScoreLogLine(total, draws[0], draws[1], draws[2], draws[3], draws[4])), 1u);
  // The start-up's own changes ran before the chart registered: exactly one draw.
  EXPECT_EQ(renderer->MeshVersion(), 1);
  ExpectChartShows(draws);

  // Later frames do not start it again.
  runtime.Step(Frame);
  EXPECT_EQ(renderer->MeshVersion(), 1);
}

// One press and the rule that works out the five values after it from those before. Only
// RandomStat needs the seed, and it ignores the old values.
struct ButtonCase {
  const char* name;
  std::function<void(ScoreDriver&)> press;
  std::function<std::vector<int>(const std::vector<int>& before, std::uint64_t seed)> expected;
};

// Takes a copy, so the caller's values stay as they were. Clamping loses information: with delta 1
// both 9 and 10 become 10, and a following -1 makes both 9, so plus and then minus need not
// restore the start.
std::vector<int> Clamped(std::vector<int> values, int delta) {
  for (int& v : values) v = std::clamp(v + delta, 3, 10);
  return values;
}

TEST_F(DriverFixture, ButtonsChangeTheChartButNotThePublishedValues) {
  // The cases run in this order on one driver, each from the values the previous one left. A
  // second RandomStat case would need its replay to skip ten draws instead of five.
  const std::vector<ButtonCase> cases = {
      {"StatPlus", [](ScoreDriver& t) { t.StatPlus(); },
       [](const std::vector<int>& b, std::uint64_t) { return Clamped(b, 1); }},
      {"StatPlus again", [](ScoreDriver& t) { t.StatPlus(); },
       [](const std::vector<int>& b, std::uint64_t) { return Clamped(b, 1); }},
      {"StatMinus", [](ScoreDriver& t) { t.StatMinus(); },
       [](const std::vector<int>& b, std::uint64_t) { return Clamped(b, -1); }},
      {"RandomStat", [](ScoreDriver& t) { t.RandomStat(); },
       [](const std::vector<int>&, std::uint64_t seed) {
         // The second group of five draws of the same seeded source.
         Random replay(seed);
         // Passes over the five draws used up by the driver's start. The plus and minus presses
         // draw nothing, so RandomStat gets the next five.
         for (int i = 0; i < 5; ++i) replay.Range(3, 10);
         std::vector<int> values;
         for (int i = 0; i < 5; ++i) values.push_back(replay.Range(3, 10));
         return values;
       }},
  };
  runtime.Step(Frame);
  const std::vector<int> published = Published();
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> before = Values(*driver->Stats());
    int version = renderer->MeshVersion();
    c.press(*driver);
    std::vector<int> after = c.expected(before, Seed);
    EXPECT_EQ(Values(*driver->Stats()), after);
    // A statistic already at its bound still notifies, so the count rises by 5 even when some
    // values stay the same.
    EXPECT_EQ(renderer->MeshVersion(), version + 5);  // one redraw per statistic
    ExpectChartShows(after);
    EXPECT_EQ(Published(), published);
  }
}

// Until the first step Stats() is null, so the buttons have to return without touching the
// statistics or the random source.
TEST_F(DriverFixture, ButtonsBeforeTheStartDoNothing) {
  driver->StatPlus();
  driver->StatMinus();
  driver->RandomStat();
  EXPECT_EQ(driver->Stats(), nullptr);
  runtime.Step(Frame);
  EXPECT_EQ(Values(*driver->Stats()), FirstDraws(Seed));  // no draw was spent early
}

// The published fields are static and shared by both drivers, so the second start overwrites what
// the first one published. The first driver has already drawn, so the replaced random service
// affects only the second.
TEST_F(DriverFixture, TheLastDriverToStartWins) {
  runtime.Step(Frame);
  Random otherRandom(Seed + 1);
  runtime.GetServices().random = &otherRandom;
  // This driver is given no chart, so its start also has to work without one.
  ScoreDriver& second = runtime.Root().CreateChild("secondDriver").AddComponent<ScoreDriver>();
  runtime.Step(Frame);
  std::vector<int> draws = FirstDraws(Seed + 1);
  EXPECT_EQ(Values(*second.Stats()), draws);
  // Index 0 holds the total, so score0 is at 1 and score4 at 5.
  EXPECT_EQ(Published()[1], draws[0]);
  EXPECT_EQ(Published()[5], draws[4]);
  // The first driver's chart keeps showing the first driver's statistics.
  ExpectChartShows(Values(*driver->Stats()));
}

TEST_F(DriverFixture, DriverDestroyedBeforeItsChartIsSafe) {
  runtime.Step(Frame);
  // Read while the driver still exists; its pointer must not be used after the element is
  // destroyed.
  const std::vector<int> shown = Values(*driver->Stats());
  const std::vector<int> published = Published();
  const int version = renderer->MeshVersion();
  runtime.Destroy(*runtime.Root().Find("Test"));
  runtime.Step(Frame);
  ASSERT_EQ(runtime.Root().Find("Test"), nullptr);
  // The driver's statistics went with it; the chart neither redraws nor clears its shape,
  // and the published values stay.
  EXPECT_EQ(renderer->MeshVersion(), version);
  ExpectChartShows(shown);
  EXPECT_EQ(Published(), published);
  // The chart's own clean-up then finds its statistics gone and leaves them alone.
  runtime.Destroy(*runtime.Root().Find("radarChart"));
  runtime.Step(Frame);
  EXPECT_EQ(runtime.Root().ChildCount(), 0u);
  EXPECT_EQ(Published(), published);
}

// With no seeded source the draws cannot be predicted, so only their range is checked, and that
// the first one was published.
TEST(Driver, WithoutARandomServiceStillDrawsInRange) {
  ui::Runtime runtime;
  ScoreDriver& driver = runtime.Root().CreateChild("Test").AddComponent<ScoreDriver>();
  runtime.Step(Frame);
  ASSERT_NE(driver.Stats(), nullptr);
  for (int value : Values(*driver.Stats())) {
    EXPECT_GE(value, 3);
    EXPECT_LE(value, 10);
  }
  EXPECT_EQ(ScoreDriver::score0, driver.Stats()->GetStatAmount(Statistics::Type::one));
}

}  // namespace
}  // namespace vornik::score
