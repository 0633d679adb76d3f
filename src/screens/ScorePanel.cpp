#include "screens/ScorePanel.h"

#include <array>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "score/StatsRadarChart.h"
#include "score/Test.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

using build::TopCentred;

// The chart element is a square around the chart's centre with room for the tips.
constexpr float ChartSide = 2 * score::ChartRadius + 100;
// Distance of the chart's centre from the panel's top edge.
constexpr float ChartCentreY = 520;
constexpr float ButtonRowY = ChartCentreY + ChartSide / 2 + 60;
constexpr ui::Vec2 ButtonSize{280, 130};
constexpr float ButtonSpacing = 320;
constexpr float ScoreBarsY = ButtonRowY + 200;

// Grid rings at the normalised values 1.0, the middle of the range and the lowest (0.3),
// drawn from the outside in so that each smaller ring covers the middle of the larger.
constexpr std::array<float, 3> GridRings{1.0f, 0.65f, 0.3f};
constexpr std::array<ui::Color, 3> GridColors{theme::TileGrey, theme::Surface, theme::TileGrey};

constexpr ui::Color ChartColor{theme::Accent.r, theme::Accent.g, theme::Accent.b, 0.75f};

void BuildGrid(ui::Element& panel) {
  ui::Element& grid = TopCentred(panel, "radarGrid", ChartCentreY, {ChartSide, ChartSide}, {0.5f, 0.5f});
  for (std::size_t i = 0; i < GridRings.size(); ++i) {
    ui::Element& ring = grid.CreateChild("ring" + std::to_string(i));
    ring.Stretch();
    ui::MeshRenderer& renderer = ring.AddMeshRenderer();
    float n = GridRings[i];
    renderer.SetMesh(score::BuildRadarMesh({n, n, n, n, n}));
    renderer.SetMaterial({ui::Sprite{}, GridColors[i]});
  }
}

// The chart draws through its own element's mesh renderer.
score::StatsRadarChart& BuildChart(ui::Element& panel) {
  ui::Element& chartElement = TopCentred(panel, "radarChart", ChartCentreY, {ChartSide, ChartSide}, {0.5f, 0.5f});
  chartElement.AddMeshRenderer();
  // Lighter at the centre, full colour at the rim: the chart's texture coordinates run
  // along the picture's diagonal from the centre (0, 0) to every tip (1, 1).
  return chartElement.AddComponent<score::StatsRadarChart>(ui::Material{ui::Sprite{}, ChartColor},
                                                          panel.GetRuntime().LoadSprite("Sprites/radar_fill"));
}

void BuildButtons(ui::Element& panel, score::Test& driver) {
  struct ButtonLayout {
    const char* name;
    const char* caption;
    float x;
    void (score::Test::*operation)();
  };
  const ButtonLayout buttons[] = {
      {"statMinusButton", "\u2212", -ButtonSpacing, &score::Test::StatMinus},
      {"statPlusButton", "+", 0, &score::Test::StatPlus},
      {"randomStatButton", "Zufall", ButtonSpacing, &score::Test::RandomStat},
  };
  for (const ButtonLayout& button : buttons) {
    ui::Element& element = TopCentred(panel, button.name, ButtonRowY, ButtonSize, {0.5f, 1});
    element.SetAnchoredX(button.x);
    auto operation = button.operation;
    build::TextButton(element, button.caption, theme::Accent, {.size = theme::HeadingSize, .color = theme::Surface})
        .AddAction([&driver, operation] { (driver.*operation)(); });
  }
}

}  // namespace

score::Test& BuildScorePanel(ui::Element& panel) {
  int height = panel.GetRuntime().ScreenHeight();
  panel.Stretch();
  panel.SetAnchoredY(static_cast<float>(-height - 350));
  panel.AddImage().SetColor(theme::Surface);

  build::Label(TopCentred(panel, "title", 90, {900, 100}), "Fahrstil", {.size = theme::TitleSize});

  // The driver is made with the chart it draws on; its element comes first as before.
  ui::Element& driverElement = panel.CreateChild("Test");
  BuildGrid(panel);
  auto& driver = driverElement.AddComponent<score::Test>(&BuildChart(panel));
  BuildButtons(panel, driver);
  // The five score bars are filled by the car panels from the published values.
  TopCentred(panel, "scoreBars", ScoreBarsY, {900, 400}, {0.5f, 1});
  return driver;
}

ui::Template ScorePanel() {
  return [](ui::Element& root) { BuildScorePanel(root); };
}

}  // namespace vornik::screens
