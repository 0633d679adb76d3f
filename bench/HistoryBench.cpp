// The car's history: what one reply costs the UI thread, and the 30-day fuel chart drawn
// from 518,400 rows (a reading every 5 s, each one different), each as a ratio to a plain
// fill of the whole 1080 x 2400 surface measured in the same run (printed at the end):
//   recording one reply (the UI thread's part)       <= 50 us
//   the 30-day fuel chart from 518,400 rows           <= 2 ms, downsampling included
//   that chart drawn again unchanged                  draws nothing, <= 0.5 x the fill
// and, off the UI thread, reading the 30 days back from the history file.
// Run: build/release/bench/history_bench (or build/default/...).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "history/SeriesDownsample.h"
#include "platform/history/SqliteCarHistory.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Plot.h"
#include "platform/ui/Runtime.h"
#include "support/ScratchFolder.h"
#include "SurfaceFill.h"

namespace {

using vornik::history::CarReading;
using vornik::history::HistoryRow;
using vornik::ui::Color;
using vornik::ui::Element;

constexpr std::int64_t Now = 1'798'957'091'000;
constexpr std::int64_t Step = 5'000;
constexpr std::int64_t Month = 30LL * 86'400'000;
constexpr int Columns = 820;  // the fuel chart's width in logical units

std::vector<HistoryRow> MonthOfRows() {
  std::vector<HistoryRow> rows;
  rows.reserve(static_cast<std::size_t>(Month / Step) + 1);
  float km = 10000;
  int n = 0;
  for (std::int64_t t = Now - Month; t <= Now; t += Step, ++n) {
    const double hours = static_cast<double>(t - (Now - Month)) / 3.6e6;
    const float speed = static_cast<float>(std::round(45 + 40 * std::sin(hours * 1.7)));
    km += speed / 720;
    const float fuel = static_cast<float>(std::round(750 - std::fmod(hours * 3.1, 700)));
    // The temperature steps every reading, so that no two consecutive readings are alike.
    rows.push_back({t, t, {fuel, speed, 48, 11, static_cast<float>(n % 40), std::round(km), 60}});
  }
  return rows;
}

const std::vector<HistoryRow>& Rows() {
  static const std::vector<HistoryRow> rows = MonthOfRows();
  return rows;
}

std::vector<vornik::ui::PlotSpan> Spans(const std::vector<vornik::history::PlotColumn>& columns) {
  std::vector<vornik::ui::PlotSpan> spans;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].present) continue;
    spans.push_back({static_cast<float>(i) / Columns, static_cast<float>(i + 1) / Columns, columns[i].min / 750 - 0.01f,
                     columns[i].max / 750 + 0.01f});
  }
  return spans;
}

// The panel's surface with the fuel chart's plot where the panel has it.
struct ChartScene {
  vornik::ui::Runtime runtime{2400};
  vornik::render::OffscreenRenderer renderer{2400};
  vornik::ui::Plot* plot = nullptr;
  ChartScene() {
    Element& screen = runtime.Root().CreateChild("screen");
    screen.Stretch();
    screen.AddImage().SetColor(Color::Rgba8(255, 255, 255));
    Element& area = screen.CreateChild("plotArea");
    area.SetAnchors({0, 1}, {0, 1});
    area.SetPivot({0, 1});
    area.SetAnchoredPosition({190, -690});
    area.SetSizeDelta({Columns, 300});
    plot = &area.AddPlot();
    plot->SetColor(Color::Rgba8(38, 92, 190));
    renderer.Render(runtime.Root());
  }
};

void BM_FullSurfaceFill(benchmark::State& state) { vornik::bench::FillWholeSurface(state); }
BENCHMARK(BM_FullSurfaceFill)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);

// What the dashboard's reply costs the UI thread: the reading queued for the store's
// worker, which writes meanwhile (each a new row: the values change every time).
void BM_RecordOneReply(benchmark::State& state) {
  vornik::testing::ScratchFolder folder{"vornik-history-bench"};
  vornik::history::SqliteCarHistoryOptions options;
  options.path = folder / "history.sqlite";
  vornik::history::SqliteCarHistory store(options);
  std::int64_t t = Now;
  float fuel = 0;
  for (auto _ : state) {
    store.Record("VX1001", t, {fuel, 87, 48, 11, 21, 86033, 64});
    t += Step;
    fuel = fuel > 740 ? 0 : fuel + 1;
  }
  store.WaitUntilWritten();
}
BENCHMARK(BM_RecordOneReply)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_Downsample30Days(benchmark::State& state) {
  const auto& rows = Rows();
  std::int64_t end = Now;
  for (auto _ : state) {
    auto columns = vornik::history::DownsampleSeries(rows, &CarReading::fuel, {end - Month, end}, Columns, 15'000);
    benchmark::DoNotOptimize(columns.data());
    end -= Step;  // the window moves with the clock
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_Downsample30Days)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The chart as the panel makes it after a load: downsampled, handed to the plot, drawn.
void BM_FuelChart30Days(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ChartScene scene;
  const auto& rows = Rows();
  std::int64_t end = Now;
  long long pixels = 0;
  long long frames = 0;
  for (auto _ : state) {
    auto columns = vornik::history::DownsampleSeries(rows, &CarReading::fuel, {end - Month, end}, Columns, 15'000);
    scene.plot->SetSpans(Spans(columns));
    scene.renderer.Render(scene.runtime.Root());
    pixels += scene.renderer.LastDrawnPixels();
    ++frames;
    end -= 37 * Step;  // another window each frame, so that every frame draws
  }
  state.counters["drawn_pixels"] = static_cast<double>(pixels) / static_cast<double>(frames);
}
BENCHMARK(BM_FuelChart30Days)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);

// The same chart, nothing changed: the frame finds no damage.
void BM_UnchangedChart(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ChartScene scene;
  scene.plot->SetSpans(
      Spans(vornik::history::DownsampleSeries(Rows(), &CarReading::fuel, {Now - Month, Now}, Columns, 15'000)));
  scene.renderer.Render(scene.runtime.Root());
  long long pixels = 0;
  for (auto _ : state) {
    scene.renderer.Render(scene.runtime.Root());
    pixels += scene.renderer.LastDrawnPixels();
  }
  state.counters["drawn_pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_UnchangedChart)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);

// Off the UI thread: 30 days of readings read back from the history file by the worker.
void BM_Load30DaysFromFile(benchmark::State& state) {
  vornik::testing::ScratchFolder folder{"vornik-history-bench"};
  vornik::history::SqliteCarHistoryOptions options;
  options.path = folder / "history.sqlite";
  vornik::history::SqliteCarHistory store(options);
  for (const HistoryRow& row : Rows()) store.Record("VX1001", row.firstMs, row.reading);
  store.WaitUntilWritten();
  std::size_t loaded = 0;
  for (auto _ : state) {
    std::optional<vornik::history::HistoryLoad> answer;
    store.Load("VX1001", Now - Month, Now, [&answer](vornik::history::HistoryLoad load) { answer = std::move(load); });
    store.WaitUntilWritten();
    store.Poll();
    loaded = answer && *answer ? (*answer)->size() : 0;
  }
  state.counters["rows"] = static_cast<double>(loaded);
}
BENCHMARK(BM_Load30DaysFromFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return vornik::bench::RunWithRatiosToFill(argc, argv, {"BM_FuelChart30Days", "BM_UnchangedChart"});
}
