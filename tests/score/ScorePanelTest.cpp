/*
 * Builds the score panel in a Runtime with a seeded random source and checks its parts, its closed
 * position and the way from a button click through the driver to the chart mesh. The fixture
 * instantiates the panel, but the driver has its stats only after the first Step, so tests of
 * values must step first. Expected stats come from the same seed, and each click is then mirrored
 * on a plain vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "score/StatsRadarChart.h"
#include "score/Test.h"
#include "ScoreTestSupport.h"
#include "screens/ScorePanel.h"

namespace vornik::screens {
namespace {

using score::scoretest::FirstDraws;
using score::scoretest::Published;
using score::scoretest::Values;

constexpr std::uint64_t Seed = 77;
constexpr float Frame = 1.0f / 60;

class ScorePanelFixture : public ::testing::Test {
 protected:
  ScorePanelFixture() : random(Seed) {
    // Set before the panel is instantiated, so the driver draws from the seeded source that
    // FirstDraws(Seed) is compared with.
    runtime.GetServices().random = &random;
    panel = &runtime.Instantiate(ScorePanel(), runtime.Root(), "scorePanel");
    driver = panel->GetComponentInChildren<score::Test>();
  }
  // A part by its path from the panel, or from its scrolling body, where all but the
  // title row and the driver lie.
  ui::Element* Find(const std::string& path) const {
    ui::Element* element = panel->Find(path);
    return element != nullptr ? element : panel->Find("bodyScroll/body/" + path);
  }
  // Throws with the path, so a missing part ends the test with a readable message rather than a
  // null dereference.
  ui::Element& Part(const std::string& path) const {
    ui::Element* element = Find(path);
    if (element == nullptr) throw std::runtime_error("missing " + path);
    return *element;
  }
  ui::MeshRenderer& ChartRenderer() const { return *Part("radarChart").GetMeshRenderer(); }

  // Declared before the runtime, hence destroyed after it: the runtime's services hold a pointer
  // to it.
  Random random;
  ui::Runtime runtime{2400};
  ui::Element* panel = nullptr;
  score::Test* driver = nullptr;
};

TEST_F(ScorePanelFixture, HoldsTheDriverChartButtonsAndBars) {
  for (const char* name : {"Test", "radarGrid", "radarGrid/ring0", "radarGrid/ring2", "radarChart", "statPlusButton",
                           "statMinusButton", "randomStatButton", "scoreBars"}) {
    EXPECT_NE(Find(name), nullptr) << name;
  }
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(Part("Test").GetComponent<score::Test>(), driver);
  auto* chart = Part("radarChart").GetComponent<score::StatsRadarChart>();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(driver->RadarChart(), chart);
  EXPECT_EQ(chart->radarMeshRenderer, &ChartRenderer());
  EXPECT_EQ(Part("statPlusButton/Label").GetText()->GetText(), "+");
  // This is the true minus sign U+2212; an ASCII hyphen would not match.
  EXPECT_EQ(Part("statMinusButton/Label").GetText()->GetText(), "\u2212");
  EXPECT_EQ(Part("randomStatButton/Label").GetText()->GetText(), "Zufall");
}

TEST_F(ScorePanelFixture, StartsClosedBelowTheScreenAndTheChartIsCentredOnItsElement) {
  // With y pointing up, a top edge at or below 0 leaves nothing of the panel on screen.
  EXPECT_LE(panel->WorldBounds().yMax(), 0.0f);
  EXPECT_EQ(panel->WorldBounds().width, 1080.0f);
  ui::Rect chartRect = Part("radarChart").LocalRect();
  // Local origin at the centre, with room for the full radius on every side.
  EXPECT_EQ(chartRect.x, -chartRect.width / 2);
  EXPECT_EQ(chartRect.y, -chartRect.height / 2);
  EXPECT_GE(chartRect.width / 2, score::ChartRadius);
  // The chart and its grid sit at the same place; the grid is drawn first.
  EXPECT_EQ(Part("radarGrid").WorldBounds(), Part("radarChart").WorldBounds());
  EXPECT_LT(Part("radarGrid").SiblingIndex(), Part("radarChart").SiblingIndex());
  EXPECT_EQ(Part("radarGrid/ring0").GetMeshRenderer()->GetMesh().vertices.size(), 6u);
}

TEST_F(ScorePanelFixture, DriverStartsOnTheFirstFrameAndTheButtonsDriveTheChart) {
  runtime.Step(Frame);
  ASSERT_NE(driver->Stats(), nullptr);
  std::vector<int> start = FirstDraws(Seed);
  EXPECT_EQ(Values(*driver->Stats()), start);
  EXPECT_EQ(ChartRenderer().MeshVersion(), 1);
  // Taken after the first step, because a starting driver overwrites these process-wide values.
  const std::vector<int> published = Published();

  Part("statPlusButton").GetButton()->Click();
  std::vector<int> raised = start;
  for (int& v : raised) v = std::min(v + 1, 10);
  EXPECT_EQ(Values(*driver->Stats()), raised);
  // Vertex 1 belongs to the first stat and stands 22 units up per point: a stat of 7 gives 154,
  // the maximum of 10 gives 220.
  EXPECT_NEAR(ChartRenderer().GetMesh().vertices[1].y, 22.0f * raised[0], 0.01f);

  Part("statMinusButton").GetButton()->Click();
  Part("statMinusButton").GetButton()->Click();
  std::vector<int> lowered = raised;
  // One clamp stands for two clicks: from 4 the clicks give 3 and 3 again, and max(4 - 2, 3) is 3
  // too.
  for (int& v : lowered) v = std::max(v - 2, 3);
  EXPECT_EQ(Values(*driver->Stats()), lowered);

  int version = ChartRenderer().MeshVersion();
  Part("randomStatButton").GetButton()->Click();
  // A single click raises the mesh version by five, not by one.
  EXPECT_EQ(ChartRenderer().MeshVersion(), version + 5);
  for (int v : Values(*driver->Stats())) {
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 10);
  }
  // The buttons change the driver's stats and the chart, while the published scores stay as the
  // start left them.
  EXPECT_EQ(Published(), published);
}

}  // namespace
}  // namespace vornik::screens
