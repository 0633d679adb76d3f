// The renderer's pure parts: rich-text parsing and wrapping, shapes, the view mapping,
// SVG sizes, picture paths and the bounded cache.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/AssetPaths.h"
#include "platform/render/LruCache.h"
#include "platform/render/RichText.h"
#include "platform/render/Shapes.h"
#include "platform/render/SvgSize.h"
#include "platform/render/ViewMapping.h"
#include "support/ScratchFolder.h"

namespace vornik::render {
namespace {

// Feeds tables of small inputs to functions that can be judged by their return values alone. The
// wrapping tests pass the lines from ParseRichText on to LayoutText, with FixedWidth standing in
// for a font so that every break and position can be worked out by hand. The shape tests reduce an
// outline to its area and compare that with geometry. The tests share no state; the one on program
// prefixes builds real folders in a scratch directory.
TEST(RichText, ParsesLineBreaksAndBoldRuns) {
  struct Case {
    const char* text;
    bool baseBold;
    std::vector<TextLine> expected;
  };
  // Bold nests: in "b <b>c</b> d" the inner closing tag does not end the outer run, and
  // neighbouring pieces of one weight join into one run. A stray closing tag vanishes, while
  // unknown tags stay as text. A break at the end still opens an empty line, and empty text is one
  // empty line.
  const Case cases[] = {
      {"87<br> km/h", false, {{{"87", false}}, {{" km/h", false}}}},
      {"<b>Vornik</b><br>Dein Auto", false, {{{"Vornik", true}}, {{"Dein Auto", false}}}},
      {"a <b>b <b>c</b> d</b> e", false, {{{"a ", false}, {"b c d", true}, {" e", false}}}},
      {"stray </b>end", false, {{{"stray end", false}}}},
      {"one<br/>two\nthree<br />", false, {{{"one", false}}, {{"two", false}}, {{"three", false}}, {}}},
      {"x < 5 <i>y</i>", false, {{{"x < 5 <i>y</i>", false}}}},
      {"<br>", false, {{}, {}}},
      {"plain", true, {{{"plain", true}}}},
      {"", false, {{}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRichText(c.text, c.baseBold), c.expected) << c.text;
}

// Every character is 10 units wide, bold ones 12.
float FixedWidth(std::string_view text, bool bold) { return static_cast<float>(text.size()) * (bold ? 12.0f : 10.0f); }

// Joins the runs of each line, so a test of the breaks need not care where the weight changes.
std::vector<std::string> LineTexts(const std::vector<LaidLine>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string s;
    for (const auto& run : line.runs) s += run.text;
    out.push_back(s);
  }
  return out;
}

TEST(RichText, WrapsAtSpacesWithinTheWidth) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  // At width 100, "Dein Auto" takes 90 and adding " ist" would make 130, so the line breaks there.
  // Width 0 means no limit. A word wider than the limit stays whole, and the space after a forced
  // break is kept. A change of weight inside "12km" is no place to break.
  const Case cases[] = {
      {"Dein Auto ist verbunden", 100, {"Dein Auto", "ist", "verbunden"}},
      {"Dein Auto ist verbunden", 0, {"Dein Auto ist verbunden"}},
      {"Dein Auto ist verbunden", 1000, {"Dein Auto ist verbunden"}},
      {"Supercalifragilistic ab", 50, {"Supercalifragilistic", "ab"}},
      {"87<br> km/h", 1000, {"87", " km/h"}},
      {"a <b>12</b>km and more", 60, {"a 12km", "and", "more"}},
  };
  for (const auto& c : cases) {
    auto lines = LayoutText(ParseRichText(c.text, false), c.width, FixedWidth);
    EXPECT_EQ(LineTexts(lines), c.lines) << c.text << " in " << c.width;
  }
}

TEST(RichText, PlacesRunsOneAfterAnother) {
  auto lines = LayoutText(ParseRichText("ab<b>cd</b>e", false), 0, FixedWidth);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].runs.size(), 3u);
  // "ab" takes 2 × 10 = 20, bold "cd" 2 × 12 = 24, so "e" starts at 44 and the line ends at 54.
  EXPECT_EQ(lines[0].runs[1].x, 20);
  EXPECT_EQ(lines[0].runs[1].width, 24);
  EXPECT_EQ(lines[0].runs[2].x, 44);
  EXPECT_EQ(lines[0].width, 54);
}

// Shoelace formula: the modulo closes the polygon from its last point to the first, and the
// absolute value makes the winding direction irrelevant. It holds for outlines that don't cross
// themselves; an empty one gives 0.
float Area(const std::vector<ui::Vec2>& polygon) {
  float twice = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const ui::Vec2& a = polygon[i];
    const ui::Vec2& b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) / 2;
}

TEST(Shapes, RadialFillCoversItsShareOfTheRect) {
  // The centre is (10 + 100, 20 + 50) = (110, 70) and the full area 20000, so a quarter should
  // cover 5000.
  const ui::Rect rect{10, 20, 200, 100};
  for (float amount : {0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
    auto fan = RadialFillFan(rect, amount);
    ASSERT_GE(fan.size(), 3u);
    EXPECT_EQ(fan.front(), (ui::Vec2{110, 70})) << "the centre comes first";
    // A sweep covers its share of the rect only at the quarters (the rect is not square),
    // so compare at those and check the others grow monotonically.
    if (amount == 0.25f || amount == 0.5f || amount == 1.0f) {
      EXPECT_NEAR(Area(fan), 20000 * amount, 20000 * 0.01f);
    }
  }
  EXPECT_LT(Area(RadialFillFan(rect, 0.1f)), Area(RadialFillFan(rect, 0.2f)));
  EXPECT_TRUE(RadialFillFan(rect, 0).empty());
  // Point 0 is the centre, so point 1 starts the sweep: the middle of the top edge, at y = 20 +
  // 100 because y points up.
  EXPECT_EQ(RadialFillFan(rect, 0.25f).at(1), (ui::Vec2{110, 120})) << "starts at twelve o'clock";
}

TEST(Shapes, RoundedRectStaysInsideAndClampsItsRadius) {
  const ui::Rect rect{0, 0, 100, 40};
  auto outline = RoundedRectOutline(rect, 10, 8);
  // Four rounded corners together lose (4 - π)r² from the rect, about 86 of 4000 for radius 10.
  // The tolerance leaves room for straight segments standing in for arcs.
  float expected = 100 * 40 - (4 - 3.14159f) * 100;
  EXPECT_NEAR(Area(outline), expected, 8);
  for (const auto& p : outline) EXPECT_TRUE(rect.Contains(p));
  // A radius over half the height makes a stadium, not a broken shape.
  EXPECT_NEAR(Area(RoundedRectOutline(rect, 500, 16)), 60 * 40 + 3.14159f * 400, 12);
  // Without a radius the outline is just the four corners, with no arc points repeated at each.
  EXPECT_EQ(RoundedRectOutline(rect, 0, 8).size(), 4u);
}

TEST(ViewMapping, FitsLetterboxesAndRoundTrips) {
  struct Case {
    int screenHeight, width, height;
    float scale, offsetX, offsetY;
  };
  // The logical width is 1080, and the smaller of the two ratios sets the scale. For 800 × 960
  // that is 960 / 2400 = 0.4, so the picture is 432 wide and each side bar (800 - 432) / 2 = 184.
  // For 432 × 1200 the width decides, and the bars are (1200 - 960) / 2 = 120.
  const Case cases[] = {
      {2400, 1080, 2400, 1, 0, 0},
      {2400, 432, 960, 0.4f, 0, 0},
      {2400, 800, 960, 0.4f, 184, 0},   // wider window: bars left and right
      {2400, 432, 1200, 0.4f, 0, 120},  // taller window: bars above and below
  };
  for (const auto& c : cases) {
    ViewMapping m = ViewMapping::Fit(c.screenHeight, c.width, c.height);
    EXPECT_FLOAT_EQ(m.scale, c.scale);
    EXPECT_FLOAT_EQ(m.offsetX, c.offsetX);
    EXPECT_FLOAT_EQ(m.offsetY, c.offsetY);
    // Logical y grows upwards and pixel y downwards, so the logical top, y = screenHeight, must
    // land on the first pixel row below the bar.
    ui::Vec2 topLeft = m.ToPixel({0, static_cast<float>(c.screenHeight)});
    EXPECT_NEAR(topLeft.x, c.offsetX, 1e-3);
    EXPECT_NEAR(topLeft.y, c.offsetY, 1e-3);
    ui::Vec2 back = m.ToLogical(m.ToPixel({123, 456}));
    EXPECT_NEAR(back.x, 123, 1e-2);
    EXPECT_NEAR(back.y, 456, 1e-2);
  }
}

TEST(SvgSize, ReadsWidthAndHeightOrTheViewBox) {
  struct Case {
    const char* document;
    std::optional<ui::Vec2> expected;
  };
  // Usable width and height win over the viewBox; percentages say nothing about a natural size, so
  // the viewBox decides then. The stroke-width case guards against finding "width" inside a longer
  // attribute name. Zero or negative sizes, a document without an svg tag and a tag that never
  // closes give no size.
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="48" viewBox="0 0 10 10">)", ui::Vec2{96, 48}},
      {R"(<?xml version="1.0"?><svg width='20px' height='30px'>)", ui::Vec2{20, 30}},
      {R"(<svg width="100%" height="100%" viewBox="0 0 320 140">)", ui::Vec2{320, 140}},
      {R"(<svg viewBox="0,0,64,32">)", ui::Vec2{64, 32}},
      {R"(<svg stroke-width="6" viewBox="0 0 24 24">)", ui::Vec2{24, 24}},
      {R"(<svg width="0" height="10">)", std::nullopt},
      {R"(<svg viewBox="0 0 -5 5">)", std::nullopt},
      {R"(<html><body>)", std::nullopt},
      {R"(<svg width="10" height="10")", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SvgNaturalSize(c.document), c.expected) << c.document;
}

TEST(AssetPaths, MapsPicturePathsAndRefusesEscapes) {
  struct Case {
    const char* path;
    std::optional<std::string> file;
  };
  // A name without an extension gets .svg. Parent steps, absolute paths, empty segments, spaces,
  // non-ASCII bytes and the empty path are refused, as is an overlong path below.
  const Case cases[] = {
      {"Sprites/icon_1", "/a/Sprites/icon_1.svg"},
      {"Sprites/car_0.png", "/a/Sprites/car_0.png"},
      {"logo.svg", "/a/logo.svg"},
      {"../secret", std::nullopt},
      {"Sprites/../../x", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"Sprites//x", std::nullopt},
      {"Sprites/x y", std::nullopt},
      {"Sprites/\xC3\xA4", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureFile("/a", c.path), c.file) << c.path;
  EXPECT_EQ(PictureFile("/a", std::string(201, 'x')), std::nullopt);
}

// An installed program finds the pictures beside its bin/ folder wherever the prefix is;
// only a program inside the build tree falls back to the source tree's folder, so an
// install never draws from a source tree that happens to be there (or is gone later).
TEST(AssetPaths, AProgramFindsThePicturesOfItsOwnPrefix) {
  vornik::testing::ScratchFolder scratch;
  const std::filesystem::path& root = scratch.Path();
  std::filesystem::create_directories(root / "opt/bin");
  std::filesystem::create_directories(root / "opt/share/vornik/assets");
  std::filesystem::create_directories(root / "bare/bin");
  std::filesystem::create_directories(root / "build/src/app");
  // This folder lies inside the build tree but has its own assets, so a staged install there must
  // use them and not the source folder.
  std::filesystem::create_directories(root / "build/stage/share/vornik/assets");
  const std::filesystem::path build = root / "build";
  const std::filesystem::path source = root / "source/assets";
  struct Case {
    const char* program;
    std::filesystem::path folder;
  };
  // No program file is created; the path and the existing folders decide. "builder" begins with
  // the letters of "build", so a plain string comparison would wrongly count it as inside the
  // build tree.
  const Case cases[] = {
      {"opt/bin/vornik", root / "opt/share/vornik/assets"},
      {"bare/bin/vornik", root / "bare/share/vornik/assets"},  // missing: the app reports it
      {"build/src/app/vornik", source},
      {"build/tests/render_test", source},
      {"build/stage/bin/vornik", root / "build/stage/share/vornik/assets"},
      {"builder/bin/vornik", root / "builder/share/vornik/assets"},  // a sibling, not inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssetDirectoryFor(root / c.program, build, source), c.folder.string()) << c.program;
  }
}

TEST(LruCache, EvictsTheLeastRecentlyUsedPastEitherBound) {
  // At most 3 entries and a total cost of 100; passing either limit evicts.
  LruCache<int> cache(3, 100);
  cache.Insert("a", 1, 10);
  cache.Insert("b", 2, 10);
  cache.Insert("c", 3, 10);
  // A successful Find counts as a use, which leaves b as the oldest when d becomes the fourth
  // entry.
  ASSERT_NE(cache.Find("a"), nullptr);  // a is now the most recent
  cache.Insert("d", 4, 10);
  EXPECT_EQ(cache.Find("b"), nullptr) << "the oldest went";
  EXPECT_NE(cache.Find("a"), nullptr);
  EXPECT_EQ(cache.Size(), 3u);
  // The three entries cost 30, and even one of them beside the new 95 would make 105, so all three
  // must go.
  cache.Insert("big", 5, 95);
  EXPECT_EQ(cache.Size(), 1u) << "the cost bound evicts the rest";
  EXPECT_EQ(cache.Cost(), 95u);
  // Inserting under an existing key replaces the value and its cost; adding to the old cost would
  // leave 100 instead of 5.
  cache.Insert("big", 6, 5);
  EXPECT_EQ(*cache.Find("big"), 6);
  EXPECT_EQ(cache.Cost(), 5u);
}

}  // namespace
}  // namespace vornik::render
