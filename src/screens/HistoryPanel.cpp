/*
 * Builds the element tree of the history panel and leaves it in its resting state, with the charts
 * and the export button inactive. The three charts come from one function and differ in name,
 * caption and top offset. Each gets its full stock of grid lines, labels and marks up front, named
 * by a prefix and an index from 0, so the controller has elements to place instead of creating
 * them. The controller is attached last, when the tree it works on is complete.
 */
#include "screens/HistoryPanel.h"

#include <string>

#include "history/HistoryPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Plot.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "screens/CarPanels.h"
#include "screens/parts/HistoryPanelParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {
namespace {

using ui::Element;
namespace names = history_parts;

constexpr float ContentWidth = 960;
constexpr float AxisWidth = 130;  // the value labels left of the plot
// 960 - 130 - 20 makes the plot 810 wide. The 20 units left free on the right hold the half of the
// newest value's mark (15) that sticks out when it stands on the plot's right edge.
constexpr ui::Vec2 PlotSize{ContentWidth - AxisWidth - 20, 300};
// Covers the caption, the plot from 80 to 380 down, and a 50-high time label hanging from the
// plot's lower edge, which ends at 430. The remaining 30 separate one chart from the next.
constexpr float ChartHeight = 460;
constexpr float MarkSize = 30;

// A child at (x, -y) from the parent's top-left corner.
Element& TopLeft(Element& parent, const std::string& name, float x, float y, ui::Vec2 size) {
  return build::Pinned(parent, name, {0, 1}, {x, -y}, size);
}

// A child placed from the plot's lower-left corner, by its pivot.
Element& FromCorner(Element& plot, const std::string& name, ui::Vec2 pivot, ui::Vec2 size) {
  Element& element = plot.CreateChild(name);
  element.SetAnchors({0, 0}, {0, 0});
  element.SetPivot(pivot);
  element.SetSizeDelta(size);
  return element;
}

// The names and the captions are parallel arrays: entry k of both describes the same toggle, so a
// new span needs an entry in each, a higher loop bound and narrower toggles.
void BuildSpanToggles(Element& panel) {
  Element& holder = build::TopCentred(panel, names::SpanToggles, 230, {ContentWidth, theme::MinTarget + 6});
  ui::ToggleGroup& group = holder.AddToggleGroup();
  const char* toggles[] = {names::Span24h, names::Span7d, names::Span30d};
  const char* spans[] = {"24 h", "7 Tage", "30 Tage"};
  for (int k = 0; k < 3; ++k) {
    // Steps of 330 with a width of 300 leave gaps of 30, and the third toggle ends at 660 + 300 =
    // 960, exactly the content width.
    Element& element = TopLeft(holder, toggles[k], static_cast<float>(k) * 330, 0, {300, theme::MinTarget + 6});
    ui::Image& background = element.AddImage();
    ui::Toggle& toggle = element.AddToggle();
    // The first span starts chosen. No listener hears of it, so the direct call of show below has
    // to paint the first state.
    toggle.SetIsOnWithoutNotify(k == 0);
    toggle.SetGroup(&group);
    Element& label = element.CreateChild(names::SpanLabel);
    label.Stretch(10, 0, 10, 0);
    ui::Text& caption = build::Label(label, spans[k], {.size = theme::BodySize, .bold = true});
    // The chosen span stands out in the accent colour, as the car panel's categories do.
    auto show = [&background, &caption](bool on) {
      background.SetColor(on ? theme::AccentDark : theme::Surface);
      background.SetOutline(on ? theme::AccentDark : theme::Outline, theme::OutlineWidth);
      caption.SetColor(on ? theme::OnFill : theme::TextPrimary);
    };
    // The listener keeps references to this toggle's own image and caption, which therefore must
    // not be replaced while the toggle lives.
    toggle.OnValueChanged.Add(show);
    show(k == 0);
  }
}

void BuildChart(Element& panel, const std::string& name, const std::string& caption, float top) {
  Element& chart = build::TopCentred(panel, name, top, {ContentWidth, ChartHeight});
  chart.SetAccessibleRole(ui::Role::Image);
  build::Label(
      TopLeft(chart, names::Caption, 0, 0, {ContentWidth, 60}), caption,
      {.size = theme::SmallSize, .color = theme::TextPrimary, .bold = true, .horizontal = ui::Text::HAlign::Left});
  Element& plot = TopLeft(chart, names::PlotArea, AxisWidth, 80, PlotSize);
  // The counts come from the controller's class, so the elements built here and the indices it can
  // use stay in step.
  for (int k = 0; k < history::HistoryPanel::ValueLabels; ++k) {
    Element& line = plot.CreateChild(names::GridPrefix + std::to_string(k));
    // Anchored across the plot's lower edge with no extra width, a line spans the whole plot; with
    // its pivot at half height, only its y has to be set to put it on a value.
    line.SetAnchors({0, 0}, {1, 0});
    line.SetPivot({0, 0.5f});
    line.SetSizeDelta({0, 3});
    line.AddImage().SetColor(theme::ChartGrid);
    line.SetActive(false);
  }
  // Created after the grid lines and before the mark, because later children are drawn on top: the
  // curve covers the grid and the mark covers the curve.
  Element& series = plot.CreateChild(names::Series);
  series.Stretch();
  series.AddPlot().SetColor(theme::ChartLine);
  for (int k = 0; k < history::HistoryPanel::ValueLabels; ++k) {
    // The pivot in the middle of the right edge lets texts of different length end at the same x,
    // centred on their grid line.
    Element& label = FromCorner(plot, names::ValueLabelPrefix + std::to_string(k), {1, 0.5f}, {AxisWidth - 20, 50});
    build::Label(label, "",
                 {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Right});
    label.SetActive(false);
  }
  for (int k = 0; k < history::HistoryPanel::TimeLabels; ++k) {
    // The pivot at the top centre hangs the label below its point in time.
    Element& label = FromCorner(plot, names::TimeLabelPrefix + std::to_string(k), {0.5f, 1}, {150, 50});
    build::Label(label, "", {.size = theme::SmallSize, .color = theme::TextSecondary});
    label.SetActive(false);
  }
  Element& mark = FromCorner(plot, names::LatestMark, {0.5f, 0.5f}, {MarkSize, MarkSize});
  ui::Image& dot = mark.AddImage();
  dot.SetKind(ui::Image::Kind::Sliced);
  // A border of 15 on a size of 30 makes the corners meet in the middle, so no straight edge is
  // left and the mark is round.
  dot.SetSprite(ui::Sprite{.path = "", .naturalSize = {MarkSize, MarkSize}, .sliceBorder = MarkSize / 2});
  dot.SetColor(theme::ChartMark);
  mark.SetActive(false);
  // Grows to the left and upwards from its position, which keeps the text inside the plot when the
  // newest value is at the right end.
  Element& label = FromCorner(plot, names::LatestLabel, {1, 0}, {480, 50});
  build::Label(
      label, "",
      {.size = theme::SmallSize, .color = theme::TextPrimary, .bold = true, .horizontal = ui::Text::HAlign::Right});
  label.SetActive(false);
}

}  // namespace

void BuildHistoryPanel(Element& pageView) {
  Element& panel = SlidePanel(pageView, names::Panel, "Verlauf");
  BuildSpanToggles(panel);
  // The state of the history or of an export: one or two lines.
  build::Label(build::TopCentred(panel, names::HistoryStatus, 385, {ContentWidth, 95}),
               history::HistoryPanel::EmptyText, {.size = theme::SmallSize, .color = theme::TextSecondary})
      .SetWrap(true);
  BuildChart(panel, names::FuelChart, "Tankinhalt (l)", 490);
  BuildChart(panel, names::SpeedChart, "Geschwindigkeit (km/h)", 490 + ChartHeight);
  // The charts start at 490, 950 and 1410, so the button below them stands at 1890. These places
  // are fixed: hiding one chart does not move the others up.
  BuildChart(panel, names::DistanceChart, "Strecke (km)", 490 + 2 * ChartHeight);
  Element& exportButton =
      build::TopCentred(panel, names::ExportButton, 490 + 3 * ChartHeight + 20, {ContentWidth, theme::MinTarget + 6});
  build::TextButton(exportButton, "Als CSV speichern", theme::AccentDark, {.color = theme::OnFill, .bold = true});
  for (const char* chart : {names::FuelChart, names::SpeedChart, names::DistanceChart}) {
    panel.Find(chart)->SetActive(false);
  }
  exportButton.SetActive(false);
  ScrollPanelBody(panel);
  ui::AttachController<history::HistoryPanel>(panel, panel, "HistoryPanel");
}

}  // namespace vornik::screens
