#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/ChartAxes.h"
#include "platform/history/CarHistory.h"
#include "platform/ui/Component.h"
#include "platform/ui/Lifetime.h"

namespace vornik::ui {
class Button;
class Element;
class Image;
class PartFinder;
class Plot;
class Text;
class Toggle;
}  // namespace vornik::ui

namespace vornik::history {

// The "Verlauf" panel's controller: the car's history of one page as three charts (fuel
// and speed as lines, the distance per hour or day as bars) over the last 24 h, 7 days or
// 30 days, and its export as CSV. The screen (screens/HistoryPanel) builds the elements
// with their names (screens/parts/HistoryPanelParts.h) and colours and attaches the
// controller with them. The controller binds the span toggles and the export button,
// loads the rows of the span from Services::history when the panel opens or the span
// changes, and places what the
// rows say: the plot's columns, the ticks and their labels, the newest value's mark and
// each chart's accessible summary. With no row in the span it says "Noch kein Verlauf".
class HistoryPanel : public ui::Component {
 public:
  static constexpr const char* EmptyText = "Noch kein Verlauf";
  static constexpr const char* LoadingText = "Verlauf wird geladen \xe2\x80\xa6";
  static constexpr const char* NotSavedText = "Verlauf nicht gespeichert";
  static constexpr int TimeLabels = 8;
  static constexpr int ValueLabels = 6;
  // The line's thickness and the newest value's mark, in logical units.
  static constexpr float LineWidth = 6;

  // One chart's elements, below the element named after it ("fuelChart", ...).
  struct ChartParts {
    ui::Element* chart = nullptr;
    ui::Element* plotArea = nullptr;     // the rect the values are drawn in
    ui::Plot* series = nullptr;          // on "plotArea/series", stretched over it
    std::vector<ui::Element*> grid;      // "plotArea/grid_k": the value ticks' lines
    std::vector<ui::Text*> valueLabels;  // "plotArea/valueLabel_k"
    std::vector<ui::Text*> timeLabels;   // "plotArea/timeLabel_k"
    ui::Element* latestMark = nullptr;   // "plotArea/latestMark", centred on the newest value
    ui::Text* latestLabel = nullptr;     // "plotArea/latestLabel"
  };
  struct Parts {
    std::vector<ui::Toggle*> spanToggles;  // "spanToggles/span24h", "span7d", "span30d"
    ui::Text* status = nullptr;            // "historyStatus"
    ChartParts fuel;                       // "fuelChart"
    ChartParts speed;                      // "speedChart"
    ChartParts distance;                   // "distanceChart"
    ui::Element* exportButton = nullptr;   // "exportButton"
    ui::Button* exportAction = nullptr;    // its button
  };
  static Parts FindParts(ui::PartFinder& find);

  explicit HistoryPanel(Parts parts);

  // Shows the history of the page `serial` (the panel opens).
  void Show(std::string serial);
  // The span toggles' choice.
  void SetSpan(ChartSpan span);
  ChartSpan Span() const { return span_; }
  // "Als CSV speichern": the page's whole history into a new file in the download folder.
  void ExportCsv();
  // The file the last export was written to (empty before one worked).
  const std::string& LastExport() const { return lastExport_; }

  const Parts& GetParts() const { return parts_; }

 private:
  void Load();
  void ShowRows(const std::vector<HistoryRow>& rows, TimeWindow window);
  void ShowEmpty(const std::string& text);
  void PlaceTimeAxis(const ChartParts& chart, TimeWindow window, int utcOffset);
  void PlaceValueAxis(const ChartParts& chart, const ValueAxis& axis);
  // The mark on the newest value, and its label over the plot's top right.
  void PlaceLatest(const ChartParts& chart, TimeWindow window, LatestValue latest, const ValueAxis& axis,
                   const std::string& label);
  void ShowLine(const ChartParts& chart, const std::vector<HistoryRow>& rows, float CarReading::*channel,
                TimeWindow window, float smallestTop, const std::string& name, const std::string& unit);
  void ShowDistance(const std::vector<HistoryRow>& rows, TimeWindow window, int utcOffset);
  std::int64_t NowMs() const;
  int UtcOffset(std::int64_t ms) const;

  Parts parts_;
  std::string serial_;
  ChartSpan span_ = ChartSpan::Day;
  std::int64_t nowMs_ = 0;  // the end of the window shown
  int loads_ = 0;           // only the newest load's answer is shown
  std::string lastExport_;
  // Store answers may arrive after the panel is gone.
  ui::Lifetime lifetime_;
};

// Where an export of the page goes: "Verlauf-SERIAL-YYYY-MM-DD.csv" in `folder`, with
// "-2", "-3", ... before ".csv" when that name is taken (nothing is ever replaced);
// characters of the serial number other than letters, digits, '-' and '_' become '_'.
std::string ExportFileName(const std::string& folder, const std::string& serial, const std::string& date);

}  // namespace vornik::history
