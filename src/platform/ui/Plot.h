#pragma once

#include <vector>

#include "platform/ui/Facet.h"
#include "platform/ui/Geometry.h"

namespace vornik::ui {

// One upright bar of a plot, its edges as fractions of the element's rect: 0 is the left
// (bottom) edge, 1 the right (top) one. What reaches outside 0..1 is cut off.
struct PlotSpan {
  float left = 0;
  float right = 0;
  float bottom = 0;
  float top = 0;
  friend bool operator==(const PlotSpan&, const PlotSpan&) = default;
};

// Upright bars of one colour inside the element: the columns of a line chart (each from
// the lowest to the highest value in its column) or the bars of a bar chart. The renderer
// draws each as a rectangle, so a chart costs one fill per column, whatever the number of
// values behind it.
class Plot : public Facet {
 public:
  using Facet::Facet;

  const std::vector<PlotSpan>& Spans() const { return spans_; }
  // Redraws only when the spans differ from the ones shown.
  void SetSpans(std::vector<PlotSpan> spans);
  Color GetColor() const { return color_; }
  void SetColor(Color color) { Change(color_, color); }

 private:
  std::vector<PlotSpan> spans_;
  Color color_{};
};

}  // namespace vornik::ui
