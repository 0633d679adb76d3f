// The contrast formula the screen checks rely on: luminance ratios against figures the
// accessibility guidelines publish, and what counts as large text.

#include <gtest/gtest.h>

#include "platform/ui/Contrast.h"

namespace vornik::ui {
namespace {

struct RatioCase {
  const char* what;
  Color a;
  Color b;
  // Never below 1, which is two equal colours. Black and white give the upper end: (1 + 0.05) / (0
  // + 0.05) = 21.
  float ratio;
};

TEST(Contrast, RatiosMatchThePublishedFigures) {
  const Color white = Color::Rgba8(255, 255, 255);
  const RatioCase cases[] = {
      {"black on white, the most there is", Color::Rgba8(0, 0, 0), white, 21.0f},
      {"a colour against itself", Color::Rgba8(66, 135, 245), Color::Rgba8(66, 135, 245), 1.0f},
      {"#767676, the lightest grey that passes on white", Color::Rgba8(118, 118, 118), white, 4.54f},
      {"#777777, one step lighter, fails", Color::Rgba8(119, 119, 119), white, 4.48f},
      {"the old accent blue under white labels", Color::Rgba8(66, 135, 245), white, 3.49f},
      {"the dark accent under white labels", Color::Rgba8(38, 92, 190), white, 6.26f},
      {"pure red on white (linear part of the curve not reached)", Color::Rgba8(255, 0, 0), white, 4.0f},
      {"near-black channels on the linear part of the curve", Color::Rgba8(10, 10, 10), Color::Rgba8(0, 0, 0), 1.06f},
  };
  for (const RatioCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The tolerance has to stay well below the 0.06 between 4.54 and 4.48, the two greys on either
    // side of the 4.5 limit.
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01f);
    EXPECT_NEAR(ContrastRatio(c.b, c.a), c.ratio, 0.01f) << "the order does not matter";
  }
}

TEST(Contrast, LuminanceIgnoresAlphaAndClampsChannels) {
  EXPECT_FLOAT_EQ(RelativeLuminance(Color{1, 1, 1, 0.2f}), 1.0f);
  // Red 2 counts as 1 and green -1 as 0, which leaves just the weight of red, 0.2126.
  EXPECT_FLOAT_EQ(RelativeLuminance(Color{2, -1, 0, 1}), 0.2126f);
  EXPECT_NEAR(RelativeLuminance(Color::Rgba8(0, 255, 0)), 0.7152f, 1e-5f);
}

TEST(Contrast, CompositeMixesByTheUpperColoursAlpha) {
  const Color white{1, 1, 1, 1};
  // Half of black over white: 0 * 0.5 + 1 * 0.5 = 0.5. The result is opaque because the lower
  // colour is.
  Color half = Composite(Color{0, 0, 0, 0.5f}, white);
  EXPECT_FLOAT_EQ(half.r, 0.5f);
  EXPECT_FLOAT_EQ(half.a, 1.0f);
  Color none = Composite(Color{0, 0, 0, 0}, Color{0.2f, 0.4f, 0.6f, 1});
  EXPECT_FLOAT_EQ(none.g, 0.4f);
  Color full = Composite(Color{0.3f, 0.3f, 0.3f, 1}, white);
  EXPECT_FLOAT_EQ(full.b, 0.3f);
  // A faded label is weaker than its own colour says: 45 % of near-black on light grey.
  Color placeholder = Composite(Color{28 / 255.0f, 32 / 255.0f, 40 / 255.0f, 0.45f}, Color::Rgba8(240, 240, 240));
  // The mix comes out at about 145, 146 and 150 of 255; for red, 0.45 * 28 + 0.55 * 240 = 144.6.
  // The contrast is taken from that mix, since luminance ignores alpha.
  EXPECT_NEAR(ContrastRatio(placeholder, Color::Rgba8(240, 240, 240)), 2.72f, 0.01f);
}

TEST(Contrast, LargeTextStartsAt24PixelsOr18Point66Bold) {
  constexpr float unitsPerDp = 2.62f;  // 1080 units across a 412 dp wide phone
  struct Case {
    float size;
    bool bold;
    bool large;
  };
  // In units the limits are 24 * 2.62 = 62.88 and, for bold, 18.66 * 2.62 = 48.89. So 63 is large
  // and 62 is not, bold 49 is and bold 48 is not, and 52 depends on the weight alone.
  const Case cases[] = {{63, false, true}, {62, false, false}, {49, true, true},  {48, true, false},
                        {52, true, true},  {52, false, false}, {140, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLargeText(c.size, c.bold, unitsPerDp), c.large) << c.size << (c.bold ? " bold" : "");
  }
}

}  // namespace
}  // namespace vornik::ui
