#pragma once

#include <cstdint>

namespace vornik::history {

// How the history panel draws the car's readings, from the app's settings.
struct ChartSettings {
  // Readings further apart than this have a gap between them (GapLimitMs).
  std::int64_t gapMs = 120'000;
};

}  // namespace vornik::history
