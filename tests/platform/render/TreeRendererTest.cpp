// Offscreen drawing of small trees: where things land (the y flip), order, clipping,
// alpha, fills, transforms, pictures and meshes, and when the runtime redraws.
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/AssetPaths.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/SpriteLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "support/ScratchFolder.h"

namespace vornik::render::testing {
namespace {

using TreeRendering = RenderFixture;

// The Red box is checked three ways: its pixel row after the flip, a white point just beyond its
// edges, and the number of painted pixels, which would show a wrong size or stray paint that the
// sample points miss.
TEST_F(TreeRendering, SolidImageLandsAtItsLogicalRectWithYUp) {
  Solid(runtime.Root(), {100, 300, 200, 60}, Red);
  Draw();
  // Logical (150, 330) is near the top of the 400-unit screen: pixel row (400 - 330) / 2 = 35.
  EXPECT_TRUE(Near(renderer.PixelAt(75, 35), ToRgba(Red)));
  // The mirrored row (where it would be without the flip) stays white.
  EXPECT_TRUE(Near(renderer.PixelAt(75, 200 - 35), White));
  // Just outside each edge.
  EXPECT_TRUE(Near(At(95, 330), White));
  EXPECT_TRUE(Near(At(305, 330), White));
  EXPECT_TRUE(Near(At(150, 295), White));
  EXPECT_TRUE(Near(At(150, 365), White));
  // At half scale 200 x 60 units become 100 x 30 = 3000 pixels. The same count over the whole
  // picture leaves no pixel for anywhere outside the rect.
  EXPECT_EQ(CountNonWhite({100, 300, 200, 60}), 100 * 30);
  EXPECT_EQ(CountNonWhite(), 100 * 30);
}

TEST_F(TreeRendering, ChildrenDrawOverParentsAndLaterSiblingsOverEarlierOnes) {
  ui::Image& back = Solid(runtime.Root(), {0, 0, 600, 400}, Red);
  // The parent starts at (0, 0), so the child's local rect is also its place on the screen, x and
  // y 100..200.
  Solid(back.GetElement(), {100, 100, 100, 100}, Blue);                      // child of the red box
  Solid(runtime.Root(), {150, 150, 100, 100}, ui::Color::Rgba8(0, 200, 0));  // later sibling
  // This box comes last and would cover everything before it, so red at (420, 320) can only mean
  // that it was left out.
  ui::Element& hidden = Solid(runtime.Root(), {400, 300, 50, 50}, Blue).GetElement();
  hidden.SetActive(false);
  Draw();
  EXPECT_TRUE(Near(At(120, 120), ToRgba(Blue)));
  // The point lies in the overlap 150..200 of the blue child and the green box. Green wins because
  // the red box's whole subtree is drawn before its next sibling.
  EXPECT_TRUE(Near(At(180, 180), {0, 200, 0, 255}));
  EXPECT_TRUE(Near(At(420, 320), ToRgba(Red))) << "an inactive element draws nothing";
}

// Positions are local to the parent. The outer view covers x 100..500, y 100..300; the inner one
// starts at 100 + 300 = 400 and runs to 700, so the two clips share x 400..500.
TEST_F(TreeRendering, ScrollViewClipsItsSubtreeAndNestedClipsIntersect) {
  ui::Element& view = Box(runtime.Root(), {100, 100, 400, 200}, "view");
  view.AddScrollView();
  Solid(view, {-100, -100, 1000, 400}, Red);                    // reaches past every edge of the view
  ui::Element& inner = Box(view, {300, 0, 300, 200}, "inner");  // half outside the outer view
  inner.AddScrollView();
  // In screen units the blue box spans x 350..1350, y 120..220. It starts 50 units left of the
  // inner view, so (380, 170) would be blue without the inner clip.
  Solid(inner, {-50, 20, 1000, 100}, Blue);
  Draw();
  EXPECT_TRUE(Near(At(150, 150), ToRgba(Red)));
  EXPECT_TRUE(Near(At(80, 150), White)) << "left of the view";
  EXPECT_TRUE(Near(At(150, 320), White)) << "above the view";
  EXPECT_TRUE(Near(At(420, 170), ToRgba(Blue))) << "inside both";
  EXPECT_TRUE(Near(At(380, 170), ToRgba(Red))) << "left of the inner view: clipped to it";
  EXPECT_TRUE(Near(At(550, 170), White)) << "inside the inner view but outside the outer one";
  // The outer view measures 400 x 200 units, 200 x 100 pixels. Blue replaces red inside it, so the
  // nested view does not change the count.
  EXPECT_EQ(CountNonWhite(), 200 * 100);
}

TEST_F(TreeRendering, FadeGroupAlphaMultipliesOverTheSubtree) {
  struct Case {
    float outer, inner;
    Rgba expected;  // red over white
  };
  // Red's green channel is 30, so over white a total alpha of 0.5 gives 255 - 0.5 * 225 = 142.5,
  // about 143. Two groups at 0.5 multiply to 0.25 and give 198.75, about 199. A zero on either
  // level hides the box.
  const Case cases[] = {
      {1, 1, ToRgba(Red)}, {0.5f, 1, {238, 143, 143, 255}}, {0.5f, 0.5f, {246, 199, 199, 255}}, {0, 1, White},
      {1, 0, White},
  };
  for (const auto& c : cases) {
    // A fresh runtime per case keeps the previous case's boxes out of the tree, while the
    // fixture's renderer is reused.
    ui::Runtime rt(ScreenHeight);
    ui::Element& outer = Box(rt.Root(), {0, 0, 500, 400});
    outer.AddFadeGroup().SetAlpha(c.outer);
    ui::Element& inner = Box(outer, {0, 0, 500, 400});
    inner.AddFadeGroup().SetAlpha(c.inner);
    Solid(inner, {100, 100, 100, 100}, Red);
    renderer.Render(rt.Root());
    EXPECT_TRUE(Near(At(150, 150), c.expected, 4)) << c.outer << " x " << c.inner;
  }
}

TEST_F(TreeRendering, FilledImagesDrawOnlyTheirAmount) {
  using Method = ui::Image::FillMethod;
  struct Case {
    const char* name;
    Method method;
    float amount;
    // One point must be painted and the other must stay white, so a fill that starts from the
    // wrong side or turns the wrong way fails even when its area is right.
    ui::Vec2 filled, empty;  // sample points inside the 200 × 200 image at (100, 100)
  };
  // Horizontal fills from the left and vertical from the bottom. Radial runs clockwise from the
  // top: a quarter paints the upper right, (260, 260), and three quarters leave just the upper
  // left, (140, 260), empty.
  const Case cases[] = {
      {"horizontal half", Method::Horizontal, 0.5f, {140, 200}, {260, 200}},
      {"vertical half", Method::Vertical, 0.5f, {200, 140}, {200, 260}},
      {"radial quarter from twelve o'clock", Method::Radial360, 0.25f, {260, 260}, {140, 260}},
      {"radial three quarters", Method::Radial360, 0.75f, {140, 140}, {140, 260}},
  };
  for (const auto& c : cases) {
    ui::Runtime rt(ScreenHeight);
    ui::Image& image = Solid(rt.Root(), {100, 100, 200, 200}, Red);
    image.SetKind(ui::Image::Kind::Filled);
    image.SetFillMethod(c.method);
    image.SetFillAmount(c.amount);
    renderer.Render(rt.Root());
    EXPECT_TRUE(Near(At(c.filled.x, c.filled.y), ToRgba(Red))) << c.name;
    EXPECT_TRUE(Near(At(c.empty.x, c.empty.y), White)) << c.name;
    // The image is 100 x 100 pixels, so a quarter should paint 2500. The tolerance grows with the
    // area: 2500 / 20 + 60 = 185 pixels here, which leaves room for uneven edges along the slanted
    // cuts.
    int expected = static_cast<int>(100 * 100 * c.amount);
    EXPECT_NEAR(CountNonWhite(), expected, expected / 20 + 60) << c.name;
  }
}

// Shapes made of many triangles that share edges (fans) and textured ones: every part
// must reach the picture. The software renderer drops or squares off such triangles
// unless each is drawn on its own, and refuses texture coordinates a hair outside 0..1.
TEST_F(TreeRendering, FansAndTexturedShapesDrawEveryPart) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so a build step may use
    // nothing but the element it is given.
    void (*build)(ui::Element& e);
    std::vector<ui::Vec2> inked;  // points that must be drawn
  };
  // The element covers (100, 100)..(300, 300); the points are in the four quadrants.
  const std::vector<ui::Vec2> quadrants = {{250, 250}, {250, 150}, {150, 150}, {150, 250}};
  const Case cases[] = {
      {"a full radial fill of a colour",
       [](ui::Element& e) {
         // An amount of 1 closes the circle, so the last part of the fan has to meet the first.
         // One point per quadrant shows a part that was dropped.
         auto& image = e.AddImage();
         image.SetColor(Red);
         image.SetKind(ui::Image::Kind::Filled);
         image.SetFillMethod(ui::Image::FillMethod::Radial360);
         image.SetFillAmount(1);
       },
       quadrants},
      {"a full radial fill of a picture",
       [](ui::Element& e) {
         auto& image = e.AddImage();
         image.SetSprite(e.GetRuntime().LoadSprite("Sprites/check_ok"));
         image.SetColor(Red);
         image.SetKind(ui::Image::Kind::Filled);
         image.SetFillMethod(ui::Image::FillMethod::Radial360);
         image.SetFillAmount(1);
       },
       {{185, 160}}},
      {"a pentagon mesh fanned from its centre",
       [](ui::Element& e) {
         // Vertex 0 is the centre and the other five are the corners, relative to the pivot at
         // (200, 200). The last triangle, 0 5 1, closes the fan. The five points below follow the
         // order of the triangles, one inside each.
         ui::Mesh mesh;
         mesh.vertices = {{0, 0, 0}, {0, 95, 0}, {90, 29, 0}, {56, -77, 0}, {-56, -77, 0}, {-90, 29, 0}};
         // The texture coordinates sit exactly on 0 and 1, so the smallest rounding error in a cut
         // triangle would push one out of range.
         mesh.uv = {{0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
         mesh.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 1};
         e.AddMeshRenderer().SetMesh(mesh);
         e.GetMeshRenderer()->SetMaterial({ui::Sprite{}, Red});
       },
       {{200 + 30, 200 + 40}, {200 + 50, 200 - 10}, {200, 200 - 50}, {200 - 50, 200 - 10}, {200 - 30, 200 + 40}}},
      {"a diamond of triangles with legs along the axes",
       [](ui::Element& e) {
         // Here neighbouring triangles share edges that run exactly along the axes. Each sample
         // point is 30 units away from both axes, for example (230, 230), well inside one
         // triangle.
         ui::Mesh mesh;
         mesh.vertices = {{0, 0, 0}, {0, 100, 0}, {100, 0, 0}, {0, -100, 0}, {-100, 0, 0}};
         mesh.uv = {{0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
         mesh.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
         e.AddMeshRenderer().SetMesh(mesh);
         e.GetMeshRenderer()->SetMaterial({ui::Sprite{}, Red});
       },
       {{230, 230}, {230, 170}, {170, 170}, {170, 230}}},
      {"a picture turned by 45 degrees",
       [](ui::Element& e) {
         auto& image = e.AddImage();
         image.SetSprite(e.GetRuntime().LoadSprite("Sprites/check_ring"));
         image.SetColor(Red);
         // The turn is about the pivot at the element's centre, so the four points, 88 units
         // above, right of, below and left of (200, 200), are all at the same distance from it.
         e.SetRotationZ(45);
       },
       {{200, 200 + 88}, {200 + 88, 200}, {200, 200 - 88}, {200 - 88, 200}}},
  };
  for (const auto& c : cases) {
    ui::Runtime rt(ScreenHeight);
    // The loader must be in place before the build step runs, because the picture cases ask the
    // runtime for their sprite while they build.
    rt.SetSpriteLoader(MakeSpriteLoader(AssetDirectory()));
    ui::Element& e = Box(rt.Root(), {100, 100, 200, 200});
    // With the pivot in the middle, the position names the centre, so (200, 200) keeps the 200 x
    // 200 element on 100..300. Mesh vertices and the rotation count from this point.
    e.SetPivot({0.5f, 0.5f});
    e.SetAnchoredPosition({200, 200});
    c.build(e);
    renderer.Render(rt.Root());
    for (ui::Vec2 p : c.inked) {
      // The wide tolerance of 40 asks for a clear difference from white, so a faint trace of
      // colour does not pass as drawn.
      EXPECT_FALSE(Near(At(p.x, p.y), White, 40)) << c.name << " at " << p.x << ", " << p.y;
    }
  }
}

TEST_F(TreeRendering, ControlsThatCannotBeUsedAreDrawnFaded) {
  ui::Element& enabled = Box(runtime.Root(), {100, 100, 100, 100}, "enabled");
  enabled.AddImage().SetColor(Blue);
  ui::Button& on = enabled.AddButton();
  ui::Element& disabled = Box(runtime.Root(), {300, 100, 100, 100}, "disabled");
  disabled.AddImage().SetColor(Blue);
  // The label is no control itself. It sits in the lower left quarter of the disabled button, x
  // 300..350, y 100..150, and can fade only through its parent.
  ui::Element& label = Box(disabled, {0, 0, 50, 50}, "label");  // faded with its button
  label.AddImage().SetColor(Red);
  disabled.AddButton().SetInteractable(false);
  Draw();
  EXPECT_TRUE(Near(At(150, 150), ToRgba(Blue)));
  // (370, 170) is in the disabled button but outside the label, so this is the faded blue alone.
  // The colour is kept for the comparison at the end.
  Rgba faded = At(370, 170);
  EXPECT_GT(faded.r, 120) << "blue over white at less than half strength";
  EXPECT_GT(At(320, 120).g, 80) << "the label fades with its button (unfaded its green is 30)";
  // Switching off the other button after it has been drawn must give the same faded colour, so the
  // state is looked up again at the next draw and not fixed when the control is created.
  on.SetInteractable(false);
  Draw();
  EXPECT_TRUE(Near(At(150, 150), faded));
}

TEST_F(TreeRendering, RotationAndScaleTurnAndSizeTheRect) {
  ui::Element& bar = Box(runtime.Root(), {340, 180, 400, 40});
  // Centring the pivot moves the position to the middle of the bar, 340 + 200 = 540 and 180 + 20 =
  // 200, so the bar turns and scales in place.
  bar.SetPivot({0.5f, 0.5f});
  bar.SetAnchoredPosition({540, 200});
  bar.AddImage().SetColor(Red);
  bar.SetRotationZ(90);
  Draw();
  EXPECT_TRUE(Near(At(540, 200), ToRgba(Red)));
  EXPECT_TRUE(Near(At(540, 360), ToRgba(Red))) << "now upright";
  EXPECT_TRUE(Near(At(700, 200), White)) << "no longer wide";
  // Upright, the bar covers x 520..560 and y 0..400, the full height of the screen, so nothing is
  // cut off: 20 x 200 pixels.
  EXPECT_NEAR(CountNonWhite(), 20 * 200, 200);

  bar.SetRotationZ(0);
  // Half the width and twice the height give 200 x 80 units, x 440..640 and y 160..240. (680, 200)
  // was inside the unscaled bar and (540, 235) was outside it.
  bar.SetScale({0.5f, 2});
  Draw();
  EXPECT_TRUE(Near(At(680, 200), White)) << "half as wide";
  EXPECT_TRUE(Near(At(540, 235), ToRgba(Red))) << "twice as high";
  EXPECT_NEAR(CountNonWhite(), 100 * 40, 100);
}

TEST_F(TreeRendering, SlicedPlainImageIsARoundedRect) {
  ui::Image& tile = Solid(runtime.Root(), {100, 100, 400, 200}, Blue);
  tile.SetKind(ui::Image::Kind::Sliced);
  Draw();
  // The corner's arc has its centre at (136, 136). From there (102, 102) is about 48 units away,
  // more than the radius of 36, so it falls in the part cut off.
  EXPECT_TRUE(Near(At(102, 102), White)) << "the corner is cut";
  EXPECT_TRUE(Near(At(300, 102), ToRgba(Blue))) << "the edge between corners is straight";
  EXPECT_TRUE(Near(At(300, 200), ToRgba(Blue)));
  // The four cut corners of radius 36 remove about (4 - pi) r^2 units.
  float cut = (4 - 3.14159f) * 36 * 36 / 4;  // in pixels at half scale
  // The cut comes to about 278 pixels, so roughly 19722 of the 20000 should be painted. A plain
  // rectangle would miss the tolerance of 40 by far.
  EXPECT_NEAR(CountNonWhite(), 200 * 100 - cut, 40);
}

// Rounded rects drawn at full size, among them the edit button's (320 × 96 at 40, 24
// pixels from the top left), whose top-left corner once left a row of background at the
// seam with the straight part: every row inside must be one unbroken run, as wide on the
// left as on the right, and the rows mirror from top to bottom.
TEST(RoundedRects, EveryRowIsOneSymmetricRunWithoutSeams) {
  UseNoDisplay();
  struct Case {
    ui::Rect pixels;  // x, y from the top left of the 1080 × 400 output
    float radius;
  };
  // The sizes include tight ones: at 47 high two radii of 36 do not fit above each other, and at
  // 72 x 72 they meet exactly, with no straight part between the corners.
  const Case cases[] = {{{40, 24, 320, 96}, 36},
                        {{100, 100, 400, 200}, 36},
                        {{13, 7, 91, 47}, 36},
                        {{500, 50, 300, 300}, 60},
                        {{200, 300, 72, 72}, 36}};
  for (const Case& c : cases) {
    ui::Runtime runtime(400);
    // At scale 1 a unit is a pixel, so the columns and rows counted below can be compared with the
    // case's numbers directly.
    OffscreenRenderer renderer(400, 1);
    renderer.Tree().Options().cornerRadius = c.radius;
    ui::Element& e = runtime.Root().CreateChild("rounded");
    e.SetAnchors({0, 0}, {0, 0});
    e.SetPivot({0, 0});
    // The case counts y from the top and the element from the bottom. For the first case the lower
    // edge is at 400 - 24 - 96 = 280.
    e.SetAnchoredPosition({c.pixels.x, 400 - c.pixels.y - c.pixels.height});
    e.SetSizeDelta({c.pixels.width, c.pixels.height});
    ui::Image& image = e.AddImage();
    image.SetColor(ui::Color::Rgba8(38, 94, 190));
    image.SetKind(ui::Image::Kind::Sliced);
    renderer.Render(runtime.Root());
    const int left = static_cast<int>(c.pixels.x);
    const int top = static_cast<int>(c.pixels.y);
    const int width = static_cast<int>(c.pixels.width);
    const int height = static_cast<int>(c.pixels.height);
    std::vector<std::pair<int, int>> runs;  // per row: first filled column, filled count
    for (int y = top; y < top + height; ++y) {
      int first = -1;
      int filled = 0;
      for (int x = left; x < left + width; ++x) {
        // Whatever differs from white counts as filled, softened edge pixels included, so the
        // check is about gaps and not about the exact shade.
        if (Near(renderer.PixelAt(x, y), White)) continue;
        if (first < 0) first = x;
        ++filled;
      }
      SCOPED_TRACE(::testing::Message() << c.pixels.width << "x" << c.pixels.height << " at " << left << "," << top
                                        << ", row " << y);
      // An empty row must stop the test here, because first would still be -1 and the sum below
      // would mean nothing.
      ASSERT_GT(filled, 0);
      // The expected count is the width less the left inset twice. With a width of 320 and a first
      // filled column 10 in, it is 300; a hole in the row or a different inset on the right
      // changes the count.
      EXPECT_EQ(filled, left + width - first - (first - left)) << "a gap in the row, or lopsided";
      runs.emplace_back(first, filled);
    }
    // Each row in the upper half is paired with its mirror in the lower half. With an odd height
    // such as 47 the integer division gives 23 pairs and leaves out the middle row, which is its
    // own mirror.
    for (std::size_t k = 0; k < runs.size() / 2; ++k) {
      EXPECT_EQ(runs[k], runs[runs.size() - 1 - k]) << "rows " << top + k << " and " << top + height - 1 - k;
    }
  }
}

TEST_F(TreeRendering, SvgIconFromTheAssetsDrawsInsideItsRect) {
  ui::Image& icon = Box(runtime.Root(), {200, 100, 192, 192}).AddImage();
  icon.SetSprite(ui::Sprite{"Sprites/icon_2", {96, 96}});
  Draw();
  int inside = CountNonWhite({200, 100, 192, 192});
  EXPECT_GT(inside, 500);
  EXPECT_EQ(CountNonWhite(), inside) << "nothing outside the icon's rect";

  // The tint is white with an alpha of 0, so the icon disappears through its alpha and not through
  // a change of colour.
  icon.SetColor(ui::Color{1, 1, 1, 0});
  Draw();
  EXPECT_EQ(CountNonWhite(), 0) << "a transparent tint hides it";
}

TEST_F(TreeRendering, MissingPictureDrawsNothingAndLogsOnce) {
  // The capture has to exist before the first draw, since that is when the missing pictures are
  // noticed.
  LogCapture capture;
  ui::Image& a = Box(runtime.Root(), {100, 100, 100, 100}).AddImage();
  a.SetSprite(ui::Sprite{"Sprites/no_such_picture", {96, 96}});
  ui::Image& b = Box(runtime.Root(), {300, 100, 100, 100}).AddImage();
  // A path that climbs out of the asset folder must end like a missing file: nothing drawn and one
  // line in the log.
  b.SetSprite(ui::Sprite{"../../etc/passwd", {96, 96}});
  Draw();
  // The second draw meets the same two bad paths again and must add no line, so the failure has to
  // be remembered per path.
  Draw();
  EXPECT_EQ(CountNonWhite(), 0);
  std::size_t lines = 0;
  for (const auto& line : capture.Lines()) {
    if (line.find("no_such_picture") != std::string::npos) ++lines;
  }
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(capture.Lines().size(), 2u) << "one line per bad path, not per frame";
}

TEST_F(TreeRendering, MeshTrianglesFillInLocalUnits) {
  ui::Element& e = Box(runtime.Root(), {100, 100, 200, 200});
  e.SetPivot({0.5f, 0.5f});
  e.SetAnchoredPosition({200, 200});
  ui::MeshRenderer& mesh = e.AddMeshRenderer();
  // A right triangle below the diagonal, vertices relative to the pivot, and one triangle
  // naming a vertex that does not exist (skipped).
  mesh.SetMesh({{{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}}, {{0, 0}, {1, 0}, {1, 1}}, {0, 1, 2, 0, 1, 7}});
  mesh.SetMaterial({ui::Sprite{}, Blue});
  Draw();
  EXPECT_TRUE(Near(At(260, 140), ToRgba(Blue))) << "below the diagonal";
  EXPECT_TRUE(Near(At(140, 260), White)) << "above it";
  // The legs are 200 units, 100 pixels, so the triangle covers 5000. The tolerance leaves room for
  // the stepped diagonal, and the triangle with index 7 must add nothing.
  EXPECT_NEAR(CountNonWhite(), 100 * 100 / 2, 150);
}

TEST_F(TreeRendering, SliderFillsItsTrackByTheNormalisedValue) {
  ui::Element& e = Box(runtime.Root(), {100, 100, 400, 40});
  ui::Slider& slider = e.AddSlider();
  slider.SetRange(0, 80);
  // 20 in the range 0..80 is a quarter, so the fill ends at 100 + 0.25 * 400 = 200. The sample at
  // 150 is in the fill and the one at 350 on the bare track.
  slider.SetValue(20);
  Draw();
  Rgba accent = ToRgba(RenderOptions{}.accent);
  Rgba track = ToRgba(RenderOptions{}.track);
  EXPECT_TRUE(Near(At(150, 120), accent));
  EXPECT_TRUE(Near(At(350, 120), track));
}

TEST_F(TreeRendering, ToggleShowsACheckMarkOnlyWhenOn) {
  ui::Element& e = Box(runtime.Root(), {100, 100, 120, 120});
  // The blue image paints all 3600 pixels of the toggle, so any white pixel found inside must come
  // from the check mark.
  e.AddImage().SetColor(Blue);
  ui::Toggle& toggle = e.AddToggle();
  Draw();
  // The toggle covers 60 x 60 pixels; white ones inside it are the check mark.
  auto whiteInside = [&] { return 60 * 60 - CountNonWhite({100, 100, 120, 120}, 40); };
  EXPECT_EQ(whiteInside(), 0);
  toggle.SetIsOnWithoutNotify(true);
  Draw();
  EXPECT_GT(whiteInside(), 40);
}

// Counts how often the runtime asks for a frame.
class CountingRenderer : public ui::Renderer {
 public:
  explicit CountingRenderer(OffscreenRenderer& inner) : inner_(inner) {}
  // The call is passed on after counting, so the picture is really drawn and the test can still
  // look at its pixels.
  void Render(const ui::Element& root) override {
    ++count;
    inner_.Render(root);
  }
  int count = 0;

 private:
  // Borrowed, not owned: the offscreen renderer must outlive this wrapper.
  OffscreenRenderer& inner_;
};

TEST_F(TreeRendering, RuntimeRedrawsOnlyWhenSomethingChanged) {
  CountingRenderer counting(renderer);
  runtime.SetRenderer(&counting);
  ui::Image& image = Solid(runtime.Root(), {100, 100, 100, 100}, Red);
  runtime.Step(1.0f / 60);
  EXPECT_EQ(counting.count, 1);
  runtime.Step(1.0f / 60);
  runtime.Step(1.0f / 60);
  EXPECT_EQ(counting.count, 1) << "nothing changed";
  image.SetColor(Blue);
  runtime.Step(1.0f / 60);
  EXPECT_EQ(counting.count, 2);
  EXPECT_TRUE(Near(At(150, 150), ToRgba(Blue)));
  // The tween takes 0.1 s, about 6 steps at 60 per second. Added to the 2 draws so far that makes
  // about 8, and the check accepts 7. The 20 steps last a third of a second, so the tween is over
  // by the end.
  ui::MoveX(image.GetElement(), 300, 0.1f);
  for (int i = 0; i < 20; ++i) runtime.Step(1.0f / 60);
  EXPECT_GE(counting.count, 7) << "every frame of the tween draws";
  int afterTween = counting.count;
  runtime.Step(1.0f / 60);
  EXPECT_EQ(counting.count, afterTween);
  EXPECT_TRUE(Near(At(350, 150), ToRgba(Blue)));
  // The counting renderer is a local and is destroyed before the fixture's runtime, so it must be
  // detached or the runtime would keep a dangling pointer.
  runtime.SetRenderer(nullptr);
}

TEST_F(TreeRendering, ScreenshotIsWrittenAsPng) {
  Solid(runtime.Root(), {100, 100, 100, 100}, Red);
  Draw();
  vornik::testing::ScratchFolder folder;
  const std::string path = folder / "render_shot.png";
  ASSERT_TRUE(renderer.SavePng(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // A PNG file starts with an eight-byte signature that carries the letters PNG in its second to
  // fourth bytes.
  unsigned char magic[8] = {};
  EXPECT_EQ(std::fread(magic, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(magic[1], 'P');
  EXPECT_EQ(magic[2], 'N');
  EXPECT_EQ(magic[3], 'G');

  // Started after the successful save, the capture holds just what the failing one logs: false as
  // the result and a single line.
  LogCapture capture;
  EXPECT_FALSE(renderer.SavePng("/nonexistent-folder/x.png"));
  EXPECT_EQ(capture.Lines().size(), 1u);
}

}  // namespace
}  // namespace vornik::render::testing
