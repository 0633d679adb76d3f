/*
 * Stores a plot's bars, calling Touch only when they differ.
 */
#include "platform/ui/Plot.h"

namespace vornik::ui {

void Plot::SetSpans(std::vector<PlotSpan> spans) {
  if (spans == spans_) return;
  spans_ = std::move(spans);
  Touch();
}

}  // namespace vornik::ui
