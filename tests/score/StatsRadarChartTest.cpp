/*
 * Checks the radar chart's mesh against known positions, and the chart's tie to the statistics it
 * draws. SetStats draws at once and registers for changes; each later change redraws and raises
 * the renderer's MeshVersion, which the tests use as a redraw counter. Chart and statistics can go
 * away in either order, so one test destroys the chart first and another the statistics.
 * BuildRadarMesh is also tested by itself, without a runtime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/Element.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Runtime.h"
#include "score/Statistics.h"
#include "score/StatsRadarChart.h"
#include "ScoreTestSupport.h"

namespace vornik::score {
namespace {

using Type = Statistics::Type;
// The written-out positions are rounded to two decimals, an error of up to 0.005, which leaves the
// rest of this margin for float arithmetic.
constexpr float Tolerance = 0.01f;

// A chart on its own element, drawing through the element's mesh renderer.
class ChartFixture : public ::testing::Test {
 protected:
  // The chart draws through the renderer it is given here. Its texture differs from the sprite
  // inside the material, so a test can tell which of the two was used.
  ChartFixture() {
    ui::Element& element = runtime.Root().CreateChild("radarChart");
    renderer = &element.AddMeshRenderer();
    chart = &element.AddComponent<StatsRadarChart>();
    chart->radarMeshRenderer = renderer;
    chart->radarMaterial = {ui::Sprite{"Sprites/unused", {10, 10}, 0}, ui::Color::Rgba8(10, 20, 30, 200)};
    chart->radarTexture = ui::Sprite{"Sprites/radar_fill", {64, 64}, 0};
  }
  const ui::Mesh& Mesh() const { return renderer->GetMesh(); }

  ui::Runtime runtime;
  // Both pointers lead to components of the radarChart element and must not be used once a test
  // has destroyed it.
  ui::MeshRenderer* renderer = nullptr;
  StatsRadarChart* chart = nullptr;
};

struct TipCase {
  std::vector<int> values;
  std::vector<ui::Vec2> tips;  // vertices 1..5
};

// Tip k lies 72 * (k - 1) degrees clockwise from straight up, at 22 units per point of its
// statistic. A 3 on the second axis gives a length of 66, so x = 66 * sin 72 = 62.77 and y = 66 *
// cos 72 = 20.40.
TEST_F(ChartFixture, VerticesFollowTheAxisTable) {
  const std::vector<TipCase> cases = {
      {{10, 10, 10, 10, 10},
       {{0, 220}, {209.23f, 67.98f}, {129.31f, -177.98f}, {-129.31f, -177.98f}, {-209.23f, 67.98f}}},
      {{3, 3, 3, 3, 3}, {{0, 66}, {62.77f, 20.40f}, {38.79f, -53.40f}, {-38.79f, -53.40f}, {-62.77f, 20.40f}}},
      {{10, 3, 10, 3, 10}, {{0, 220}, {62.77f, 20.40f}, {129.31f, -177.98f}, {-38.79f, -53.40f}, {-209.23f, 67.98f}}},
      // Off the table: check against the closed form.
      {{7, 4, 9, 5, 8}, scoretest::ExpectedTips({7, 4, 9, 5, 8})},
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    auto stats = std::make_shared<Statistics>(c.values[0], c.values[1], c.values[2], c.values[3], c.values[4]);
    chart->SetStats(stats);
    const ui::Mesh& mesh = Mesh();
    ASSERT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.vertices[0], (ui::Vec3{0, 0, 0}));
    for (std::size_t k = 1; k <= 5; ++k) {
      EXPECT_NEAR(mesh.vertices[k].x, c.tips[k - 1].x, Tolerance) << "vertex " << k;
      EXPECT_NEAR(mesh.vertices[k].y, c.tips[k - 1].y, Tolerance) << "vertex " << k;
      EXPECT_EQ(mesh.vertices[k].z, 0.0f) << "vertex " << k;
    }
  }
}

TEST_F(ChartFixture, MeshShapeIsTheSameWhateverTheValues) {
  // Five triangles fan out from the centre, vertex 0. The last one, 0, 5, 1, wraps back to the
  // first tip and closes the shape.
  const std::vector<int> expectedTriangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 1};
  const std::vector<ui::Vec2> expectedUv = {{0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
  auto stats = std::make_shared<Statistics>(3, 10, 6, 3, 10);
  chart->SetStats(stats);
  // 1 and 12 are clamped to 3 and 10, so the mesh is rebuilt at both limits as well as between
  // them.
  for (int amount : {1, 5, 8, 12}) {
    stats->SetStatAmount(Type::three, amount);
    EXPECT_EQ(Mesh().vertices.size(), 6u);
    EXPECT_EQ(Mesh().uv, expectedUv);
    EXPECT_EQ(Mesh().triangles, expectedTriangles);
  }
}

TEST_F(ChartFixture, DrawsNothingBeforeSetStatsAndAtOnceAfter) {
  runtime.Step(1.0f / 60);
  EXPECT_EQ(renderer->MeshVersion(), 0);
  EXPECT_TRUE(Mesh().vertices.empty());
  chart->SetStats(std::make_shared<Statistics>(5, 5, 5, 5, 5));
  EXPECT_EQ(renderer->MeshVersion(), 1);
  // A 5 out of 10 reaches half of the full 220.
  EXPECT_NEAR(Mesh().vertices[1].y, 110.0f, Tolerance);
  // The material is the layout's one with the layout's texture in it.
  ui::Material expected = chart->radarMaterial;
  expected.texture = chart->radarTexture;
  EXPECT_EQ(renderer->GetMaterial(), expected);
}

// Handlers run in the order they were added. SetStats registers the chart ahead of the lambda, so
// the lambda finds the first tip already moved from 220 to 110. Adding 0.5 before the cast rounds
// to the nearest whole number, so 109.99 would also count as 110.
TEST_F(ChartFixture, RedrawsInsideEveryChangeNotification) {
  auto stats = std::make_shared<Statistics>(10, 10, 10, 10, 10);
  chart->SetStats(stats);
  int drawnTipY = 0;
  // A later handler sees the chart already redrawn.
  stats->AddStatsChangedHandler(
      [&](const Statistics&, const EventArgs&) { drawnTipY = static_cast<int>(Mesh().vertices[1].y + 0.5f); });
  stats->SetStatAmount(Type::one, 5);
  EXPECT_EQ(drawnTipY, 110);
  EXPECT_EQ(renderer->MeshVersion(), 2);
}

// Each SetStats call draws once and adds a handler, even for statistics the chart already has. Two
// calls give version 2, and a single increase then redraws twice, giving 4.
TEST_F(ChartFixture, SecondSetStatsRegistersASecondHandler) {
  auto stats = std::make_shared<Statistics>(5, 5, 5, 5, 5);
  chart->SetStats(stats);
  chart->SetStats(stats);
  EXPECT_EQ(renderer->MeshVersion(), 2);
  stats->IncreaseStatAmount(Type::two);
  EXPECT_EQ(renderer->MeshVersion(), 4);
  EXPECT_NEAR(Mesh().vertices[2].x, 220.0f * 0.6f * 0.95106f, Tolerance);
}

TEST_F(ChartFixture, ChartDestroyedFirstLeavesNoHandlerBehind) {
  auto stats = std::make_shared<Statistics>(5, 5, 5, 5, 5);
  chart->SetStats(stats);
  // The second call leaves two registrations, so the chart's clean-up has to remove both, not just
  // the latest.
  chart->SetStats(stats);
  int otherCalls = 0;
  stats->AddStatsChangedHandler([&](const Statistics&, const EventArgs&) { ++otherCalls; });
  runtime.Destroy(*runtime.Root().Find("radarChart"));
  runtime.Step(1.0f / 60);
  ASSERT_EQ(runtime.Root().Find("radarChart"), nullptr);
  stats->SetStatAmount(Type::one, 9);  // must not reach the destroyed chart
  EXPECT_EQ(otherCalls, 1);
}

TEST_F(ChartFixture, StatisticsGoneFirstKeepsTheLastMesh) {
  auto stats = std::make_shared<Statistics>(10, 3, 10, 3, 10);
  chart->SetStats(stats);
  // Copies, not references, so a redraw could not alter what the checks below compare against.
  const ui::Mesh drawn = Mesh();
  const ui::Material material = renderer->GetMaterial();
  const int version = renderer->MeshVersion();
  stats.reset();
  // A notification that arrives late (from other statistics) finds nothing to draw.
  Statistics other(3, 3, 3, 3, 3);
  // Called by hand, since the chart never registered with these statistics. The unchanged version
  // shows that the chart does not fall back on the sender's values.
  chart->ChartStatistics_OnStatsChanged(other, EventArgs{});
  runtime.Step(1.0f / 60);
  EXPECT_EQ(renderer->MeshVersion(), version) << "nothing drawn since";
  ASSERT_EQ(Mesh().vertices, drawn.vertices);
  EXPECT_EQ(Mesh().uv, drawn.uv);
  EXPECT_EQ(Mesh().triangles, drawn.triangles);
  EXPECT_EQ(renderer->GetMaterial(), material);
  EXPECT_NEAR(Mesh().vertices[2].x, 62.77f, Tolerance) << "still the statistics' last shape";
  runtime.Destroy(*runtime.Root().Find("radarChart"));
  runtime.Step(1.0f / 60);  // the chart's clean-up meets no statistics
  EXPECT_EQ(runtime.Root().Find("radarChart"), nullptr);
}

TEST(RadarMesh, BuildsInSinglePrecisionFromNormalizedValues) {
  ui::Mesh mesh = BuildRadarMesh({1.0f, 0.3f, 1.0f, 0.3f, 1.0f});
  // The first axis is exactly up; the rotation by 0 degrees leaves it untouched.
  EXPECT_EQ(mesh.vertices[1].x, 0.0f);
  EXPECT_EQ(mesh.vertices[1].y, 220.0f);
  EXPECT_NEAR(mesh.vertices[2].x, 62.77f, Tolerance);
  EXPECT_NEAR(mesh.vertices[4].y, -53.40f, Tolerance);
  EXPECT_EQ(mesh.uv.size(), 6u);
  // Three indices for each of the five triangles.
  EXPECT_EQ(mesh.triangles.size(), 15u);
}

}  // namespace
}  // namespace vornik::score
