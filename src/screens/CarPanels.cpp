/*
 * Builds the element trees of the car page: its header, the sliding panels and the rows, toggles
 * and labels inside them. BuildCarPanels runs one builder per panel; most start from Panel, which
 * supplies the title, the close button and the closed position, and then place their content at
 * fixed distances from the top. The builders keep no state of their own, so whatever must react
 * later is a component or a handler left on the elements. Offsets that depend on each other are
 * repeated as numbers in several builders, so moving one block means checking the blocks below it.
 */
#include "screens/CarPanels.h"

#include <array>
#include <functional>
#include <string>

#include "dashboard/BoxManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "screens/DashboardTemplate.h"
#include "screens/HistoryPanel.h"
#include "screens/parts/CarPanelsParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"
#include "vehicle/CarContents.h"
#include "vehicle/CarStatus.h"
#include "vehicle/FuelInfo.h"

namespace vornik::screens {
namespace {

using ui::Element;
namespace parts = car_panel_parts;

constexpr float ContentWidth = 960;
// The full end of the fuel gauge. The gauge's first caption spells out the same 750, so the two
// change together.
constexpr float FuelRange = 750;
constexpr int StationRows = 10;
// Distance from one station row to the next, not the height of a row: a row is 20 less, which
// leaves the gap.
constexpr float StationRowHeight = 200;
constexpr int HistoryRows = 4;
// A panel's scrolling part begins under its title and close button and ends above the
// indicator band; the open panel stands H / 20 lower than the screen.
constexpr float BodyTop = 215;
float BodyBottom(const Element& panel) {
  // The division is between integers, so a screen height of 1930 adds 96, not 96.5.
  return IndicatorBandHeight + static_cast<float>(panel.GetRuntime().ScreenHeight() / 20);
}
void ScrollingBody(Element& panel) {
  build::ScrollingBody(panel, {parts::Title, parts::CloseButton}, BodyTop, BodyBottom(panel));
}

// A child of `parent` at (x, -y) from its top-left corner.
Element& TopLeft(Element& parent, const std::string& name, float x, float y, ui::Vec2 size) {
  Element& element = parent.CreateChild(name);
  element.SetAnchors({0, 1}, {0, 1});
  element.SetPivot({0, 1});
  // Positions count upward, so the distance down is negated; callers pass y as a positive distance
  // below the parent's top edge.
  element.SetAnchoredPosition({x, -y});
  element.SetSizeDelta(size);
  return element;
}

// Creates the shell the panels share and leaves it at its closed position. `fuelPanel` goes to
// PanelClosedY together with the screen height; only BuildStationPanel passes true. The caller
// adds the content.
Element& Panel(Element& pageView, const std::string& name, const std::string& title, bool fuelPanel) {
  const int height = pageView.GetRuntime().ScreenHeight();
  Element& panel = pageView.CreateChild(name);
  panel.Stretch();
  panel.SetAnchoredY(dashboard::PanelClosedY(height, fuelPanel));
  panel.AddImage().SetColor(theme::Surface);
  build::Label(build::TopCentred(panel, parts::Title, 80, {800, 110}), title,
               {.size = theme::TitleSize, .color = theme::TextPrimary, .bold = true});
  Element& close = panel.CreateChild(parts::CloseButton);
  // Anchor and pivot are both the top right corner, so the position below is an inset: 40 from the
  // right edge and 75 from the top, whatever the panel's width.
  close.SetAnchors({1, 1}, {1, 1});
  close.SetPivot({1, 1});
  close.SetAnchoredPosition({-40, -75});
  close.SetSizeDelta({theme::MinTarget + 6, theme::MinTarget + 6});
  build::CloseButton(close);
  panel.SetAccessibleRole(ui::Role::Dialog);
  return panel;
}

// ---------------------------------------------------------------- car panel

struct Category {
  const char* name;  // shown in carDataHeader
  vehicle::CarStat stat;
};
// The order here is the order on screen, three to a row: the first three entries form the upper
// row, the last three the lower one.
constexpr std::array<Category, 6> Categories{{
    {"Inspektion", vehicle::CarStat::OK},
    {"Bremsen", vehicle::CarStat::OK},
    {"AdBlue", vehicle::CarStat::ALERT},
    {"\xc3\x96lwechsel", vehicle::CarStat::UNKNOWN},
    {"Wartung", vehicle::CarStat::OK},
    {"Garantie", vehicle::CarStat::NONE},
}};

void BuildGauge(Element& panel) {
  Element& gauge = build::TopCentred(panel, parts::ContentFuelSlider, 275, {ContentWidth, 56});
  gauge.AddImage().SetColor(theme::Disabled);
  // The slider works in kilometres rather than in a 0 to 1 fraction, so a value of 375 stands at
  // half.
  gauge.AddSlider().SetRange(0, FuelRange);
  build::Label(build::TopCentred(panel, parts::FuelAmountContent, 345, {ContentWidth, 90}), "0/750 km",
               {.size = theme::ValueSize, .color = theme::TextPrimary, .bold = true});
}

void BuildCategoryToggles(Element& panel) {
  Element& holder = build::TopCentred(panel, parts::CarContentToggles, 465, {ContentWidth, 280});
  // The group is left at its default, which allows no "all off": no category is chosen at first,
  // but once one is, pressing it again keeps it on.
  ui::ToggleGroup& group = holder.AddToggleGroup();
  constexpr ui::Vec2 size{300, theme::MinTarget + 6};
  for (std::size_t k = 0; k < Categories.size(); ++k) {
    // Column is k % 3 and row is k / 3: entry 4 lands at x 330, y 146, the middle of the second
    // row. Three widths of 300 and two gaps of 30 fill ContentWidth exactly.
    const float x = static_cast<float>(k % 3) * 330;
    const float y = static_cast<float>(k / 3) * 146;
    // The category name is both the element's name and its caption, so rewording a caption also
    // changes the name the element is found by.
    Element& element = TopLeft(holder, Categories[k].name, x, y, size);
    ui::Image& background = element.AddImage();
    background.SetColor(theme::Surface);
    background.SetKind(ui::Image::Kind::Sliced);  // rounded, as every control
    background.SetOutline(theme::Outline, theme::OutlineWidth);
    ui::Toggle& toggle = element.AddToggle();
    toggle.SetGroup(&group);
    Element& label = element.CreateChild(parts::Label);
    label.Stretch(10, 0, 10, 0);
    ui::Text& caption =
        build::Label(label, Categories[k].name, {.size = theme::BodySize, .color = theme::TextPrimary, .bold = true});
    // The chosen category stands out in the accent colour.
    toggle.OnValueChanged.Add([&background, &caption](bool on) {
      // The handler does not run while the page is built, because no toggle is switched on here.
      // The colours and the outline set above therefore have to equal the off branch. When another
      // category is chosen, the group first switches the old one off, and that call restores its
      // plain look. The captured references point to components of this element and its label, not
      // to locals, so they outlive the loop pass.
      background.SetColor(on ? theme::AccentDark : theme::Surface);
      background.SetOutline(on ? theme::AccentDark : theme::Outline, theme::OutlineWidth);
      caption.SetColor(on ? theme::OnFill : theme::TextPrimary);
    });
    Element& alert = element.CreateChild(parts::AlertIcon);
    alert.SetAnchors({1, 1}, {1, 1});
    alert.SetPivot({0.5f, 0.5f});
    // Centres the 50 unit badge 8 inside the top right corner, so it sticks out 17 beyond the
    // toggle on both sides (25 - 8).
    alert.SetAnchoredPosition({-8, -8});
    alert.SetSizeDelta({50, 50});
    alert.AddImage().SetColor(theme::Danger);
    Element& mark = alert.CreateChild(parts::Mark);
    mark.Stretch();
    build::Label(mark, "!", {.size = theme::SmallSize, .color = theme::OnFill, .bold = true});
    // Every toggle gets a badge, whatever its state; the component receives the state and the
    // badge element together. It is added after the badge because it takes its address.
    element.AddComponent<vehicle::CarStatus>(Categories[k].stat, &alert);
  }
}

void BuildHistory(Element& panel) {
  build::Label(
      build::TopCentred(panel, parts::CarDataHeader, 765, {ContentWidth, 80}), "Servicehistorie",
      {.size = theme::HeadingSize, .color = theme::TextPrimary, .bold = true, .horizontal = ui::Text::HAlign::Left});
  // Four rows at a pitch of 120 make the holder 480 high, from 855 to 1335. A row is 105 high,
  // which leaves 15 between rows. BuildStatus and BuildCarPanel repeat the 855 and the 120 to
  // place what follows.
  Element& holder = build::TopCentred(panel, parts::HistoryRows, 855, {ContentWidth, HistoryRows * 120.0f});
  for (int k = 0; k < HistoryRows; ++k) {
    Element& row = TopLeft(holder, parts::HistoryRowPrefix + std::to_string(k), 0, static_cast<float>(k) * 120,
                           {ContentWidth, 105});
    row.AddImage().SetColor(theme::TileGrey);
    Element& icon = TopLeft(row, parts::MainIcon, 20, 12, {80, 80});
    build::Picture(icon, "Sprites/check_ok");
    build::Label(TopLeft(row, parts::Date, 130, 0, {260, 105}), "",
                 {.size = theme::BodySize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
    build::Label(
        TopLeft(row, parts::Title, 400, 0, {540, 105}), "",
        {.size = theme::BodySize, .color = theme::TextPrimary, .bold = true, .horizontal = ui::Text::HAlign::Left});
    // Attached last, when the row's icon, date and title already exist. The date and title start
    // empty.
    ui::AttachController<vehicle::CarContents>(row, row, "CarContents");
  }
}

// Opens the panel of the car's history over the car panel.
void BuildHistoryButton(Element& panel, float top) {
  Element& button = build::TopCentred(panel, parts::HistoryButton, top, {ContentWidth, theme::MinTarget + 6});
  build::TextButton(button, "Verlauf", theme::AccentDark, {.color = theme::OnFill, .bold = true});
}

void BuildStatus(Element& panel) {
  // Starts 30 below the history rows: 855 + 4 * 120 + 30 = 1365. More history rows push the status
  // down with them.
  const float top = 855 + HistoryRows * 120.0f + 30;
  Element& line = build::TopCentred(panel, parts::Status, top, {ContentWidth, 260});
  // The LED is white for OK and UNKNOWN: a dark ring keeps it visible on the panel.
  TopLeft(line, parts::StatusLEDRing, 0, 20, {64, 64}).AddImage().SetColor(theme::TextSecondary);
  // The LED is 12 smaller than its ring and shifted by 6 on both axes, so the ring shows 6 wide
  // all round. A change to one size needs the other and the offset adjusted.
  Element& led = TopLeft(line, parts::StatusLED, 6, 26, {52, 52});
  led.AddImage().SetColor(theme::Disabled);
  build::Label(
      TopLeft(line, parts::StatusText, 90, 0, {ContentWidth - 90, 100}), "Status: -",
      {.size = theme::HeadingSize, .color = theme::TextPrimary, .bold = true, .horizontal = ui::Text::HAlign::Left});
  ui::Text& hint =
      build::Label(TopLeft(line, parts::StatusHint, 90, 100, {ContentWidth - 90, 150}), "W\xc3\xa4hle eine Kategorie.",
                   {.size = theme::BodySize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
  // The hint has a box of 150 for several lines. Top alignment keeps its first line in place under
  // the status text however many lines it wraps to; the call sets both axes, so Left is given
  // again.
  hint.SetWrap(true);
  hint.SetAlignment(ui::Text::HAlign::Left, ui::Text::VAlign::Top);
}

void BuildCarPanel(Element& pageView) {
  Element& panel = Panel(pageView, parts::CarPanel, "Mein Auto", false);
  build::Label(build::TopCentred(panel, parts::FuelCaption, 215, {ContentWidth, 56}), "Tankf\xc3\xbcllung",
               {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
  BuildGauge(panel);
  BuildCategoryToggles(panel);
  BuildHistory(panel);
  BuildStatus(panel);
  // The status block starts at 1365 and is 260 high, so adding 270 puts the button at 1635, 10
  // below it.
  BuildHistoryButton(panel, 855 + HistoryRows * 120.0f + 30 + 270);
}

// ---------------------------------------------------------------- station panels

void BuildStationRow(Element& list, int index) {
  // Row 0 starts at the top of the list and row 9 at 1800; each is 180 high within its pitch of
  // 200.
  Element& row = TopLeft(list, parts::StationPrefix + std::to_string(index), 0,
                         static_cast<float>(index) * StationRowHeight, {ContentWidth, StationRowHeight - 20});
  row.AddImage().SetColor(theme::TileGrey);
  // The price shows dashes as its first text, and the unit has a label of its own below, so
  // setting a price does not have to repeat the unit.
  build::Label(
      TopLeft(row, parts::Price, 24, 10, {240, 110}), "-.--",
      {.size = theme::TitleSize, .color = theme::TextPrimary, .bold = true, .horizontal = ui::Text::HAlign::Left});
  build::Label(
      TopLeft(row, parts::ServiceName, 270, 10, {470, 70}), "Tankstelle",
      {.size = theme::BodySize, .color = theme::TextPrimary, .bold = true, .horizontal = ui::Text::HAlign::Left});
  build::Label(TopLeft(row, parts::Km, 740, 4, {200, 44}), "",
               {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Right});
  build::Label(TopLeft(row, parts::Street, 270, 80, {470, 45}), "",
               {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
  build::Label(TopLeft(row, parts::City, 270, 125, {470, 45}), "",
               {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
  build::Label(TopLeft(row, parts::Unit, 24, 120, {240, 50}), "\xe2\x82\xac/l",
               {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
  Element& button = TopLeft(row, parts::MapButton, 760, 50, {180, theme::MinTarget + 2});
  build::TextButton(button, "Karte", theme::AccentDark, {.color = theme::OnFill, .bold = true});
  // Attached after the labels and the map button have been created, so the whole row exists by
  // then.
  ui::AttachController<vehicle::FuelInfo>(row, row, "FuelInfo");
}

// `list` names the element that holds the rows. The two station panels use the same names inside,
// so this name and the panel's own are what tell their rows apart.
void BuildStationPanel(Element& pageView, const std::string& name, const std::string& title, const std::string& list) {
  Element& panel = Panel(pageView, name, title, true);
  Element& scroll = panel.CreateChild(parts::StationScroll);
  // The margins are left, bottom, right and top. With 60 on each side, a page 1080 wide leaves
  // 960, the width of the rows.
  scroll.Stretch(60, BodyBottom(panel), 60, BodyTop);
  ui::ScrollView& view = scroll.AddScrollView();
  view.SetVertical(true);
  Element& rows = scroll.CreateChild(list);
  // Anchored across the full width of the scroll area, so the width of 0 below means no difference
  // from it. The height is fixed at 10 * 200 = 2000, and the pivot at the top lets the list begin
  // with its first row.
  rows.SetAnchors({0, 1}, {1, 1});
  rows.SetPivot({0, 1});
  rows.SetAnchoredPosition({0, 0});
  rows.SetSizeDelta({0, StationRows * StationRowHeight});
  view.SetContent(&rows);
  for (int i = 0; i < StationRows; ++i) BuildStationRow(rows, i);
}

// ---------------------------------------------------------------- the other panels

void Lines(Element& panel, float top, std::initializer_list<const char*> lines) {
  float y = top;
  int k = 0;
  for (const char* text : lines) {
    Element& line = build::TopCentred(panel, parts::LinePrefix + std::to_string(k++), y, {ContentWidth, 110});
    line.AddImage().SetColor(theme::TileGrey);
    Element& label = line.CreateChild(parts::Label);
    label.Stretch(30, 0, 30, 0);
    build::Label(label, text,
                 {.size = theme::BodySize, .color = theme::TextPrimary, .horizontal = ui::Text::HAlign::Left});
    y += 130;
  }
}

void BuildAppointmentPanel(Element& pageView) {
  Element& panel = Panel(pageView, parts::AppPanel, "Termine", false);
  Lines(
      panel, 240,
      {"17.03.  AdBlue nachf\xc3\xbcllen", "02.04.  Fr\xc3\xbchjahrscheck, 9:00 Uhr", "14.10.  Wintercheck, 8:30 Uhr"});
}

void BuildMapPanel(Element& pageView) {
  Element& panel = Panel(pageView, parts::MapPanel, "Karte", false);
  Element& map = build::TopCentred(panel, parts::Map, 240, {ContentWidth, 440});
  build::Picture(map, "Sprites/nav_background");
  build::Label(build::TopCentred(panel, parts::Place, 720, {ContentWidth, 80}), "Dein Auto steht hier.",
               {.size = theme::BodySize, .color = theme::TextSecondary});
}

void BuildMapsPanel(Element& pageView) {
  Element& panel = Panel(pageView, parts::MapsPanel, "Navigation", false);
  // The last text is split after its escape because a hex escape takes in every hex digit that
  // follows: the "c" of the next letters would otherwise be read as part of it.
  Lines(panel, 240,
        {"Zuhause  \xc2\xb7  12 km", "Arbeit  \xc2\xb7  8 km",
         "N\xc3\xa4"
         "chste Tankstelle  \xc2\xb7  2 km"});
}

void BuildEntertainmentPanel(Element& pageView) {
  Element& panel = Panel(pageView, parts::EntPanel, "Unterhaltung", false);
  // The first text names the same station that the loop below switches on, stations[0]; reordering
  // the stations means changing it too.
  ui::Text& playing =
      build::Label(build::TopCentred(panel, parts::NowPlaying, 230, {ContentWidth, 90}), "Jetzt l\xc3\xa4uft: Radio 1",
                   {.size = theme::HeadingSize, .color = theme::TextPrimary, .bold = true});
  Element& holder = build::TopCentred(panel, parts::RadioStations, 360, {ContentWidth, 400});
  ui::ToggleGroup& group = holder.AddToggleGroup();
  const char* stations[] = {"Radio 1", "Jazz FM", "Nachrichten"};
  for (int k = 0; k < 3; ++k) {
    Element& element = TopLeft(holder, parts::RadioStationPrefix + std::to_string(k), 0, static_cast<float>(k) * 134,
                               {ContentWidth, theme::MinTarget + 2});
    ui::Image& background = element.AddImage();
    background.SetColor(theme::Surface);
    background.SetKind(ui::Image::Kind::Sliced);  // rounded, as every control
    background.SetOutline(theme::Outline, theme::OutlineWidth);
    ui::Toggle& toggle = element.AddToggle();
    // Set before the toggle joins the group and without notifying, so the page opens with the
    // first station on and no handler involved.
    toggle.SetIsOnWithoutNotify(k == 0);
    toggle.SetGroup(&group);
    Element& label = element.CreateChild(parts::Label);
    label.Stretch(30, 0, 30, 0);
    ui::Text& caption =
        build::Label(label, stations[k],
                     {.size = theme::BodySize, .color = theme::TextPrimary, .horizontal = ui::Text::HAlign::Left});
    const std::string name = stations[k];
    // Shared by the handler and the first painting below, so both looks are defined once. It holds
    // references to components that live on the element and its label, so it may be copied into
    // the handler.
    auto show = [&background, &caption](bool on) {
      background.SetColor(on ? theme::AccentDark : theme::Surface);
      background.SetOutline(on ? theme::AccentDark : theme::Outline, theme::OutlineWidth);
      caption.SetColor(on ? theme::OnFill : theme::TextPrimary);
    };
    // `show` and `name` are captured by value because the handler outlives this loop pass. Going
    // from "Radio 1" to "Jazz FM" raises false on the first toggle and then true on the second;
    // only the true call writes the text, so the station being left is never announced as playing.
    toggle.OnValueChanged.Add([&playing, show, name](bool on) {
      show(on);
      if (on) playing.SetText("Jetzt l\xc3\xa4uft: " + name);
    });
    // Paints the starting state by hand, since the silent switch above raised nothing: the first
    // station in the accent colour, the others plain.
    show(k == 0);
  }
}

}  // namespace

void BuildCarPanels(Element& pageView) {
  BuildAppointmentPanel(pageView);
  BuildMapPanel(pageView);
  BuildMapsPanel(pageView);
  BuildEntertainmentPanel(pageView);
  BuildCarPanel(pageView);
  for (const char* name : {parts::AppPanel, parts::MapPanel, parts::MapsPanel, parts::EntPanel, parts::CarPanel}) {
    // Runs after the builders, once the panels hold their content. The result of Find is
    // dereferenced unchecked, so every name in this list must belong to a panel built above.
    ScrollingBody(*pageView.Find(name));
  }
  // The station panels scroll their rows in a list of their own.
  BuildStationPanel(pageView, parts::FuelPanel, "Tankstellen", parts::FuelStations);
  BuildStationPanel(pageView, parts::EFuelPanel, "E-Fuel", parts::EFuelStations);
  BuildHistoryPanel(pageView);
}

// Gives code outside this file the same shell as the panels here, with the closed position of a
// panel that is not a station panel. It comes with a title and a close button only; the caller
// fills it.
Element& SlidePanel(Element& pageView, const std::string& name, const std::string& title) {
  return Panel(pageView, name, title, false);
}

// The counterpart of SlidePanel for a filled panel: applies the same top and bottom limits as the
// panels built here.
void ScrollPanelBody(Element& panel) { ScrollingBody(panel); }

Element& BuildCarHeader(Element& scroller) {
  Element& header = TopLeft(scroller, parts::CarHeader, 0, 0, {1080, 680});
  // TopLeft has anchored the header to a point with a width of 1080. Anchored across the parent,
  // the width becomes a difference from the parent's, so it has to be reset to 0; keeping 1080
  // would make the header twice as wide on a page of 1080.
  header.SetAnchors({0, 1}, {1, 1});
  header.SetSizeDelta({0, 680});
  // Below the page's header band, which stays over the top of the scrolling page.
  Element& picture = build::TopCentred(header, parts::MainCarImage, 180, {560, 245});
  build::Picture(picture, "Sprites/car_0");
  build::Label(build::TopCentred(header, parts::CarName, 430, {ContentWidth, 100}), "Mein Fahrzeug",
               {.size = theme::TitleSize, .color = theme::TextPrimary, .bold = true});
  // This line and the next start empty. The last one ends at 665, just inside the header's height
  // of 680.
  build::Label(build::TopCentred(header, parts::CarKM, 530, {ContentWidth, 70}), "",
               {.size = theme::BodySize, .color = theme::TextSecondary});
  build::Label(build::TopCentred(header, parts::CarBJ, 595, {ContentWidth, 70}), "",
               {.size = theme::BodySize, .color = theme::TextSecondary});
  return header;
}

}  // namespace vornik::screens
