// One frame step of the UI runtime over a tree of 2,000 elements with 200 tweens running,
// and the same frame with nothing to animate.
#include <benchmark/benchmark.h>

#include "platform/ui/ElementTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"

namespace {

using vornik::ui::Element;
using vornik::ui::Runtime;

// 20 pages of 10 tiles with 9 parts each: 20 + 200 + 1,800 = 2,020 elements below the root.
void BuildTree(Runtime& runtime) {
  for (int p = 0; p < 20; ++p) {
    Element& page = runtime.Root().CreateChild("page");
    page.Stretch();
    for (int t = 0; t < 10; ++t) {
      Element& tile = page.CreateChild("tile");
      tile.SetAnchors({0, 1}, {0, 1});
      tile.SetPivot({0, 1});
      tile.SetSizeDelta({980, 400});
      tile.SetAnchoredPosition({50, -680.0f - 450 * t});
      tile.AddImage();
      for (int k = 0; k < 9; ++k) {
        Element& part = tile.CreateChild("part");
        part.AddText().SetText("87<br> km/h");
      }
    }
  }
}

void StartTweens(Runtime& runtime, int count) {
  for (int i = 0; i < count; ++i) {
    Element& tile = runtime.Root().Child(i % 20).Child(i / 20 % 10);
    vornik::ui::MoveX(tile, 1e9f, 1e6f);  // long enough to run for the whole benchmark
  }
}

void BM_FrameWith200Tweens(benchmark::State& state) {
  Runtime runtime;
  BuildTree(runtime);
  StartTweens(runtime, 200);
  for (auto _ : state) {
    runtime.Step(1.0f / 60);
  }
  state.counters["tweens"] = static_cast<double>(runtime.Tweens().ActiveCount());
}
BENCHMARK(BM_FrameWith200Tweens)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  Runtime runtime;
  BuildTree(runtime);
  for (auto _ : state) {
    runtime.Step(1.0f / 60);
  }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
