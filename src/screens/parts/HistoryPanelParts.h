#pragma once

// The element names of a page's "Verlauf" panel (screens::BuildHistoryPanel), used by the
// screen, its controller (history::HistoryPanel) and their tests. Scripts name the same
// elements by these strings.
namespace vornik::screens::history_parts {

inline constexpr char Panel[] = "history_content_view";

// The span toggles, one exclusive group, each with its caption on Label.
inline constexpr char SpanToggles[] = "spanToggles";
inline constexpr char Span24h[] = "span24h";
inline constexpr char Span7d[] = "span7d";
inline constexpr char Span30d[] = "span30d";
inline constexpr char SpanLabel[] = "label";

inline constexpr char HistoryStatus[] = "historyStatus";
inline constexpr char ExportButton[] = "exportButton";

// The three charts, each with its Caption and a PlotArea holding the rest; the grid lines
// and the labels are numbered from 0 after their prefix ("grid_0", "timeLabel_7").
inline constexpr char FuelChart[] = "fuelChart";
inline constexpr char SpeedChart[] = "speedChart";
inline constexpr char DistanceChart[] = "distanceChart";
inline constexpr char Caption[] = "caption";
inline constexpr char PlotArea[] = "plotArea";
inline constexpr char Series[] = "series";
inline constexpr char GridPrefix[] = "grid_";
inline constexpr char ValueLabelPrefix[] = "valueLabel_";
inline constexpr char TimeLabelPrefix[] = "timeLabel_";
inline constexpr char LatestMark[] = "latestMark";
inline constexpr char LatestLabel[] = "latestLabel";

}  // namespace vornik::screens::history_parts
