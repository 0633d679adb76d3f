#include "screens/ScorePanel.h"

#include <array>
#include <string>

#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "score/Leaderboard.h"
#include "score/StatsRadarChart.h"
#include "score/Test.h"
#include "screens/parts/ScorePanelParts.h"
#include "screens/parts/ScreenBuilderParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

namespace names = score_parts;

using build::TopCentred;

// The chart element is a square around the chart's centre with room for the tips.
constexpr float ChartSide = 2 * score::ChartRadius + 100;
// Distance of the chart's centre from the panel's top edge.
constexpr float ChartCentreY = 520;
constexpr float ButtonRowY = ChartCentreY + ChartSide / 2 + 60;
constexpr ui::Vec2 ButtonSize{280, 130};
constexpr float ButtonSpacing = 320;
constexpr float ScoreBarsY = ButtonRowY + 200;
constexpr float LeaderboardY = ScoreBarsY + 600;
constexpr ui::Vec2 LeaderboardButtonSize{420, theme::MinTarget + 6};
constexpr float LeaderboardButtonSpacing = 230;
constexpr float LeaderboardListY = LeaderboardY + 150;
constexpr float LeaderboardRowHeight = 50;
// Where the scrolling part begins, below the title row.
constexpr float BodyTop = 215;

// Grid rings at the normalised values 1.0, the middle of the range and the lowest (0.3),
// drawn from the outside in so that each smaller ring covers the middle of the larger.
constexpr std::array<float, 3> GridRings{1.0f, 0.65f, 0.3f};
constexpr std::array<ui::Color, 3> GridColors{theme::TileGrey, theme::Surface, theme::TileGrey};

constexpr ui::Color ChartColor = theme::Accent.WithAlpha(0.75f);

void BuildGrid(ui::Element& panel) {
  ui::Element& grid = TopCentred(panel, names::RadarGrid, ChartCentreY, {ChartSide, ChartSide}, {0.5f, 0.5f});
  for (std::size_t i = 0; i < GridRings.size(); ++i) {
    ui::Element& ring = grid.CreateChild(names::RingPrefix + std::to_string(i));
    ring.Stretch();
    ui::MeshRenderer& renderer = ring.AddMeshRenderer();
    float n = GridRings[i];
    renderer.SetMesh(score::BuildRadarMesh({n, n, n, n, n}));
    renderer.SetMaterial({ui::Sprite{}, GridColors[i]});
  }
}

// The chart draws through its own element's mesh renderer.
score::StatsRadarChart& BuildChart(ui::Element& panel) {
  ui::Element& chartElement = TopCentred(panel, names::RadarChart, ChartCentreY, {ChartSide, ChartSide}, {0.5f, 0.5f});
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
    const char* accessibleName;
    float x;
    void (score::Test::*operation)();
  };
  // The signs say nothing to a reader: each button is named for what it does.
  const ButtonLayout buttons[] = {
      {names::StatMinusButton, "\u2212", "Alle Werte senken", -ButtonSpacing, &score::Test::StatMinus},
      {names::StatPlusButton, "+", "Alle Werte erhöhen", 0, &score::Test::StatPlus},
      {names::RandomStatButton, "Zufall", "Zufallswerte", ButtonSpacing, &score::Test::RandomStat},
  };
  for (const ButtonLayout& button : buttons) {
    ui::Element& element = TopCentred(panel, button.name, ButtonRowY, ButtonSize, {0.5f, 1});
    element.SetAnchoredX(button.x);
    auto operation = button.operation;
    build::TextButton(element, button.caption, theme::AccentDark, {.size = theme::HeadingSize, .color = theme::OnFill})
        .AddAction([&driver, operation] { (driver.*operation)(); });
    element.SetAccessibleName(button.accessibleName);
  }
}

// The total and five bars, which a dashboard fills from the published values when it opens
// the panel: "scoreText", and under "scoreSlider" one horizontally filled image per
// statistic, each over its grey track (under "scoreTracks") with its name beside it.
void BuildScoreBars(ui::Element& panel) {
  ui::Element& bars = TopCentred(panel, names::ScoreBars, ScoreBarsY, {900, 560});
  build::Label(TopCentred(bars, names::ScoreText, 0, {900, 100}), "0",
               {.size = theme::TitleSize, .color = theme::AccentDark, .bold = true});

  const char* captions[] = {"Beschleunigung", "Bremsen", "Kurven", "Tempo", "Effizienz"};
  ui::Element& labels = TopCentred(bars, names::ScoreLabels, 130, {900, 420});
  ui::Element& tracks = TopCentred(bars, names::ScoreTracks, 130, {900, 420});
  ui::Element& fills = TopCentred(bars, names::ScoreSlider, 130, {900, 420});
  for (int k = 0; k < 5; ++k) {
    const float y = static_cast<float>(k) * 84;
    build::Label(TopCentred(labels, captions[k], y, {900, 60}), captions[k],
                 {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
    for (ui::Element* holder : {&tracks, &fills}) {
      ui::Element& bar = holder->CreateChild(names::BarPrefix + std::to_string(k));
      bar.SetAnchors({0, 1}, {0, 1});
      bar.SetPivot({0, 1});
      bar.SetAnchoredPosition({300, -y - 10});
      bar.SetSizeDelta({600, 40});
      ui::Image& image = bar.AddImage();
      image.SetRaycastTarget(false);
      if (holder == &tracks) {
        image.SetColor(theme::TileGrey);
      } else {
        image.SetColor(theme::AccentDark);
        image.SetKind(ui::Image::Kind::Filled);
        image.SetFillMethod(ui::Image::FillMethod::Horizontal);
        image.SetFillAmount(0);
      }
    }
  }
}

// The leaderboard of "Score": read the first ten entries, post the published total for
// the signed-in user, and the list of the last read. The buttons find what serves them
// (cloud storage) when they are pressed, so the panel may be built before the main screen.
void BuildLeaderboard(ui::Element& panel) {
  struct ButtonLayout {
    const char* name;
    const char* caption;
    float x;
    void (score::LeaderboardRequests::*operation)();
  };
  const ButtonLayout buttons[] = {
      {names::LeaderboardButton, "Bestenliste", -LeaderboardButtonSpacing, &score::LeaderboardRequests::GetLeaderboard},
      {names::PostScoreButton, "Punkte senden", LeaderboardButtonSpacing, &score::LeaderboardRequests::SetLeaderboard},
  };
  ui::Runtime& runtime = panel.GetRuntime();
  for (const ButtonLayout& button : buttons) {
    ui::Element& element = TopCentred(panel, button.name, LeaderboardY, LeaderboardButtonSize, {0.5f, 1});
    element.SetAnchoredX(button.x);
    auto operation = button.operation;
    build::TextButton(element, button.caption, theme::AccentDark).AddAction([&runtime, operation] {
      if (auto* storage = runtime.FindComponent<score::LeaderboardRequests>()) {
        (storage->*operation)();
      } else {
        Log::Write("No cloud storage; the leaderboard is not reached");
      }
    });
  }
  // The status line (what the last press came to), then the rows.
  ui::Element& list = TopCentred(panel, names::Leaderboard, LeaderboardListY,
                                 {900, LeaderboardRowHeight * (score::Leaderboard::RowCount + 1)}, {0.5f, 1});
  build::Label(TopCentred(list, names::Status, 0, {900, LeaderboardRowHeight}, {0.5f, 1}), "",
               {.size = theme::SmallSize, .color = theme::TextPrimary});
  for (int i = 0; i < score::Leaderboard::RowCount; ++i) {
    ui::Element& row =
        TopCentred(list, names::RowPrefix + std::to_string(i), LeaderboardRowHeight * static_cast<float>(i + 1),
                   {900, LeaderboardRowHeight}, {0.5f, 1});
    build::Label(row, "", {.color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
  }
  ui::AttachController<score::Leaderboard>(list, list, "Leaderboard");
}

}  // namespace

score::Test& BuildScorePanel(ui::Element& panel) {
  int height = panel.GetRuntime().ScreenHeight();
  panel.Stretch();
  panel.SetAnchoredY(static_cast<float>(-height - 350));
  panel.AddImage().SetColor(theme::Surface);
  build::ScrimAbove(panel);  // over the page's header above the open panel

  build::Label(TopCentred(panel, names::Title, 90, {900, 100}), "Fahrstil", {.size = theme::TitleSize});

  // The panel is shared by the dashboards; the one that opens it binds the close control.
  ui::Element& close = panel.CreateChild(names::CloseButton);
  close.SetAnchors({1, 1}, {1, 1});
  close.SetPivot({1, 1});
  close.SetAnchoredPosition({-40, -75});
  close.SetSizeDelta({theme::MinTarget + 6, theme::MinTarget + 6});
  build::CloseButton(close);

  // The driver is made with the chart it draws on; its element comes first as before.
  ui::Element& driverElement = panel.CreateChild(names::Driver);
  BuildGrid(panel);
  auto& driver = driverElement.AddComponent<score::Test>(&BuildChart(panel));
  BuildButtons(panel, driver);
  BuildScoreBars(panel);
  BuildLeaderboard(panel);
  // Below the title row it scrolls, ending where the open panel (H / 20 lower than the
  // screen) meets the screen's bottom edge, so that every control comes into reach from
  // the shortest screen up.
  build::ScrollingBody(panel, {names::Title, names::CloseButton, names::Driver, builder_parts::ScrimAbove}, BodyTop,
                       static_cast<float>(height / 20));
  return driver;
}

ui::Template ScorePanel() {
  return [](ui::Element& root) { BuildScorePanel(root); };
}

}  // namespace vornik::screens
