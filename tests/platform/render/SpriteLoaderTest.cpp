// The runtime's picture loader over the real asset folder, and every picture of it drawn.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "platform/log/Log.h"
#include "platform/render/AssetPaths.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/SpriteLoader.h"

namespace vornik::render::testing {
namespace {

TEST(SpriteLoader, ReadsNaturalSizesFromTheAssetFolder) {
  // Has to exist before the first load, because the line counts below cover everything logged
  // since.
  LogCapture capture;
  auto load = MakeSpriteLoader(AssetDirectory());
  ui::Sprite icon = load("Sprites/icon_1");
  EXPECT_EQ(icon.path, "Sprites/icon_1");
  EXPECT_EQ(icon.naturalSize, (ui::Vec2{96, 96}));
  EXPECT_EQ(load("Sprites/car_3").naturalSize, (ui::Vec2{320, 140}));
  EXPECT_TRUE(capture.Lines().empty());

  ui::Sprite missing = load("Sprites/icon_99");
  // Repeats the failed load on purpose: the second request for the same path must not add another
  // log line.
  load("Sprites/icon_99");
  EXPECT_EQ(missing.path, "Sprites/icon_99") << "kept, so the screen still names it";
  EXPECT_EQ(missing.naturalSize, (ui::Sprite{}.naturalSize));
  EXPECT_EQ(capture.Lines().size(), 1u) << "logged once";
  load("../../etc/passwd");
  EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(SpriteLoader, RuntimeUsesIt) {
  ui::Runtime runtime;
  runtime.SetSpriteLoader(MakeSpriteLoader(AssetDirectory()));
  EXPECT_EQ(runtime.LoadSprite("Sprites/nav_background").naturalSize, (ui::Vec2{490, 200}));
}

TEST(SpriteLoader, EnvironmentOverridesTheAssetFolder) {
  setenv("VORNIK_ASSETS", "/tmp/elsewhere", 1);
  EXPECT_EQ(AssetDirectory(), "/tmp/elsewhere");
  // A failed EXPECT does not end the test, so the variable is removed in either case and cannot
  // redirect later tests in this process.
  unsetenv("VORNIK_ASSETS");
  EXPECT_NE(AssetDirectory(), "/tmp/elsewhere");
}

// Every picture of the asset folder parses and draws something at tile size, on a grey
// screen (white pictures meant for tinting show too).
TEST(Assets, EveryPictureDraws) {
  UseNoDisplay();
  RenderOptions options;
  options.background = ui::Color::Rgba8(128, 128, 128);
  OffscreenRenderer renderer(400, 0.5f, options);
  auto load = MakeSpriteLoader(AssetDirectory());
  LogCapture capture;
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(AssetDirectory() + "/Sprites")) {
    if (entry.path().extension() != ".svg") continue;
    ++pictures;
    // Drops the extension, since picture names without one resolve to .svg files.
    std::string path = "Sprites/" + entry.path().stem().string();
    // A fresh runtime for every picture keeps earlier ones off the screen, so the count belongs to
    // this picture alone.
    ui::Runtime runtime(400);
    ui::Element& e = runtime.Root().CreateChild("picture");
    ui::Sprite sprite = load(path);
    // Doubling cancels the renderer's half scale: a picture 96 units wide becomes 192 logical
    // units and 96 output pixels.
    e.SetSizeDelta({sprite.naturalSize.x * 2, sprite.naturalSize.y * 2});
    e.AddImage().SetSprite(sprite);
    renderer.Render(runtime.Root());
    int drawn = 0;
    for (int y = 0; y < renderer.Height(); ++y) {
      for (int x = 0; x < renderer.Width(); ++x) {
        // Anything more than 10 away from the grey background in some channel counts as drawn.
        if (!Near(renderer.PixelAt(x, y), {128, 128, 128, 255}, 10)) ++drawn;
      }
    }
    EXPECT_GT(drawn, 200) << path;
  }
  // Without a minimum count, a folder with no SVG files would pass, as the loop would check
  // nothing.
  EXPECT_GE(pictures, 34);
  // The message after << is evaluated only on failure, when there is at least one line, so front()
  // is not called on an empty list.
  EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front();
}

// An upright picture at a window's scale is the SVG rasterised at the very pixels it
// covers, copied one to one: at 0.4 a 96-unit icon at x = 101 covers 38 whole pixels, and
// a raster made at 39 and squeezed into them would lose a row and a column of its lines.
TEST(Assets, AnUprightPictureIsRasterisedAtThePixelsItCovers) {
  UseNoDisplay();
  for (float scale : {0.4f, 0.5f, 1.0f}) {
    SCOPED_TRACE(scale);
    OffscreenRenderer renderer(400, scale);
    ui::Runtime runtime(400);
    runtime.SetSpriteLoader(MakeSpriteLoader(AssetDirectory()));
    ui::Element& e = runtime.Root().CreateChild("picture");
    e.SetAnchors({0, 0}, {0, 0});
    e.SetPivot({0, 0});
    e.SetAnchoredPosition({101, 103});
    e.SetSizeDelta({96, 96});
    e.AddImage().SetSprite(runtime.LoadSprite("Sprites/icon_3"));
    renderer.Render(runtime.Root());

    SDL_Rect target = Canvas::TargetPixels(renderer.Mapping().LogicalToPixel() * e.LocalToWorld(), e.LocalRect());
    SDL_RWops* file = SDL_RWFromFile((AssetDirectory() + "/Sprites/icon_3.svg").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    SurfacePtr raster(IMG_LoadSizedSVG_RW(file, target.w, target.h));
    SDL_RWclose(file);
    ASSERT_NE(raster, nullptr);
    SurfacePtr argb(SDL_ConvertSurfaceFormat(raster.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_EQ(argb->w, target.w);
    int off = 0;
    for (int y = 0; y < target.h; ++y) {
      for (int x = 0; x < target.w; ++x) {
        Uint32 value = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch)[x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(value, argb->format, &r, &g, &b, &a);
        auto over = [a](Uint8 c) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
        if (!Near(renderer.PixelAt(target.x + x, target.y + y), {over(r), over(g), over(b), 255}, 4)) ++off;
      }
    }
    EXPECT_LE(off, target.w * target.h / 200) << off << " of " << target.w * target.h << " pixels";
  }
}

}  // namespace
}  // namespace vornik::render::testing
