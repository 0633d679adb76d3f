// The "Verlauf" panel as a person meets it: opened from the car panel of a real page on the
// real main screen, over a week of readings on a real history file, drawn offscreen by the
// app's renderer. VORNIK_SCREEN_SHOTS=FOLDER keeps a picture of each span.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "history/HistoryPanel.h"
#include "HistoryFixture.h"
#include "MainScreenStates.h"
#include "platform/ui/Plot.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "screens/Theme.h"

namespace vornik::screens::testing {
namespace {

class HistoryPanelTest : public MainScreenStates {
 protected:
  ui::Element& Panel() { return *Page(0).Find("history_content_view"); }
  ui::Element& Body() { return *Panel().Find("bodyScroll/body"); }
  history::HistoryPanel& Controller() { return *Panel().GetComponent<history::HistoryPanel>(); }

  // The page with the week's readings, its car panel open and "Verlauf" pressed on it.
  void OpenWithHistory(const std::string& serial = "VX1001", bool fill = true) {
    AddProduct(serial);
    if (fill) history.FillWeek(serial);
    Dashboard().ManageContentCarView();
    Settle();
    TapInView(*Page(0).Find("car_content_view/bodyScroll/body/historyButton"));
    WaitForHistory();
  }
  void WaitForHistory() {
    history.store->WaitUntilWritten();
    Settle();
  }
  void ChooseSpan(const char* toggle) {
    Tap(*Body().Find(std::string("spanToggles/") + toggle));
    WaitForHistory();
  }
  void Draw(const std::string& shot) {
    if (!renderer) renderer = std::make_unique<render::OffscreenRenderer>(screenHeight);
    renderer->Render(runtime->Root());
    if (const char* folder = std::getenv("VORNIK_SCREEN_SHOTS"))
      renderer->SavePng(std::string(folder) + "/" + shot + ".png");
  }
  std::vector<std::string> Shown(const std::string& chart, const std::string& prefix, int count) {
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k) {
      ui::Element* label = Body().Find(chart + "/plotArea/" + prefix + std::to_string(k));
      if (label->ActiveSelf()) texts.push_back(label->GetText()->GetText());
    }
    return texts;
  }
  // The logical point of a value at an instant in a chart of the shown window.
  ui::Vec2 PointOf(const std::string& chart, std::int64_t ms, std::int64_t fromMs, float value, float top) {
    const ui::Rect plot = Body().Find(chart + "/plotArea")->WorldBounds();
    const float x = static_cast<float>(static_cast<double>(ms - fromMs) / static_cast<double>(HistoryNow - fromMs));
    return {plot.x + x * plot.width, plot.y + value / top * plot.height};
  }
  static render::Rgba Rgba(ui::Color c) {
    return {static_cast<std::uint8_t>(std::lround(c.r * 255)), static_cast<std::uint8_t>(std::lround(c.g * 255)),
            static_cast<std::uint8_t>(std::lround(c.b * 255)), 255};
  }
};

TEST_F(HistoryPanelTest, OpensFromTheCarPanelWithThreeChartsAndTheirSummaries) {
  OpenWithHistory();
  ASSERT_TRUE(Dashboard().Inspect().panels.isHistoryViewOpen);
  EXPECT_EQ(Panel().AnchoredPosition().y, dashboard::PanelOpenY(screenHeight));
  EXPECT_FALSE(Body().Find("historyStatus")->ActiveSelf());
  // The day: the newest reading twenty minutes ago, the oldest of the window 24 h ago
  // (07:18 yesterday, at 68 km/h); yesterday's drives made 181 km, this hour none.
  EXPECT_EQ(ui::AccessibleName(*Body().Find("fuelChart")), "Tankinhalt 450 l, vor 1 Tag 470 l");
  EXPECT_EQ(ui::AccessibleName(*Body().Find("speedChart")), "Geschwindigkeit 0 km/h, vor 1 Tag 68 km/h");
  EXPECT_EQ(ui::AccessibleName(*Body().Find("distanceChart")), "Strecke in 24 Stunden 181 km, in dieser Stunde 0 km");
  EXPECT_EQ(Shown("fuelChart", "timeLabel_", 8), (std::vector<std::string>{"12:00", "18:00", "00:00", "06:00"}));
  EXPECT_EQ(Shown("fuelChart", "valueLabel_", 6), (std::vector<std::string>{"0", "250", "500", "750"}));
  EXPECT_EQ(Shown("speedChart", "valueLabel_", 6), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
  EXPECT_EQ(Body().Find("fuelChart/plotArea/latestLabel")->GetText()->GetText(), "zuletzt 450 l");
  Draw("history 24 h");

  ChooseSpan("span7d");
  EXPECT_EQ(Controller().Span(), history::ChartSpan::Week);
  EXPECT_EQ(ui::AccessibleName(*Body().Find("fuelChart")), "Tankinhalt 450 l, vor 7 Tagen 590 l");
  EXPECT_EQ(Shown("fuelChart", "timeLabel_", 8), (std::vector<std::string>{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}));
  Draw("history 7 Tage");

  ChooseSpan("span30d");
  EXPECT_EQ(ui::AccessibleName(*Body().Find("fuelChart")), "Tankinhalt 450 l, vor 8 Tagen 610 l");
  EXPECT_EQ(Shown("distanceChart", "timeLabel_", 8),
            (std::vector<std::string>{"06.12.", "13.12.", "20.12.", "27.12.", "03.01."}));
  Draw("history 30 Tage");
}

TEST_F(HistoryPanelTest, TheNewestValuesMarkTheLineAndTheGapAreWhereTheValuesSay) {
  OpenWithHistory();
  ChooseSpan("span7d");
  Draw("history marks");
  const std::int64_t from = HistoryNow - 7 * HistoryDay;
  const render::Rgba mark = Rgba(theme::ChartMark);
  const render::Rgba line = Rgba(theme::ChartLine);
  // The mark is centred on 450 l at the newest reading; 20 units above it is no mark.
  const ui::Vec2 newest = PointOf("fuelChart", LastReading, from, 450, 750);
  EXPECT_EQ(renderer->PixelAtLogical(newest), mark);
  EXPECT_NE(renderer->PixelAtLogical({newest.x, newest.y + 20}), mark);
  EXPECT_NE(renderer->PixelAtLogical({newest.x, newest.y - 20}), mark);
  // The line a day earlier stands at the fuel of that time.
  const std::int64_t dayBefore = HistoryNow - HistoryDay;
  EXPECT_EQ(renderer->PixelAtLogical(PointOf("fuelChart", dayBefore, from, FuelAt(dayBefore), 750)), line);
  EXPECT_NE(renderer->PixelAtLogical(PointOf("fuelChart", dayBefore, from, FuelAt(dayBefore) + 40, 750)), line);
  // Where the car did not answer, nothing is drawn at the level the line would have had.
  const std::int64_t away = (GapFrom + GapTo) / 2;
  EXPECT_EQ(renderer->PixelAtLogical(PointOf("fuelChart", away, from, FuelAt(away), 750)), Rgba(theme::Surface));
  EXPECT_EQ(renderer->PixelAtLogical(
                PointOf("fuelChart", GapFrom - 30 * HistoryMinute, from, FuelAt(GapFrom - 30 * HistoryMinute), 750)),
            line);

  // Drawn again unchanged, the panel draws nothing.
  renderer->Render(runtime->Root());
  EXPECT_EQ(renderer->LastDrawnPixels(), 0);
}

TEST_F(HistoryPanelTest, APageWithoutReadingsSaysSoAndEscClosesThePanelThenTheCarPanel) {
  OpenWithHistory("VX1001", false);
  ui::Element& status = *Body().Find("historyStatus");
  EXPECT_TRUE(status.ActiveSelf());
  EXPECT_EQ(status.GetText()->GetText(), "Noch kein Verlauf");
  for (const char* chart : {"fuelChart", "speedChart", "distanceChart", "exportButton"}) {
    EXPECT_FALSE(Body().Find(chart)->ActiveSelf()) << chart;
  }
  Draw("history empty");
  ASSERT_TRUE(runtime->Input().Back());
  EXPECT_FALSE(Dashboard().Inspect().panels.isHistoryViewOpen);
  EXPECT_TRUE(Dashboard().Inspect().panels.isCarViewOpen) << "the car panel it was opened from stays";
  ASSERT_TRUE(runtime->Input().Back());
  EXPECT_FALSE(Dashboard().Inspect().panels.isCarViewOpen);
  Settle();
  EXPECT_EQ(Panel().AnchoredPosition().y, dashboard::PanelClosedY(screenHeight, false));
}

TEST_F(HistoryPanelTest, SaveAsCsvWritesANewFileInTheDownloadFolderEachTime) {
  setenv("XDG_DOWNLOAD_DIR", history.folder.Path().c_str(), 1);
  std::vector<std::string> heard;
  runtime->OnAnnounce.Add([&heard](const std::string& text) { heard.push_back(text); });
  OpenWithHistory("B/1");
  for (const char* expected : {"Verlauf-B_1-2027-01-03.csv", "Verlauf-B_1-2027-01-03-2.csv"}) {
    TapInView(*Body().Find("exportButton"));
    WaitForHistory();
    const std::filesystem::path file = history.folder / expected;
    EXPECT_EQ(Controller().LastExport(), file.string());
    EXPECT_EQ(Body().Find("historyStatus")->GetText()->GetText(), "Verlauf gespeichert: " + file.string());
    EXPECT_EQ(heard.back(), "Verlauf gespeichert: " + file.string());
    std::ifstream csv(file);
    std::string header, first;
    std::getline(csv, header);
    std::getline(csv, first);
    EXPECT_EQ(header,
              "first_time,last_time,fuel_l,speed_kmh,position_1,position_2,temperature_c,km,average_speed_kmh\r");
    EXPECT_TRUE(first.starts_with("2026-12-26T07:18:11+01:00,")) << first;
  }
  // A download folder that is not there: nothing is written, the panel says so.
  setenv("XDG_DOWNLOAD_DIR", (history.folder / "gone").c_str(), 1);
  TapInView(*Body().Find("exportButton"));
  WaitForHistory();
  EXPECT_EQ(Body().Find("historyStatus")->GetText()->GetText(), "Verlauf nicht gespeichert");
  EXPECT_EQ(heard.back(), "Verlauf nicht gespeichert");
  EXPECT_FALSE(std::filesystem::exists(history.folder / "gone"));
  unsetenv("XDG_DOWNLOAD_DIR");
}

}  // namespace
}  // namespace vornik::screens::testing
