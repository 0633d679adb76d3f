// Damage tracking: after every change of a sequence, a renderer that redraws only what
// changed holds the same pixels as one that redraws everything; a change draws only near
// itself, a frame without one draws nothing, and the window shows the same pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/AssetPaths.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/SpriteLoader.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Plot.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace vornik::render::testing {
namespace {

// The screen's height in interface units. The renderers draw at 0.5, so their surface is 600
// pixels high and, for the 1080 units of width, 540 pixels wide: 324000 pixels in all, from which
// the bounds below follow.
constexpr int Height = 1200;

// Both anchors and the pivot sit at the parent's lower left corner, so r is read as a plain
// rectangle with y going up, and the size delta is the size itself.
ui::Element& Place(ui::Element& parent, const char* name, ui::Rect r) {
  ui::Element& e = parent.CreateChild(name);
  e.SetAnchors({0, 0}, {0, 0});
  e.SetPivot({0, 0});
  e.SetAnchoredPosition({r.x, r.y});
  e.SetSizeDelta({r.width, r.height});
  return e;
}

// A small dashboard: a background, a header text, a scroll view with tiles (rounded
// backgrounds, pictures, texts that overflow, a slider, a toggle), a spinner, a fading
// overlay.
struct Scene {
  explicit Scene(ui::Runtime& rt) : runtime(rt) {
    rt.SetSpriteLoader(MakeSpriteLoader(AssetDirectory()));
    ui::Element& screen = rt.Root().CreateChild("screen");
    screen.Stretch();
    screen.AddImage().SetColor(ui::Color::Rgba8(244, 246, 250));
    title = &Place(screen, "title", {40, 1080, 600, 80}).AddText();
    title->SetText("<b>V-1234</b> Kachel");
    title->SetFontSize(48);
    ui::Element& view = Place(screen, "view", {0, 100, 1080, 950});
    view.AddScrollView();
    content = &Place(view, "content", {0, -700, 1080, 1650});
    view.GetScrollView()->SetContent(content);
    for (int i = 0; i < 4; ++i) {
      ui::Element& tile = Place(*content, "tile", {40, 1300.0f - 400 * i, 1000, 360});
      ui::Image& back = tile.AddImage();
      back.SetColor(ui::Color::Rgba8(230, 232, 240));
      back.SetKind(ui::Image::Kind::Sliced);
      Place(tile, "icon", {30, 250, 88, 88})
          .AddImage()
          .SetSprite(rt.LoadSprite("Sprites/icon_" + std::to_string(i + 1)));
      ui::Text& value = Place(tile, "value", {150, 240, 300, 100}).AddText();
      value.SetText(std::to_string(40 + 17 * i) + " km/h, eine lange Zeile ohne Umbruch");
      value.SetFontSize(40);
      values.push_back(&value);
      ui::Element& gauge = Place(tile, "gauge", {150, 60, 700, 40});
      gauge.AddImage().SetColor(ui::Color::Rgba8(190, 196, 206));
      gauge.AddSlider().SetValue(0.3f + 0.1f * static_cast<float>(i));
      sliders.push_back(gauge.GetSlider());
      tiles.push_back(&tile);
    }
    // A chart's plot: one column per span, reaching past its rect where a line would.
    plot = &Place(screen, "plot", {100, 40, 400, 50}).AddPlot();
    plot->SetColor(ui::Color::Rgba8(38, 92, 190));
    plot->SetSpans({{0, 0.25f, 0.2f, 0.4f}, {0.25f, 0.5f, 0.3f, 1.2f}});
    spinner = &Place(screen, "spinner", {900, 1090, 90, 90});
    spinner->SetPivot({0.5f, 0.5f});
    spinner->AddImage().SetSprite(rt.LoadSprite("Sprites/sync"));
    spinner->GetImage()->SetColor(ui::Color::Rgba8(66, 135, 245));
    toggle = &Place(screen, "toggle", {700, 1100, 70, 70}).AddToggle();
    overlay = &Place(screen, "overlay", {200, 300, 600, 500});
    overlay->AddFadeGroup().SetAlpha(0);
    overlay->AddImage().SetColor(ui::Color::Rgba8(20, 30, 40, 200));
    ui::Text& note = Place(*overlay, "note", {40, 200, 520, 100}).AddText();
    note.SetText("Synchronisiere ...");
    note.SetFontSize(44);
    note.SetColor(ui::Color::Rgba8(255, 255, 255));
  }
  ui::Runtime& runtime;
  ui::Text* title = nullptr;
  ui::Element* content = nullptr;
  std::vector<ui::Element*> tiles;
  std::vector<ui::Text*> values;
  std::vector<ui::Slider*> sliders;
  ui::Element* spinner = nullptr;
  ui::Toggle* toggle = nullptr;
  ui::Element* overlay = nullptr;
  ui::Plot* plot = nullptr;
};

// The number of bytes in which the two surfaces differ, and the first differing pixel.
std::string Difference(const OffscreenRenderer& a, const OffscreenRenderer& b) {
  // Both surfaces must have the same size and four bytes a pixel, since the loops take their
  // bounds from the first one alone.
  const SDL_Surface* sa = a.Surface();
  const SDL_Surface* sb = b.Surface();
  long long differing = 0;
  std::string first;
  for (int y = 0; y < sa->h; ++y) {
    // Rows are found through the pitch, in bytes, because a row may be padded beyond its width
    // times four.
    const auto* ra = static_cast<const std::uint8_t*>(sa->pixels) + static_cast<std::ptrdiff_t>(y) * sa->pitch;
    const auto* rb = static_cast<const std::uint8_t*>(sb->pixels) + static_cast<std::ptrdiff_t>(y) * sb->pitch;
    // Equal rows are passed over in one comparison; only a row that differs is searched pixel by
    // pixel.
    if (std::memcmp(ra, rb, static_cast<std::size_t>(sa->w) * 4) == 0) continue;
    for (int x = 0; x < sa->w; ++x) {
      if (std::memcmp(ra + 4 * x, rb + 4 * x, 4) != 0) {
        if (first.empty()) first = " first at " + std::to_string(x) + "," + std::to_string(y);
        // A pixel counts once, however many of its channels differ.
        ++differing;
      }
    }
  }
  // Equal surfaces give an empty string, so a test can compare with "" and a failure prints the
  // count and the place.
  return differing == 0 ? std::string{} : std::to_string(differing) + " pixels differ" + first;
}

struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
  bool everything = false;  // a change that redraws the whole screen
};

TEST(DamageTracking, PartialRedrawsAddUpToTheFullRedraw) {
  UseNoDisplay();
  ui::Runtime runtime(Height);
  Scene scene(runtime);
  OffscreenRenderer partial(Height, 0.5f);
  OffscreenRenderer full(Height, 0.5f);
  partial.Render(runtime.Root());
  const long long everything = static_cast<long long>(partial.Width()) * partial.Height();
  EXPECT_EQ(partial.LastDrawnPixels(), everything) << "the first frame is a full one";

  const std::vector<Change> changes = {
      {"one tile's text", [](Scene& s) { s.values[1]->SetText("99 km/h"); }},
      {"a longer text again", [](Scene& s) { s.values[1]->SetText("123 km/h und noch viel mehr Text hinten dran"); }},
      {"a slider", [](Scene& s) { s.sliders[0]->SetValue(0.9f); }},
      {"the spinner turns", [](Scene& s) { s.spinner->SetRotationZ(-37); }},
      {"the spinner turns a quarter", [](Scene& s) { s.spinner->SetRotationZ(-90); }},
      {"the toggle", [](Scene& s) { s.toggle->SetIsOn(true); }},
      {"the content scrolls", [](Scene& s) { s.content->SetAnchoredY(-500); }},
      {"a tile goes", [](Scene& s) { s.tiles[2]->SetActive(false); }},
      {"a tile moves",
       [](Scene& s) {
         s.tiles[3]->SetAnchoredPosition({120, 520});
       }},
      {"a tile is tinted", [](Scene& s) { s.tiles[0]->GetImage()->SetColor(ui::Color::Rgba8(250, 200, 200)); }},
      {"the overlay fades in", [](Scene& s) { s.overlay->GetFadeGroup()->SetAlpha(0.6f); }},
      {"the overlay moves over the spinner",
       [](Scene& s) {
         s.overlay->SetAnchoredPosition({500, 700});
       }},
      {"a tile comes to the front", [](Scene& s) { s.tiles[0]->SetAsLastSibling(); }},
      {"the title is scaled",
       [](Scene& s) {
         s.title->GetElement().SetScale({1.3f, 0.8f});
       }},
      {"a tile is destroyed", [](Scene& s) { s.runtime.Destroy(*s.tiles[1]); }},
      {"the overlay goes", [](Scene& s) { s.overlay->SetActive(false); }},
      {"the plot's columns change",
       [](Scene& s) {
         s.plot->SetSpans({{0.5f, 0.75f, -0.5f, 0.6f}, {0.75f, 1.5f, 0.1f, 0.2f}});
       }},
      // Every text takes another size: the whole screen is drawn again.
      {"the text scale grows", [](Scene& s) { s.runtime.SetTextScale(1.5f); }, true},
      {"the text scale shrinks", [](Scene& s) { s.runtime.SetTextScale(0.85f); }, true},
  };
  for (const Change& change : changes) {
    change.apply(scene);
    runtime.Step(1.0f / 60);  // destroys happen at the frame's end
    partial.Render(runtime.Root());
    full.RenderFull(runtime.Root());
    EXPECT_EQ(Difference(partial, full), "") << "after: " << change.name;
    EXPECT_GT(partial.LastDrawnPixels(), 0) << change.name;
    if (change.everything) {
      EXPECT_EQ(partial.LastDrawnPixels(), everything) << change.name;
    } else {
      EXPECT_LT(partial.LastDrawnPixels(), everything) << change.name << " drew everything";
    }
  }
  partial.Render(runtime.Root());
  EXPECT_EQ(partial.LastDrawnPixels(), 0) << "nothing changed, nothing is drawn";
}

// A new palette redraws the whole screen in one frame: the colours of its roles and the
// pictures' swapped colours, the same pixels as a renderer that draws it fresh; then
// nothing is drawn until something changes.
TEST(DamageTracking, ANewPaletteRedrawsEverythingInItsColours) {
  UseNoDisplay();
  ui::Runtime runtime(Height);
  Scene scene(runtime);
  ui::Image& screen = *runtime.Root().Find("screen")->GetImage();
  screen.SetColor(screen.GetColor().InRole(1));
  for (ui::Element* tile : scene.tiles) tile->GetImage()->SetColor(tile->GetImage()->GetColor().InRole(2));
  scene.title->SetColor(scene.title->GetColor().InRole(3));
  OffscreenRenderer partial(Height, 0.5f);
  partial.Render(runtime.Root());
  const ui::Vec2 ground{1060, 1190};
  const Rgba lightGround = partial.PixelAtLogical(ground);
  EXPECT_EQ(lightGround, (Rgba{244, 246, 250, 255}));

  ui::Palette night;
  night.Set(1, ui::Color::Rgba8(18, 20, 26));
  night.Set(2, ui::Color::Rgba8(44, 49, 58));
  night.Set(3, ui::Color::Rgba8(230, 234, 240));
  night.AddPictureSwap("#263040", "#E6EAF0");
  night.AddPictureSwap("#FFFFFF", "#2C313A");
  runtime.SetPalette(night);
  runtime.Step(1.0f / 60);
  partial.Render(runtime.Root());
  EXPECT_EQ(partial.LastDrawnPixels(), static_cast<long long>(partial.Width()) * partial.Height());
  EXPECT_EQ(partial.PixelAtLogical(ground), (Rgba{18, 20, 26, 255}));
  OffscreenRenderer fresh(Height, 0.5f);
  fresh.RenderFull(runtime.Root());
  EXPECT_EQ(Difference(partial, fresh), "");
  // The icon's white face is the night's fill now.
  const ui::Rect icon = scene.tiles[0]->Find("icon")->WorldBounds();
  EXPECT_EQ(partial.PixelAtLogical({icon.x + icon.width / 2 + 20, icon.y + icon.height / 2}), (Rgba{44, 49, 58, 255}));
  partial.Render(runtime.Root());
  EXPECT_EQ(partial.LastDrawnPixels(), 0);
}

// A subtree drawn under a transform of its own (a preview at 0.3 at a position between
// pixels, a turned or squeezed card, a faded one), with texts, a picture and a rounded
// back, and a small marker beside it that moves across it in steps: each step redraws a
// rectangle that cuts through the subtree's glyphs and picture at another place.
struct Card {
  const char* name;
  ui::Vec2 position;
  ui::Vec2 scale;
  float rotation = 0;
  float alpha = 1;
};

// Scale, rotation and alpha are set on the holder alone, and the children take them over from it.
// Place() puts the pivot in the lower left corner, so the card is scaled and turned about its
// position, not about its middle.
void BuildCard(ui::Runtime& rt, ui::Element& screen, const Card& card) {
  ui::Element& holder = Place(screen, "card", {card.position.x, card.position.y, 980, 400});
  holder.SetScale(card.scale);
  holder.SetRotationZ(card.rotation);
  holder.AddFadeGroup().SetAlpha(card.alpha);
  ui::Image& back = holder.AddImage();
  back.SetColor(ui::Color::Rgba8(230, 232, 240));
  back.SetKind(ui::Image::Kind::Sliced);
  Place(holder, "icon", {40, 260, 110, 110}).AddImage().SetSprite(rt.LoadSprite("Sprites/icon_2"));
  const char* lines[] = {"<b>Dein Auto</b> ist verbunden", "Reichweite 312 km, Tank 64 %", "Vornik Score 907"};
  // The lines sit at 270, 160 and 50 with font sizes 58, 51 and 44, so the marker crosses glyphs
  // of several sizes.
  for (int i = 0; i < 3; ++i) {
    ui::Text& text = Place(holder, "line", {180, 270.0f - 110 * static_cast<float>(i), 760, 100}).AddText();
    text.SetText(lines[i]);
    text.SetFontSize(static_cast<float>(58 - 7 * i));
  }
}

TEST(DamageTracking, TransformedSubtreesCutByADamagedRectangle) {
  UseNoDisplay();
  const std::vector<Card> cards = {
      {"a preview at 0.3 between pixels", {123.4f, 517.7f}, {0.3f, 0.3f}},
      {"a preview at 0.37", {77.3f, 300.45f}, {0.37f, 0.37f}},
      {"a card squeezed", {40.6f, 400.2f}, {0.55f, 0.8f}},
      {"a card turned", {300.5f, 350.3f}, {0.6f, 0.6f}, 12},
      {"a faded card at 0.3", {201.9f, 611.1f}, {0.3f, 0.3f}, 0, 0.55f},
  };
  for (const Card& card : cards) {
    // Each card gets a runtime and renderers of its own, so a failure with one leaves nothing
    // behind for the next.
    ui::Runtime runtime(Height);
    runtime.SetSpriteLoader(MakeSpriteLoader(AssetDirectory()));
    ui::Element& screen = runtime.Root().CreateChild("screen");
    screen.Stretch();
    screen.AddImage().SetColor(ui::Color::Rgba8(244, 246, 250));
    BuildCard(runtime, screen, card);
    // Its 9 by 7 units are 4.5 by 3.5 pixels at half size, so its own edges also fall between
    // pixels. It is half transparent, which makes wrongly restored pixels below it show as well.
    ui::Element& marker = Place(screen, "marker", {0, 0, 9, 7});
    marker.AddImage().SetColor(ui::Color::Rgba8(200, 40, 40, 160));
    OffscreenRenderer partial(Height, 0.5f);
    OffscreenRenderer full(Height, 0.5f);
    partial.Render(runtime.Root());
    // Across the card's middle and down its left part, 13 and 11 units a step.
    for (int step = 0; step < 40; ++step) {
      const float along = static_cast<float>(step);
      // Steps 0 to 23 move it from 0 to 299 units along x, just past the 294 that a card of 980
      // units covers at 0.3. Steps 24 to 39 begin again at 40 along x and go from 0 to 165 in y.
      marker.SetAnchoredPosition(step < 24 ? ui::Vec2{card.position.x + 13 * along, card.position.y + 60}
                                           : ui::Vec2{card.position.x + 40, card.position.y + 11 * (along - 24)});
      partial.Render(runtime.Root());
      full.RenderFull(runtime.Root());
      const std::string difference = Difference(partial, full);
      EXPECT_EQ(difference, "") << card.name << ", step " << step;
      if (!difference.empty()) break;  // one failing step tells enough about this card
      // A twentieth of the surface is 16200 pixels. The marker's old and new places need only a
      // few dozen, so the bound leaves ample room for rounding and margins but not for redrawing a
      // large part of the screen.
      EXPECT_LT(partial.LastDrawnPixels(), static_cast<long long>(partial.Width()) * partial.Height() / 20)
          << card.name << ": the marker's step drew far more than its own area";
    }
  }
}

// A scroll view over the whole screen whose cards stand between pixels: a sliced picture
// (drawn as triangles), rounded backs, pictures, texts, a slider, a turned marker. Moved by
// whole pixels, up and down across the output's top and bottom edges, each frame that
// moves the last frame's pixels holds those of a full redraw: shapes cut by an edge land
// on the same pixels as when they stood inside.
TEST(DamageTracking, ScrollingByCopyAcrossTheOutputsEdgesShowsTheFullRedrawsPixels) {
  UseNoDisplay();
  ui::Runtime runtime(Height);
  runtime.SetSpriteLoader(MakeSpriteLoader(AssetDirectory()));
  ui::Element& screen = runtime.Root().CreateChild("screen");
  screen.Stretch();
  screen.AddImage().SetColor(ui::Color::Rgba8(244, 246, 250));
  ui::Element& view = screen.CreateChild("view");
  view.Stretch();
  ui::Element& content = Place(view, "content", {0, -1000.3f, 1080, 3300});
  view.AddScrollView().SetContent(&content);
  for (int i = 0; i < 8; ++i) {
    const float y = 2900.7f - 410.35f * static_cast<float>(i);
    ui::Element& card = Place(content, "card", {37.3f, y, 980.5f, 395.5f});
    ui::Image& back = card.AddImage();
    back.SetKind(ui::Image::Kind::Sliced);
    if (i % 2 == 0) {
      back.SetSprite(ui::Sprite{.path = "Sprites/arrow", .naturalSize = {60, 60}, .sliceBorder = 22});
    } else {
      back.SetColor(ui::Color::Rgba8(230, 232, 240));
    }
    Place(card, "icon", {30.5f, 260.25f, 88, 88}).AddImage().SetSprite(runtime.LoadSprite("Sprites/icon_3"));
    ui::Text& text = Place(card, "line", {150.25f, 250.5f, 700, 100}).AddText();
    text.SetText("<b>Reichweite</b> " + std::to_string(300 + i) + " km");
    text.SetFontSize(47);
    ui::Element& gauge = Place(card, "gauge", {150.5f, 60.75f, 700, 41});
    gauge.AddImage().SetColor(ui::Color::Rgba8(190, 196, 206));
    gauge.AddSlider().SetValue(0.37f);
    ui::Element& marker = Place(card, "marker", {900.5f, 150.5f, 40, 40});
    marker.SetRotationZ(27);
    marker.AddImage().SetColor(ui::Color::Rgba8(200, 40, 40, 200));
  }
  OffscreenRenderer partial(Height, 0.5f);
  OffscreenRenderer full(Height, 0.5f);
  partial.Render(runtime.Root());
  // Two units are one pixel: 3 pixels a step up for 60 steps, then 5 down for 60.
  int moved = 0;
  for (int step = 0; step < 120; ++step) {
    content.SetAnchoredY(content.AnchoredPosition().y + (step < 60 ? 6.0f : -10.0f));
    partial.Render(runtime.Root());
    full.RenderFull(runtime.Root());
    const std::string difference = Difference(partial, full);
    ASSERT_EQ(difference, "") << "step " << step;
    if (partial.LastMovedPixels() > 0) ++moved;
  }
  EXPECT_EQ(moved, 120) << "every step moves the pixels";
}

TEST(DamageTracking, OneTextChangeDrawsOnlyAroundIt) {
  UseNoDisplay();
  ui::Runtime runtime(Height);
  Scene scene(runtime);
  OffscreenRenderer renderer(Height, 0.5f);
  renderer.Render(runtime.Root());
  // The new text is much shorter than the old one, so the old line's area has to be redrawn too,
  // or its tail would stay on the surface. The lower bound of 150 × 20 = 3000 pixels guards that
  // side.
  scene.values[0]->SetText("12 km/h");
  renderer.Render(runtime.Root());
  // The text's rect at half size, 150 × 50 pixels; its line is longer and may reach a
  // line's height past it: well below a tenth of the 540 × 600 surface.
  EXPECT_GT(renderer.LastDrawnPixels(), 150 * 20);
  // This is 32400 pixels, a tenth of the surface.
  EXPECT_LT(renderer.LastDrawnPixels(), 540 * 600 / 10);
  renderer.Render(runtime.Root());
  EXPECT_EQ(renderer.LastDrawnPixels(), 0);
}

// Here the runtime draws through the window during Step(), over three frames: the first one, a
// text together with the spinner, and a scroll. Only the final state is compared, so the window's
// pixels have to be right after partial redraws have piled up.
TEST(DamageTracking, TheWindowShowsThePixelsOfAFullRedraw) {
  UseNoDisplay();
  ui::Runtime runtime(Height);
  Scene scene(runtime);
  // A 540 × 600 window shows the 1080 × 1200 screen at half size, as the offscreen one.
  WindowRenderer window(Height, "Vornik", 540, 600);
  OffscreenRenderer full(Height, 0.5f);
  runtime.SetRenderer(&window);
  runtime.Step(1.0f / 60);
  scene.values[2]->SetText("7 km/h");
  scene.spinner->SetRotationZ(-120);
  runtime.Step(1.0f / 60);
  scene.content->SetAnchoredY(-600);
  runtime.Step(1.0f / 60);
  // The window is declared after the runtime and so destroyed before it; taking the pointer back
  // keeps the runtime from holding a renderer that is gone.
  runtime.SetRenderer(nullptr);
  full.RenderFull(runtime.Root());
  const SDL_Surface* shown = window.Surface();
  // These stop the test instead of only noting a failure, because the loops below read through the
  // pointer and use the shown size for both images.
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->w, full.Width());
  ASSERT_EQ(shown->h, full.Height());
  long long differing = 0;
  for (int y = 0; y < shown->h; ++y) {
    for (int x = 0; x < shown->w; ++x) {
      // The pitch counts bytes, so the row is found on a byte pointer first and only then indexed
      // in pixels of 32 bits.
      Uint32 value = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(shown->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * shown->pitch)[x];
      Rgba p;
      // The window's surface may order its channels differently from the offscreen one, so the
      // pixel is taken apart by the surface's own format instead of being compared as raw bytes.
      SDL_GetRGBA(value, shown->format, &p.r, &p.g, &p.b, &p.a);
      Rgba q = full.PixelAt(x, y);
      // Alpha is left out: for a format without an alpha channel SDL reports 255, whatever was
      // drawn.
      if (p.r != q.r || p.g != q.g || p.b != q.b) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace vornik::render::testing
