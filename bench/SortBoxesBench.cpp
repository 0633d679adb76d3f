// One row-flow layout run over 50 tiles, including the redraw of every tile and the save
// trigger; no HTTP client is attached, so the car-data request is skipped.
#include <benchmark/benchmark.h>

#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "dashboard/BoxManager.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "screens/DashboardTemplate.h"

namespace {

using namespace vornik;

void BM_SortBoxes50(benchmark::State& state) {
  ui::Runtime runtime;
  auto& page = runtime.Instantiate(screens::DashboardTemplate(), runtime.Root(), "page");
  auto* manager = page.GetComponent<dashboard::BoxManager>();
  auto premade = dashboard::MakePremadeBoxes();
  for (int i = 0; i < 50; ++i) {
    auto record = premade[static_cast<std::size_t>(i) % premade.size()];
    if (i % 5 == 4) {  // mix in half-width data tiles so rows hold more than one tile
      record = std::make_shared<dashboard::BoxLoaded>(
          465.0f, 200.0f, "icon_2", "Halb", std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0, 1, 2, 5}),
          -1, 2);
    }
    manager->AddLoadedBox(record);
  }
  runtime.Step(1.0f / 60);
  for (auto _ : state) {
    manager->SortBoxes();
    state.PauseTiming();
    runtime.Step(1.0f / 60);  // drops the tweens the run replaced
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortBoxes50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
