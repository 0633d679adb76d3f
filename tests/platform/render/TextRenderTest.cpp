// Text on the offscreen surface: ink stays inside the rect, alignment, wrapping, bold and
// line breaks, scaling, text inputs, and the run cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/log/Log.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"

namespace vornik::render::testing {
namespace {

// Where the dark pixels are, in output pixels.
struct Ink {
  int count = 0;
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  int Width() const { return maxX - minX + 1; }
  int Height() const { return maxY - minY + 1; }
  float CentreX() const { return (minX + maxX) / 2.0f; }
};

class TextRendering : public RenderFixture {
 protected:
  ui::Text& Label(ui::Rect rect, const std::string& text, float size = 40) {
    ui::Text& t = Box(runtime.Root(), rect).AddText();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(ui::Color::Rgba8(20, 20, 20));
    return t;
  }
  Ink Measure(int threshold = 128) const {
    Ink ink;
    for (int y = 0; y < renderer.Height(); ++y) {
      for (int x = 0; x < renderer.Width(); ++x) {
        Rgba p = renderer.PixelAt(x, y);
        if (p.r < threshold && p.g < threshold && p.b < threshold) {
          ++ink.count;
          ink.minX = std::min(ink.minX, x);
          ink.maxX = std::max(ink.maxX, x);
          ink.minY = std::min(ink.minY, y);
          ink.maxY = std::max(ink.maxY, y);
        }
      }
    }
    return ink;
  }
};

TEST_F(TextRendering, TextDrawsDarkPixelsInsideItsRectOnly) {
  ui::Rect rect{100, 100, 600, 120};
  Label(rect, "Tankfüllung 42 l");
  Draw();
  EXPECT_GT(CountNonWhite(rect, 100), 100);
  EXPECT_EQ(CountNonWhite(), CountNonWhite(rect, 24)) << "no ink outside the rect";
}

// Text scale: a box with room for two lines takes the whole factor and wraps inside its
// width; a box one line high lets the text grow only as far as that line holds; either
// way the ink stays inside the box. The layout the renderer reports is what it draws.
TEST_F(TextRendering, ScaledTextGrowsAsFarAsItsBoxHoldsItAndWrapsInside) {
  struct Case {
    const char* name;
    ui::Rect box;
    int pixelSize;  // at the fixture's half scale: font 40 is 20 pixels, twice that 40
    std::size_t lines;
  };
  const Case cases[] = {
      {"room for two lines", {100, 100, 600, 260}, 40, 2},
      {"one line high", {100, 100, 900, 64}, 0, 1},  // between 20 and 40 pixels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Element& element = Label(c.box, "Zwei Wörter hier").GetElement();
    EXPECT_EQ(renderer.Tree().TextLayoutOf(element, 1).lines, 1u);
    runtime.SetTextScale(1);
    Draw();
    const Ink normal = Measure();
    runtime.SetTextScale(2);
    Draw();
    const Ink large = Measure();
    const auto extent = renderer.Tree().TextLayoutOf(element, 2);
    EXPECT_EQ(extent.basePixelSize, 20);
    if (c.pixelSize > 0) {
      EXPECT_EQ(extent.pixelSize, c.pixelSize);
    } else {
      EXPECT_GT(extent.pixelSize, 20);
      EXPECT_LT(extent.pixelSize, 40);
    }
    EXPECT_EQ(extent.lines, c.lines);
    EXPECT_LE(extent.height, c.box.height + 0.5f);
    EXPECT_LE(extent.width, c.box.width + 0.5f);
    EXPECT_GT(large.Height(), normal.Height()) << "the drawn text is larger";
    EXPECT_EQ(CountNonWhite(), CountNonWhite(c.box, 24)) << "no ink outside the box";
    runtime.Destroy(element);
    runtime.Step(0);
  }
}

TEST_F(TextRendering, HorizontalAlignmentPlacesTheLine) {
  struct Case {
    ui::Text::HAlign align;
    float low, high;  // expected centre of the ink in pixels (rect spans x 50..450)
  };
  const Case cases[] = {
      {ui::Text::HAlign::Left, 50, 150}, {ui::Text::HAlign::Center, 240, 260}, {ui::Text::HAlign::Right, 350, 450}};
  for (const auto& c : cases) {
    ui::Runtime rt(ScreenHeight);
    ui::Text& t = Box(rt.Root(), {100, 100, 800, 200}).AddText();
    t.SetText("120 km/h");
    t.SetColor(ui::Color::Rgba8(20, 20, 20));
    t.SetAlignment(c.align, ui::Text::VAlign::Middle);
    renderer.Render(rt.Root());
    Ink ink = Measure();
    EXPECT_GE(ink.CentreX(), c.low) << static_cast<int>(c.align);
    EXPECT_LE(ink.CentreX(), c.high) << static_cast<int>(c.align);
    // Middle: centred on the rect's pixel rows 50..150 (logical y 300..100).
    EXPECT_NEAR((ink.minY + ink.maxY) / 2.0f, 100, 8);
  }
}

TEST_F(TextRendering, WrapBreaksLinesWithinTheWidthAndBrMakesTwoLines) {
  const std::string words = "Dein Auto ist verbunden und bereit zur Fahrt";
  Label({100, 0, 400, 400}, words).SetWrap(false);
  Draw();
  Ink unwrapped = Measure();

  ui::Runtime rt(ScreenHeight);
  ui::Text& wrapped = Box(rt.Root(), {100, 0, 400, 400}).AddText();
  wrapped.SetText(words);
  wrapped.SetColor(ui::Color::Rgba8(20, 20, 20));
  renderer.Render(rt.Root());
  Ink ink = Measure();
  EXPECT_LE(ink.maxX, 250 + 1) << "within the rect's right edge (pixel 250)";
  EXPECT_GE(ink.Height(), 3 * unwrapped.Height()) << "several lines";
  // Unwrapped, the one line reaches the edge and is cut there, not drawn beyond it.
  EXPECT_GE(unwrapped.maxX, 244) << "unwrapped (at half its size, the least a text is shrunk to) it reaches the edge";
  EXPECT_LE(unwrapped.maxX, 250 + 1) << "and is cut there";
  EXPECT_LT(unwrapped.Height(), ink.Height() / 3) << "on one line";

  wrapped.SetText("87<br> km/h");
  renderer.Render(rt.Root());
  Ink twoLines = Measure();
  wrapped.SetText("87 km/h");
  renderer.Render(rt.Root());
  Ink oneLine = Measure();
  EXPECT_GT(twoLines.Height(), oneLine.Height() * 3 / 2);
}

// Text that no keyboard types: a control character is drawn as U+FFFD and the rest of the
// run follows it (a NUL used to end the run), and a run far wider than one texture (which
// used to draw nothing at all) is drawn, cut at its box's sides. Each case is drawn beside
// the text it must look like, at the same place.
TEST_F(TextRendering, ControlCharactersShowAsReplacementMarksAndLongRunsAreDrawnCut) {
  const std::string mark = "\xEF\xBF\xBD";
  const std::string longRun(1200, 'W');  // some 45,000 pixels at 20 px
  struct Case {
    const char* name;
    std::string text;
    std::string lookalike;  // drawn the same; empty: only the checks below
    ui::Text::HAlign align;
  };
  const Case cases[] = {
      {"a NUL inside", std::string("Tank\0f\xC3\xBCllung", 13), "Tank" + mark + "f\xC3\xBCllung",
       ui::Text::HAlign::Left},
      {"a tab, an escape and DEL",
       "a\tb\x1B"
       "c\x7F",
       "a" + mark + "b" + mark + "c" + mark, ui::Text::HAlign::Left},
      {"a C1 control", "x\xC2\x85y", "x" + mark + "y", ui::Text::HAlign::Left},
      {"a long run, left", longRun, "", ui::Text::HAlign::Left},
      {"a long run, centred", longRun, "", ui::Text::HAlign::Center},
      {"a long run, right", longRun, "", ui::Text::HAlign::Right},
  };
  const ui::Rect box{100, 100, 800, 120};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Runtime rt(ScreenHeight);
    ui::Text& t = Box(rt.Root(), box).AddText();
    t.SetWrap(false);
    t.SetColor(ui::Color::Rgba8(20, 20, 20));
    t.SetAlignment(c.align, ui::Text::VAlign::Middle);
    t.SetText(c.text);
    renderer.Render(rt.Root());
    const Ink drawn = Measure();
    EXPECT_EQ(CountNonWhite(), CountNonWhite(box, 24)) << "nothing outside the box";
    if (c.lookalike.empty()) {
      // Cut at both sides: the W's fill the box from edge to edge (pixels 50..450).
      EXPECT_LE(drawn.minX, 52);
      EXPECT_GE(drawn.maxX, 448);
      EXPECT_GT(drawn.count, 700);
      continue;
    }
    t.SetText(c.lookalike);
    renderer.Render(rt.Root());
    const Ink expected = Measure();
    EXPECT_EQ(drawn.count, expected.count);
    EXPECT_EQ(drawn.minX, expected.minX);
    EXPECT_EQ(drawn.maxX, expected.maxX);
  }
}

TEST_F(TextRendering, BoldRunsCarryMoreInk) {
  ui::Text& t = Label({50, 100, 900, 200}, "Vornik Score");
  Draw();
  int regular = Measure().count;
  t.SetText("<b>Vornik Score</b>");
  Draw();
  int bold = Measure().count;
  EXPECT_GT(bold, regular * 5 / 4);
  t.SetText("Vornik Score");
  t.SetBold(true);
  Draw();
  EXPECT_NEAR(Measure().count, bold, bold / 50 + 5) << "a bold element equals bold markup";
}

TEST_F(TextRendering, ScaledTextScales) {
  ui::Text& t = Label({100, 100, 400, 200}, "120");
  Draw();
  Ink normal = Measure();
  t.GetElement().SetScale({2, 2});
  Draw();
  Ink scaled = Measure();
  EXPECT_NEAR(scaled.Width(), 2 * normal.Width(), 4);
  EXPECT_NEAR(scaled.Height(), 2 * normal.Height(), 4);
}

TEST_F(TextRendering, TextInputShowsMaskedTextPlaceholderAndCaret) {
  ui::TextInput& input = Box(runtime.Root(), {100, 100, 800, 100}).AddTextInput();
  input.SetTextColor(ui::Color::Rgba8(20, 20, 20));
  Draw();
  EXPECT_EQ(CountNonWhite(), 0) << "empty, no placeholder, not focused";

  runtime.Input().Focus(&input);
  Draw();
  Ink caret = Measure();
  EXPECT_GT(caret.count, 0) << "the caret";
  EXPECT_LE(caret.Width(), 4);

  input.SetPlaceholder("E-Mail");
  runtime.Input().Focus(nullptr);
  Draw();
  EXPECT_EQ(Measure(128).count, 0) << "the placeholder is lighter than the text";
  EXPECT_GT(CountNonWhite(), 50);

  input.SetText("geheim");
  Draw();
  Ink plain = Measure();
  input.SetContentType(ui::TextInput::ContentType::Password);
  Draw();
  Ink masked = Measure();
  EXPECT_GT(plain.count, 0);
  EXPECT_GT(masked.count, 0);
  EXPECT_NE(plain.count, masked.count) << "bullets, not letters";
}

TEST_F(TextRendering, RunCacheReusesRunsAndStaysBounded) {
  ui::Text& t = Label({100, 100, 800, 200}, "42 l");
  Draw();
  std::size_t runs = renderer.Tree().Texts().RunCount();
  Draw();
  EXPECT_EQ(renderer.Tree().Texts().RunCount(), runs) << "an unchanged text renders nothing new";
  t.SetColor(ui::Color{0.08f, 0.08f, 0.08f, 0.5f});
  Draw();
  EXPECT_EQ(renderer.Tree().Texts().RunCount(), runs) << "alpha is applied when drawing";
  t.SetColor(ui::Color::Rgba8(200, 20, 20));
  Draw();
  EXPECT_EQ(renderer.Tree().Texts().RunCount(), runs + 1) << "another colour is another run";
  EXPECT_GT(CountNonWhite({100, 100, 800, 200}), 50);
  for (int i = 0; i < 1500; ++i) {
    t.SetText(std::to_string(i));
    Draw();
  }
  EXPECT_LE(renderer.Tree().Texts().RunCount(), 1024u);
}

// Faces are read from their files in memory: each size opens once and stays open (the
// same face again), both files serve their sizes, and a file that cannot be read gives no
// face and one warning with the reason, not one per size.
// fontconfig, opened only for the question, finds the same two DejaVu faces that the
// start takes from Debian's folder without asking it.
TEST(Fonts, FontconfigFindsTheFacesTheStartTakesFromTheFolder) {
  const FontLibrary::Files asked = FontLibrary::AskFontconfig();
  const FontLibrary::Files located = FontLibrary::Locate();
  EXPECT_EQ(std::filesystem::path(asked.regular).filename(), "DejaVuSans.ttf") << asked.regular;
  EXPECT_EQ(std::filesystem::path(asked.bold).filename(), "DejaVuSans-Bold.ttf") << asked.bold;
  EXPECT_TRUE(std::filesystem::equivalent(asked.regular, located.regular));
  EXPECT_TRUE(std::filesystem::equivalent(asked.bold, located.bold));
}

TEST(Fonts, EachSizeOpensOnceFromTheFileAndAMissingFileIsReportedOnce) {
  MediaLibraries libraries;
  FontLibrary fonts(FontLibrary::Locate());
  TTF_Font* regular = fonts.Get(false, 40);
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(fonts.Get(false, 40), regular);
  TTF_Font* bold = fonts.Get(true, 40);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, regular);
  EXPECT_STREQ(TTF_FontFaceStyleName(bold), "Bold");
  EXPECT_STREQ(TTF_FontFaceStyleName(regular), "Book");
  int width = 0;
  EXPECT_EQ(TTF_SizeUTF8(fonts.Get(false, 20), "Tankstellen", &width, nullptr), 0);
  EXPECT_GT(width, 60);

  LogCapture capture;
  FontLibrary missing({"/no/such/folder/Regular.ttf", "/no/such/folder/Bold.ttf"});
  EXPECT_EQ(missing.Get(false, 40), nullptr);
  EXPECT_EQ(missing.Get(false, 12), nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].find("/no/such/folder/Regular.ttf: No such file or directory"), std::string::npos)
      << capture.Lines()[0];
}

}  // namespace
}  // namespace vornik::render::testing
