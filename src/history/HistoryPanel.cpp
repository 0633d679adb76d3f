/*
 * Drives the history charts from asynchronous store answers. Opening the panel or choosing a span
 * starts a load for a window ending now; its answer either empties the panel or is passed to the
 * line and bar drawing, which scale values to fractions of the plot and place labels from a fixed
 * pool. The page's serial, the span and the load's time are shared state that drawing reads again,
 * so an answer from an older load is dropped. Export runs beside this and reports through the same
 * status text.
 */
#include "history/HistoryPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/UserFolders.h"
#include "history/ChartSettings.h"
#include "platform/clock/WallClock.h"
#include "platform/history/HistoryCsv.h"
#include "platform/log/Log.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Plot.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "screens/parts/HistoryPanelParts.h"

namespace vornik::history {
namespace {

// In the order in which FindParts collects the toggles; the constructor pairs the two by index.
constexpr ChartSpan Spans[] = {ChartSpan::Day, ChartSpan::Week, ChartSpan::Month};
// The ranges are the least tops of their axes, so the scale stays put between loads; a higher
// reading still raises the top.
constexpr float FuelRange = 750;   // the gauge's range
constexpr float SpeedRange = 100;  // the car's two digits
constexpr float SmallestDistanceTop = 20;
constexpr float BarShare = 0.7f;  // of its bucket's width
constexpr float LabelGap = 14;

// The parts are looked up below the chart's own plot area, because the three charts use the same
// part names. Grid lines and value labels are filled in one loop and so share their indices.
HistoryPanel::ChartParts FindChart(ui::PartFinder& find, const char* name) {
  namespace names = screens::history_parts;
  HistoryPanel::ChartParts chart;
  chart.chart = find.Find<ui::Element>(name);
  chart.plotArea = find.Find<ui::Element>(chart.chart, names::PlotArea);
  chart.series = find.Find<ui::Plot>(chart.plotArea, names::Series);
  for (int k = 0; k < HistoryPanel::ValueLabels; ++k) {
    chart.grid.push_back(find.Find<ui::Element>(chart.plotArea, names::GridPrefix + std::to_string(k)));
    chart.valueLabels.push_back(find.Find<ui::Text>(chart.plotArea, names::ValueLabelPrefix + std::to_string(k)));
  }
  for (int k = 0; k < HistoryPanel::TimeLabels; ++k) {
    chart.timeLabels.push_back(find.Find<ui::Text>(chart.plotArea, names::TimeLabelPrefix + std::to_string(k)));
  }
  chart.latestMark = find.Find<ui::Element>(chart.plotArea, names::LatestMark);
  chart.latestLabel = find.Find<ui::Text>(chart.plotArea, names::LatestLabel);
  return chart;
}

// The subtraction is done on integers and the division in double, because a float cannot hold a
// present-day Unix time to the millisecond. The window must not be empty.
float Fraction(std::int64_t ms, TimeWindow window) {
  return static_cast<float>(static_cast<double>(ms - window.fromMs) / static_cast<double>(window.toMs - window.fromMs));
}

// A path under the home folder as "~/...", as a person reads it.
std::string ShortPath(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return path;
  // The closing slash makes only whole folder names match: with a home of "/home/a", the path
  // "/home/ab/x" stays as it is.
  const std::string prefix = std::string(home) + "/";
  return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

// Works byte by byte, so a slash cannot split the file name into folders ("AB/1" becomes "AB_1")
// and a character of several UTF-8 bytes becomes as many underscores. An empty serial number still
// yields a name part.
std::string SafeSerial(const std::string& serial) {
  std::string safe;
  for (unsigned char c : serial) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    safe += plain ? static_cast<char>(c) : '_';
  }
  return safe.empty() ? std::string("_") : safe;
}

}  // namespace

std::string ExportFileName(const std::string& folder, const std::string& serial, const std::string& date) {
  const std::string stem = "Verlauf-" + SafeSerial(serial) + "-" + date;
  std::error_code ignored;
  for (int k = 1;; ++k) {
    const std::string name = stem + (k == 1 ? std::string() : "-" + std::to_string(k)) + ".csv";
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    // With an error code passed in, a check that fails does not throw but counts as "does not
    // exist", which ends the search with that name.
    if (!std::filesystem::exists(path, ignored)) return path.string();
  }
}

HistoryPanel::Parts HistoryPanel::FindParts(ui::PartFinder& find) {
  namespace names = screens::history_parts;
  Parts parts;
  const ui::Element* toggles = find.Find<ui::Element>(names::SpanToggles);
  for (const char* span : {names::Span24h, names::Span7d, names::Span30d}) {
    parts.spanToggles.push_back(find.Find<ui::Toggle>(toggles, span));
  }
  parts.status = find.Find<ui::Text>(names::HistoryStatus);
  parts.fuel = FindChart(find, names::FuelChart);
  parts.speed = FindChart(find, names::SpeedChart);
  parts.distance = FindChart(find, names::DistanceChart);
  // The same element is looked up twice: as an element to show and hide, and as the button that
  // carries the action.
  parts.exportButton = find.Find<ui::Element>(names::ExportButton);
  parts.exportAction = find.Find<ui::Button>(names::ExportButton);
  return parts;
}

HistoryPanel::HistoryPanel(Parts parts) : parts_(std::move(parts)) {
  // There must be no more toggles than entries in Spans. The span is captured by value, since the
  // loop's variable is gone when a toggle reports. A toggle going off is ignored; only the one
  // going on picks a span.
  for (std::size_t k = 0; k < parts_.spanToggles.size(); ++k) {
    const ChartSpan span = Spans[k];
    parts_.spanToggles[k]->OnValueChanged.Add([this, span](bool on) {
      if (on) SetSpan(span);
    });
  }
  parts_.exportAction->AddAction([this] { ExportCsv(); });
}

// The clock service, where there is one, takes the place of the system's clock; UtcOffset chooses
// the same way, so time and offset come from the same source.
std::int64_t HistoryPanel::NowMs() const {
  const WallClock* clock = GetRuntime().GetServices().wallClock;
  return clock != nullptr ? clock->UnixMs() : SystemWallClock{}.UnixMs();
}

int HistoryPanel::UtcOffset(std::int64_t ms) const {
  const WallClock* clock = GetRuntime().GetServices().wallClock;
  return clock != nullptr ? clock->UtcOffsetSeconds(ms) : SystemWallClock{}.UtcOffsetSeconds(ms);
}

void HistoryPanel::Show(std::string serial) {
  serial_ = std::move(serial);
  Load();
}

// Before a page is shown there is nothing to load; the choice is kept and the next Show uses it.
void HistoryPanel::SetSpan(ChartSpan span) {
  span_ = span;
  if (!serial_.empty()) Load();
}

void HistoryPanel::Load() {
  CarHistory* history = GetRuntime().GetServices().history;
  if (history == nullptr) {
    ShowEmpty(EmptyText);
    return;
  }
  parts_.status->GetElement().SetActive(true);
  parts_.status->SetText(LoadingText);
  // Kept in a member so that the ages in the summaries are measured from the same instant at which
  // the window ends.
  nowMs_ = NowMs();
  const TimeWindow window = WindowEnding(nowMs_, span_);
  // Each load takes a new number and its callback keeps a copy. If the user goes from Day to Week
  // before the first answer is in, load 1 meets a count of 2 and is dropped.
  const int load = ++loads_;
  history->Load(serial_, window.fromMs, window.toMs, lifetime_.Guarded([this, load, window](HistoryLoad answer) {
    // Without this check, rows of an old window would be drawn with the present span's ticks and
    // buckets, as drawing reads `span_` and not the span the load began with.
    if (load != loads_) return;
    // A failed read looks the same to the user as an empty history; only the log tells them apart.
    if (!answer) Log::Write("Car history of " + serial_ + " not read: " + answer.Error().message);
    if (!answer || answer->empty()) {
      ShowEmpty(EmptyText);
      return;
    }
    ShowRows(*answer, window);
  }));
}

void HistoryPanel::ShowEmpty(const std::string& text) {
  parts_.status->GetElement().SetActive(true);
  parts_.status->SetText(text);
  for (const ChartParts* chart : {&parts_.fuel, &parts_.speed, &parts_.distance}) {
    chart->chart->SetActive(false);
  }
  parts_.exportButton->SetActive(false);
}

// Undoes what ShowEmpty hid: the export button here, each chart in its own drawing method. Hiding
// the status also removes the loading text or an earlier export's message.
void HistoryPanel::ShowRows(const std::vector<HistoryRow>& rows, TimeWindow window) {
  parts_.status->GetElement().SetActive(false);
  parts_.exportButton->SetActive(true);
  ShowLine(parts_.fuel, rows, &CarReading::fuel, window, FuelRange, "Tankinhalt", "l");
  ShowLine(parts_.speed, rows, &CarReading::speed, window, SpeedRange, "Geschwindigkeit", "km/h");
  ShowDistance(rows, window, UtcOffset(window.toMs));
}

void HistoryPanel::PlaceTimeAxis(const ChartParts& chart, TimeWindow window, int utcOffset) {
  const std::vector<TimeTick> ticks = TimeTicks(window, span_, utcOffset);
  const float width = chart.plotArea->LocalRect().width;
  // Labels beyond the ticks are hidden, as an earlier span may have used them. Eight are enough: a
  // week ending exactly at midnight has eight ticks, the other spans at most five.
  for (std::size_t k = 0; k < chart.timeLabels.size(); ++k) {
    ui::Element& label = chart.timeLabels[k]->GetElement();
    label.SetActive(k < ticks.size());
    if (k >= ticks.size()) continue;
    chart.timeLabels[k]->SetText(ticks[k].label);
    // A weekday stands at the start of its day, a time or a date centred on its instant.
    const bool startsDay = span_ == ChartSpan::Week;
    // The pivot decides which point of the label the position below refers to: its left edge for a
    // weekday, its middle otherwise. The weekday is then moved 7 units into its day.
    label.SetPivot({startsDay ? 0.0f : 0.5f, 1});
    chart.timeLabels[k]->SetAlignment(startsDay ? ui::Text::HAlign::Left : ui::Text::HAlign::Center,
                                      ui::Text::VAlign::Middle);
    label.SetAnchoredPosition({Fraction(ticks[k].ms, window) * width + (startsDay ? LabelGap / 2 : 0), -LabelGap});
  }
}

void HistoryPanel::PlaceValueAxis(const ChartParts& chart, const ValueAxis& axis) {
  const float height = chart.plotArea->LocalRect().height;
  for (std::size_t k = 0; k < chart.valueLabels.size(); ++k) {
    const bool shown = k < axis.ticks.size();
    chart.valueLabels[k]->GetElement().SetActive(shown);
    chart.grid[k]->SetActive(shown);
    if (!shown) continue;
    // The top is at least 1, so the division is defined. A tick of 250 under a top of 750 stands
    // at 100 on a plot 300 high.
    const float y = axis.ticks[k] / axis.top * height;
    chart.valueLabels[k]->SetText(GermanNumber(axis.ticks[k]));
    chart.valueLabels[k]->GetElement().SetAnchoredPosition({-LabelGap, y});
    chart.grid[k]->SetAnchoredPosition({0, y});
  }
}

void HistoryPanel::PlaceLatest(const ChartParts& chart, TimeWindow window, LatestValue latest, const ValueAxis& axis,
                               const std::string& label) {
  chart.latestMark->SetActive(latest.present);
  chart.latestLabel->GetElement().SetActive(latest.present);
  // With no value in the window, mark and label are hidden and neither `label` nor the value is
  // used.
  if (!latest.present) return;
  const ui::Rect rect = chart.plotArea->LocalRect();
  chart.latestMark->SetAnchoredPosition(
      {Fraction(latest.ms, window) * rect.width, std::clamp(latest.value / axis.top, 0.0f, 1.0f) * rect.height});
  // Over the plot's top right, where it covers no line and no bar.
  chart.latestLabel->SetText(label);
  chart.latestLabel->GetElement().SetAnchoredPosition({rect.width, rect.height + LabelGap});
}

void HistoryPanel::ShowLine(const ChartParts& chart, const std::vector<HistoryRow>& rows, float CarReading::*channel,
                            TimeWindow window, float smallestTop, const std::string& name, const std::string& unit) {
  chart.chart->SetActive(true);
  const ui::Rect rect = chart.plotArea->LocalRect();
  // One column for each unit of width, and at least one, so that a plot without width does not
  // lead to a division by zero below.
  const int columns = std::max(1, static_cast<int>(rect.width));
  const std::vector<PlotColumn> values =
      DownsampleSeries(rows, channel, window, columns, GetRuntime().GetServices().settings.Get<ChartSettings>().gapMs);
  // Stays 0 when no column has a value; `smallestTop` then sets the axis alone.
  float highest = 0;
  for (const PlotColumn& c : values) {
    if (c.present) highest = std::max(highest, c.max);
  }
  const ValueAxis axis = ValueAxisFor(highest, smallestTop);
  // Half the line's thickness as a share of the plot's height, 0.01 for a height of 300. Added at
  // both ends, it gives a column whose lowest and highest values are equal a visible height of 6
  // units.
  const float half = LineWidth / 2 / std::max(rect.height, 1.0f);
  std::vector<ui::PlotSpan> spans;
  spans.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const PlotColumn& c = values[i];
    // A column without a value gets no span, which leaves the gap in the line; the index still
    // counts, so later columns keep their place in time.
    if (!c.present) continue;
    spans.push_back({static_cast<float>(i) / static_cast<float>(columns),
                     static_cast<float>(i + 1) / static_cast<float>(columns), c.min / axis.top - half,
                     c.max / axis.top + half});
  }
  chart.series->SetSpans(std::move(spans));
  PlaceValueAxis(chart, axis);
  PlaceTimeAxis(chart, window, UtcOffset(window.toMs));
  const LatestValue newest = LatestIn(rows, channel, window);
  PlaceLatest(chart, window, newest, axis, "zuletzt " + GermanNumber(newest.value) + " " + unit);
  chart.chart->SetAccessibleName(LineSummary(name, unit, newest, EarliestIn(rows, channel, window), nowMs_));
}

void HistoryPanel::ShowDistance(const std::vector<HistoryRow>& rows, TimeWindow window, int utcOffset) {
  const ChartParts& chart = parts_.distance;
  chart.chart->SetActive(true);
  const std::vector<DistanceBucket> buckets = DistancePerBucket(rows, window, span_, utcOffset);
  float highest = 0;
  for (const DistanceBucket& b : buckets) highest = std::max(highest, b.km);
  const ValueAxis axis = ValueAxisFor(highest, SmallestDistanceTop);
  std::vector<ui::PlotSpan> spans;
  for (const DistanceBucket& b : buckets) {
    // A bucket without distance gets no bar but keeps its share of the time axis.
    if (b.km <= 0) continue;
    const float left = Fraction(b.fromMs, window);
    const float right = Fraction(b.toMs, window);
    // Leaves 15 % of the bucket free on each side. The first and last buckets may be cut short by
    // the window, and their bars narrow with them.
    const float inset = (right - left) * (1 - BarShare) / 2;
    spans.push_back({left + inset, right - inset, 0, b.km / axis.top});
  }
  chart.series->SetSpans(std::move(spans));
  PlaceValueAxis(chart, axis);
  PlaceTimeAxis(chart, window, utcOffset);
  LatestValue last;
  // The last bucket is the hour or day still running. Its middle lies inside the window, so the
  // mark sits centred on the top edge of its bar, or on the base line when nothing was driven.
  if (!buckets.empty()) last = {true, (buckets.back().fromMs + buckets.back().toMs) / 2, buckets.back().km};
  PlaceLatest(chart, window, last, axis,
              (span_ == ChartSpan::Day ? "diese Stunde " : "heute ") + GermanNumber(last.value) + " km");
  chart.chart->SetAccessibleName(DistanceSummary(buckets, span_));
}

// Needs a store, a page and a download folder; if one is missing, the reason goes to the log and
// the panel stays unchanged. A folder error is the one logged, even if something else is missing
// too.
void HistoryPanel::ExportCsv() {
  CarHistory* history = GetRuntime().GetServices().history;
  const auto folder = DownloadFolderPath();
  if (history == nullptr || serial_.empty() || !folder) {
    Log::Write("Car history not exported: " + (folder ? std::string("no history to export") : folder.Error().message));
    return;
  }
  // Read anew instead of taken from the last load, as the panel may have stayed open past
  // midnight. The file carries the local date, not the UTC one.
  const std::int64_t now = NowMs();
  const CivilTime today = ToCivil(now, UtcOffset(now));
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
  const std::string path = ExportFileName(folder->string(), serial_, date);
  // No load number is checked here: the result still holds after a change of span, because the
  // export does not depend on the window.
  history->Export(serial_, path, lifetime_.Guarded([this, path](const Expected<void>& written) {
    if (!written) Log::Write("Car history not exported to " + path + ": " + written.Error().message);
    // A failed export leaves the path of the last one that worked.
    if (written) lastExport_ = path;
    // The status is hidden while charts are shown, so it must be switched on for the message; the
    // next load replaces it.
    parts_.status->GetElement().SetActive(true);
    parts_.status->SetText(written ? "Verlauf gespeichert: " + ShortPath(path) : NotSavedText);
    GetRuntime().Announce(written ? "Verlauf gespeichert: " + path : NotSavedText);
  }));
}

}  // namespace vornik::history
