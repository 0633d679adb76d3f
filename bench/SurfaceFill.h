#pragma once

// The reference the drawing benchmarks give their timings against, measured in the same
// run: one opaque fill of the whole 1080 x 2400 offscreen surface, and a console reporter
// that keeps each benchmark's median (and its counters) for the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/render/OffscreenRenderer.h"

namespace vornik::bench {

inline void FillWholeSurface(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  render::OffscreenRenderer renderer(2400);
  SDL_Renderer* sdl = renderer.SdlRenderer();
  Uint8 shade = 0;
  for (auto _ : state) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, shade, 200, 100, 255);
    SDL_RenderFillRect(sdl, nullptr);
    SDL_RenderFlush(sdl);
    ++shade;
  }
}

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
      medians_[name] = run.GetAdjustedRealTime();
      for (const auto& [counter, value] : run.counters) counters_[name + "/" + counter] = value.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of a benchmark by its name without arguments; 0 when it did not run.
  double Median(const std::string& name) const {
    auto it = medians_.find(name);
    return it == medians_.end() ? 0 : it->second;
  }
  // A counter's median; -1 when there is none.
  double Counter(const std::string& name, const std::string& counter) const {
    auto it = counters_.find(name + "/" + counter);
    return it == counters_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, double> counters_;
};

// Runs the benchmarks the command line selects, then prints the median of each of `names`
// as a ratio to the full-surface fill (BM_FullSurfaceFill) of the same run, with its drawn
// pixels per frame where it counts them.
inline int RunWithRatiosToFill(int argc, char** argv, std::initializer_list<const char*> names) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double fill = reporter.Median("BM_FullSurfaceFill"); fill > 0) {
    std::printf("\nratios to the full-surface fill (%.3f ms), medians of this run:\n", fill);
    for (const char* name : names) {
      const double median = reporter.Median(name);
      if (median <= 0) continue;
      const double drawn = reporter.Counter(name, "drawn_pixels");
      std::printf(
          "  %-24s %7.3f x%s\n", name, median / fill,
          drawn < 0 ? "" : ("   drawn pixels per frame: " + std::to_string(static_cast<long long>(drawn))).c_str());
    }
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace vornik::bench
