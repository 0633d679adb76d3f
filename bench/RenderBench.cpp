// Drawing a dashboard-like screen (1080 × 2400, six tiles with icons and texts, about 200
// elements) into the offscreen surface: a full redraw, a frame in which one tile's text
// changed, the frame in which nothing changed, each as a ratio to a plain fill of the whole
// surface measured in the same run (printed at the end; the machine is shared and noisy):
//   full redraw <= 4 x the fill, one tile's text <= 0.5 x, the idle frame draws nothing.
// Run: build/release/bench/render_bench (or build/default/...).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/render/AssetPaths.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/SpriteLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "SurfaceFill.h"

namespace {

using vornik::ui::Color;
using vornik::ui::Element;
using vornik::ui::Image;
using vornik::ui::Runtime;
using vornik::ui::Text;

Element& Place(Element& parent, const char* name, float x, float y, float w, float h) {
  Element& e = parent.CreateChild(name);
  e.SetAnchors({0, 1}, {0, 1});
  e.SetPivot({0, 1});
  e.SetAnchoredPosition({x, -y});
  e.SetSizeDelta({w, h});
  return e;
}

void Picture(Runtime& runtime, Element& e, const std::string& path) {
  e.AddImage().SetSprite(runtime.LoadSprite(path));
}

void Label(Element& e, const std::string& text, float size, bool bold = false) {
  Text& t = e.AddText();
  t.SetText(text);
  t.SetFontSize(size);
  t.SetBold(bold);
}

void Tile(Runtime& runtime, Element& content, int index) {
  float height = index % 3 == 1 ? 200 : 400;
  float y = 60 + 450.0f * index;
  Element& tile = Place(content, "tile", 50, y, 980, height);
  Image& background = tile.AddImage();
  background.SetColor(Color::Rgba8(240, 240, 240));
  background.SetKind(Image::Kind::Sliced);
  Picture(runtime, Place(tile, "SpriteIcon", 40, 40, 88, 88), "Sprites/icon_" + std::to_string(index + 1));
  Label(Place(tile, "boxName_Txt", 168, 40, 600, 88), "Kachel " + std::to_string(index + 1), 52, true);
  Picture(runtime, Place(tile, "nextArrow", 868, 40, 72, 72), "Sprites/arrow");
  // Eight kind faces as the tile template has them, one of them shown.
  Element& types = Place(tile, "types", 0, 0, 980, height);
  for (int kind = 0; kind < 8; ++kind) {
    Element& face = Place(types, "type", 0, 0, 980, height);
    face.SetActive(kind == index % 8);
    Label(Place(face, "hint", 500, height - 80, 440, 60), "Karte öffnen", 34);
  }
  if (height < 400) {
    Element& gauge = Place(tile, "fuelGauge", 168, 140, 700, 30);
    gauge.AddImage().SetColor(Color::Rgba8(190, 196, 206));
    gauge.AddSlider().SetValue(0.6f);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    Element& slot = Place(tile, "slot", 40 + 230.0f * k, 170, 210, 190);
    Image& slotBackground = slot.AddImage();
    slotBackground.SetColor(Color::Rgba8(255, 255, 255));
    slotBackground.SetKind(Image::Kind::Sliced);
    Picture(runtime, Place(slot, "dataImagesIcon", 12, 12, 56, 56), "Sprites/channel_" + std::to_string(k));
    Label(Place(slot, "value", 12, 80, 190, 100), std::to_string(40 + 17 * k) + "<br> km/h", 42);
    Element& spare = Place(slot, "hint", 80, 12, 120, 56);
    Label(spare, "Kanal " + std::to_string(k), 26);
  }
}

// About 200 elements: header, a scroll view with six tiles (each with its eight kind
// faces, one shown), the page indicators.
void BuildDashboard(Runtime& runtime) {
  runtime.SetSpriteLoader(vornik::render::MakeSpriteLoader(vornik::render::AssetDirectory()));
  Element& root = runtime.Root();
  Element& screen = root.CreateChild("screen");
  screen.Stretch();
  screen.AddImage().SetColor(Color::Rgba8(244, 246, 250));
  Element& header = Place(screen, "header", 0, 0, 1080, 260);
  header.AddImage().SetColor(Color::Rgba8(255, 255, 255));
  Picture(runtime, Place(header, "logo", 50, 70, 360, 120), "Sprites/logo");
  Label(Place(header, "serial", 500, 70, 530, 120), "<b>V-1234</b><br>Dein Auto ist verbunden", 34);
  Element& view = Place(screen, "view", 0, 260, 1080, 2000);
  view.AddScrollView();
  Element& content = Place(view, "content", 0, 0, 1080, 2800);
  for (int i = 0; i < 6; ++i) Tile(runtime, content, i);
  Element& dots = Place(screen, "dots", 390, 2300, 300, 60);
  for (int i = 0; i < 6; ++i) Place(dots, "dot", 50.0f * i, 8, 45, 45).AddImage().SetColor(Color::Rgba8(190, 196, 206));
}

int CountElements(const Element& e) {
  int n = 1;
  for (std::size_t i = 0; i < e.ChildCount(); ++i) n += CountElements(e.Child(i));
  return n;
}

// The reference: one opaque fill of the whole 1080 × 2400 surface through the renderer.
void BM_FullSurfaceFill(benchmark::State& state) { vornik::bench::FillWholeSurface(state); }
BENCHMARK(BM_FullSurfaceFill)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FullRedrawDashboard(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Runtime runtime(2400);
  BuildDashboard(runtime);
  vornik::render::OffscreenRenderer renderer(2400);
  renderer.Render(runtime.Root());  // warm the picture and text caches, as a running app has them
  for (auto _ : state) {
    renderer.RenderFull(runtime.Root());
  }
  state.counters["elements"] = CountElements(runtime.Root());
}
BENCHMARK(BM_FullRedrawDashboard)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// One tile's value changes between two texts every frame (a new reading of the car).
void BM_OneTileTextChanged(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Runtime runtime(2400);
  BuildDashboard(runtime);
  vornik::render::OffscreenRenderer renderer(2400);
  renderer.Render(runtime.Root());
  Text* value = runtime.Root().Find("screen/view/content/tile[2]/slot[1]/value")->GetText();
  const std::string texts[2] = {"57<br> km/h", "58<br> km/h"};
  // Both texts once, so that the measured frames find them laid out as a running app does.
  for (const auto& t : texts) {
    value->SetText(t);
    renderer.Render(runtime.Root());
  }
  long long frames = 0;
  long long pixels = 0;
  for (auto _ : state) {
    value->SetText(texts[frames % 2]);
    renderer.Render(runtime.Root());
    pixels += renderer.LastDrawnPixels();
    ++frames;
  }
  state.counters["drawn_pixels"] = static_cast<double>(pixels) / static_cast<double>(frames);
}
BENCHMARK(BM_OneTileTextChanged)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Render called although nothing changed: it finds no damage and draws nothing.
void BM_IdleRender(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Runtime runtime(2400);
  BuildDashboard(runtime);
  vornik::render::OffscreenRenderer renderer(2400);
  renderer.Render(runtime.Root());
  long long pixels = 0;
  for (auto _ : state) {
    renderer.Render(runtime.Root());
    pixels += renderer.LastDrawnPixels();
  }
  state.counters["drawn_pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_IdleRender)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);

// The first frame of a fresh renderer: every picture rasterised, every run rendered.
void BM_ColdRedrawDashboard(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Runtime runtime(2400);
  BuildDashboard(runtime);
  for (auto _ : state) {
    state.PauseTiming();
    auto renderer = std::make_unique<vornik::render::OffscreenRenderer>(2400);
    state.ResumeTiming();
    renderer->Render(runtime.Root());
    state.PauseTiming();
    renderer.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdRedrawDashboard)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleFrameWithRenderer(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Runtime runtime(2400);
  BuildDashboard(runtime);
  vornik::render::OffscreenRenderer renderer(2400);
  runtime.SetRenderer(&renderer);
  runtime.Step(1.0f / 60);
  long long before = renderer.RenderCount();
  for (auto _ : state) {
    runtime.Step(1.0f / 60);
  }
  state.counters["redraws"] = static_cast<double>(renderer.RenderCount() - before);
  runtime.SetRenderer(nullptr);
}
BENCHMARK(BM_IdleFrameWithRenderer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A finger scrolls a page of 64 tiles: every frame the pointer moves 12 units up, the
// scroll view moves the content, and the frame is stepped and drawn (the runtime's step
// and the renderer's redraw of what changed). The drag turns at either end.
void BM_ScrollFrame64Tiles(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Runtime runtime(2400);
  BuildDashboard(runtime);
  Element& content = *runtime.Root().Find("screen/view/content");
  for (int i = 6; i < 64; ++i) Tile(runtime, content, i);
  content.SetSizeDelta({1080, 60 + 450.0f * 64});
  runtime.Root().Find("screen/view")->GetScrollView()->SetContent(&content);
  vornik::render::OffscreenRenderer renderer(2400);
  runtime.SetRenderer(&renderer);
  runtime.Step(1.0f / 60);
  auto& input = runtime.Input();
  float y = 1200;
  float step = 12;
  input.PointerDown({540, y});
  long long pixels = 0;
  long long frames = 0;
  for (auto _ : state) {
    y += step;
    if (y > 2200 || y < 300) step = -step;
    input.PointerMove({540, y});
    runtime.Step(1.0f / 60);
    pixels += renderer.LastDrawnPixels();
    ++frames;
  }
  input.PointerUp({540, y});
  state.counters["drawn_pixels"] = static_cast<double>(pixels) / static_cast<double>(frames);
  state.counters["elements"] = CountElements(runtime.Root());
  runtime.SetRenderer(nullptr);
}
BENCHMARK(BM_ScrollFrame64Tiles)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return vornik::bench::RunWithRatiosToFill(
      argc, argv, {"BM_FullRedrawDashboard", "BM_OneTileTextChanged", "BM_IdleRender", "BM_ScrollFrame64Tiles"});
}
