// The two palettes: the light one draws every role as the constant that names it, the dark
// one sets every role, and the pairs the screens put on top of each other keep their
// contrast in both. A role's colour keeps the alpha the element gives it.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/PictureCache.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/Palette.h"
#include "screens/Theme.h"

namespace vornik::screens::theme {
namespace {

using ui::Color;

constexpr Color Roles[] = {Background, Surface, TileGrey, TextPrimary, TextSecondary,  Accent,
                           AccentDark, Success, Warning,  Danger,      Shade,          Scrim,
                           Disabled,   OnFill,  OnScrim,  FocusRing,   FocusRingInner, MapTint};

TEST(ThemePalette, LightDrawsEachRoleAsItsConstantAndDarkSetsEveryRole) {
  const ui::Palette light = LightPalette();
  const ui::Palette dark = DarkPalette();
  for (const Color& c : Roles) {
    SCOPED_TRACE(static_cast<int>(c.role));
    ASSERT_NE(c.role, 0);
    EXPECT_EQ(light.Resolve(c), c.InRole(0));
    const Color d = dark.Resolve(c);
    EXPECT_EQ(d.role, 0);
    EXPECT_EQ(d.a, c.a) << "the element's own alpha";
  }
  EXPECT_NE(dark.Resolve(Surface), Surface.InRole(0));
  EXPECT_EQ(dark.Resolve(Shade.WithAlpha(0.25f)).a, 0.25f);
  EXPECT_EQ(dark.Resolve(Color::Rgba8(14, 25, 219)), Color::Rgba8(14, 25, 219)) << "a colour of no role";
}

TEST(ThemePalette, ThePairsOnTheScreensKeepTheirContrastInBothThemes) {
  struct Pair {
    const char* name;
    Color front, back;
    float minimum;
  };
  const Pair pairs[] = {
      {"text on the page", TextPrimary, Background, ui::TextContrastMinimum},
      {"text on a panel", TextPrimary, Surface, ui::TextContrastMinimum},
      {"text on a tile", TextPrimary, TileGrey, ui::TextContrastMinimum},
      {"secondary text on a panel", TextSecondary, Surface, ui::TextContrastMinimum},
      {"secondary text on a tile", TextSecondary, TileGrey, ui::TextContrastMinimum},
      {"secondary text on the page", TextSecondary, Background, ui::TextContrastMinimum},
      {"accent text on a tile", AccentDark, TileGrey, ui::LargeTextContrastMinimum},
      {"caption on a button", OnFill, AccentDark, ui::TextContrastMinimum},
      {"caption on a go button", OnFill, Success, ui::TextContrastMinimum},
      {"caption on a delete button", OnFill, Danger, ui::TextContrastMinimum},
      {"caption on a close button", OnFill, TextSecondary, ui::TextContrastMinimum},
      {"a button on the page", AccentDark, Background, ui::NonTextContrastMinimum},
      {"a button on a panel", AccentDark, Surface, ui::NonTextContrastMinimum},
      {"an outline on a panel", Outline, Surface, ui::NonTextContrastMinimum},
  };
  for (const ui::Palette& palette : {LightPalette(), DarkPalette()}) {
    const bool dark = palette.Resolve(Surface) != Surface.InRole(0);
    for (const Pair& p : pairs) {
      const float ratio = ui::ContrastRatio(palette.Resolve(p.front), palette.Resolve(p.back));
      EXPECT_GE(ratio, p.minimum) << p.name << (dark ? ", dark" : ", light");
    }
    // White over the scrim whatever page lies beneath it, the lightest included.
    const Color scrimOverPage = ui::Composite(palette.Resolve(Scrim), Color::Rgba8(255, 255, 255));
    EXPECT_GE(ui::ContrastRatio(palette.Resolve(OnScrim), scrimOverPage), ui::TextContrastMinimum);
  }
}

// The pictures' colours in the dark theme: lines and fills swapped in one pass, other
// colours and fixed pictures kept.
TEST(ThemePalette, PicturesSwapTheirInkAndFillsInOnePass) {
  const auto swaps = DarkPalette().PictureSwaps();
  struct Case {
    const char* name;
    std::string svg;
    std::string expected;
  };
  const Case cases[] = {
      {"ink and fill", R"(<svg><g stroke="#263040"><circle fill="#FFFFFF"/></g></svg>)",
       R"(<svg><g stroke="#E6EAF0"><circle fill="#2C313A"/></g></svg>)"},
      {"lower case", R"(<svg><path fill="#ffffff"/></svg>)", R"(<svg><path fill="#2C313A"/></svg>)"},
      {"other colours stay", R"(<svg><path fill="#4287F5"/></svg>)", R"(<svg><path fill="#4287F5"/></svg>)"},
      {"not a six-digit colour", R"(<svg><path fill="#FFFFFFAA"/><use href="#FFF"/></svg>)",
       R"(<svg><path fill="#FFFFFFAA"/><use href="#FFF"/></svg>)"},
      {"a fixed picture keeps its colours", R"(<svg data-theme="fixed"><path stroke="#FFFFFF"/></svg>)",
       R"(<svg data-theme="fixed"><path stroke="#FFFFFF"/></svg>)"},
      {"at the very end", "#263040", "#E6EAF0"},
  };
  for (const Case& c : cases) EXPECT_EQ(render::SwapPictureColours(c.svg, swaps), c.expected) << c.name;
  // A swapped colour is not swapped again, even when the table leads back to it.
  const std::vector<render::PictureCache::Swap> cycle{{"#000000", "#FFFFFF"}, {"#FFFFFF", "#000000"}};
  EXPECT_EQ(render::SwapPictureColours("#000000 #FFFFFF", cycle), "#FFFFFF #000000");
  EXPECT_TRUE(LightPalette().PictureSwaps().empty());
}

}  // namespace
}  // namespace vornik::screens::theme
