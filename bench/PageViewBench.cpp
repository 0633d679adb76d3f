// Making one page view from the dashboard template (the dashboard, its scroller, save
// symbol, sync overlay and the tile editor's screens, with its nine ready-made previews)
// and destroying it again: what every added or loaded page costs before its tiles.
#include <benchmark/benchmark.h>

#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "screens/DashboardTemplate.h"

namespace {

using namespace vornik;

void BM_MakePageView(benchmark::State& state) {
  ui::Runtime runtime;
  const ui::Template page = screens::DashboardTemplate();
  for (auto _ : state) {
    ui::Element& view = runtime.Instantiate(page, runtime.Root(), "page");
    benchmark::DoNotOptimize(&view);
    state.PauseTiming();
    runtime.Destroy(view);
    runtime.Step(1.0f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MakePageView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
