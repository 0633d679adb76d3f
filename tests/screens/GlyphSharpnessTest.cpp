// Texts at the window's own pixel size: the main screen drawn at the widths a window has
// (the default 432, 540 and the full 1080) must show each run of every text as the font
// draws it directly at the pixel size the renderer chose, glyph row for glyph row, not a
// copy made at another size and squeezed (which drops rows: an "e" loses its bar).

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "MainScreenStates.h"
#include "platform/render/FontLibrary.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace vornik::screens::testing {
namespace {

// One run compared: how far the drawn pixels are from the font's own, at the best place.
struct RunMatch {
  std::string path;
  std::string run;
  int pixelSize = 0;
  int glyphPixels = 0;  // pixels the font's own drawing covers
  int badPixels = 0;    // of those, pixels off by more than BadDifference in a channel
};

void PrintTo(const RunMatch& m, std::ostream* os) {
  *os << m.path << " \"" << m.run << "\" at " << m.pixelSize << " px: " << m.badPixels << " of " << m.glyphPixels
      << " pixels differ";
}

// SDL's blend and ours round differently by a step or two; a dropped or doubled glyph row
// moves whole strokes, hundreds of levels.
constexpr int BadDifference = 40;
// Where the font's and the renderer's subpixel placement differ by a fraction of a pixel.
constexpr float AllowedBadShare = 0.04f;
constexpr int Search = 3;

struct Surface {
  SDL_Surface* s = nullptr;
  ~Surface() { SDL_FreeSurface(s); }
};

struct Font {
  TTF_Font* f = nullptr;
  ~Font() {
    if (f != nullptr) TTF_CloseFont(f);
  }
};

// The alpha the text is drawn with: its fade groups, and 0.45 inside a control that
// cannot be used.
float DrawnAlpha(const ui::Element& e) {
  float alpha = 1;
  for (const ui::Element* up = &e; up != nullptr; up = up->Parent()) {
    if (const ui::FadeGroup* fade = up->GetFadeGroup()) alpha *= fade->Alpha();
    if (const ui::Button* button = up->GetButton(); button != nullptr && !button->Interactable()) alpha *= 0.45f;
  }
  return alpha;
}

// Wholly inside the screen and every scroll view above it: nothing of it is clipped.
bool Unclipped(const ui::Element& e, float screenHeight) {
  ui::Rect b = e.WorldBounds();
  if (b.x < 0 || b.y < 0 || b.xMax() > 1080 || b.yMax() > screenHeight) return false;
  for (const ui::Element* up = e.Parent(); up != nullptr; up = up->Parent()) {
    if (up->GetScrollView() == nullptr) continue;
    ui::Rect v = up->WorldBounds();
    if (b.x < v.x || b.y < v.y || b.xMax() > v.xMax() || b.yMax() > v.yMax()) return false;
  }
  return true;
}

class GlyphSharpness : public MainScreenStates {
 protected:
  void EnterAt(const State& state, int windowWidth) {
    renderer.reset();
    BuildWithPictures();
    state.enter(*this);
    Settle();
    renderer = std::make_unique<render::OffscreenRenderer>(screenHeight, static_cast<float>(windowWidth) / 1080.0f);
    renderer->Render(runtime->Root());
    // VORNIK_SCREEN_SHOTS=FOLDER keeps a picture of each state at each width.
    if (const char* folder = std::getenv("VORNIK_SCREEN_SHOTS")) {
      std::string file = std::string(state.name) + " " + std::to_string(windowWidth) + " wide";
      std::replace(file.begin(), file.end(), ' ', '_');
      std::replace(file.begin(), file.end(), ',', '_');
      renderer->SavePng(std::string(folder) + "/" + file + ".png");
    }
  }

  render::Rgba Pixel(const std::vector<render::Rgba>& picture, int x, int y) const {
    if (x < 0 || y < 0 || x >= renderer->Width() || y >= renderer->Height()) return {};
    return picture[static_cast<std::size_t>(y) * renderer->Width() + x];
  }

  std::vector<render::Rgba> Picture() const {
    std::vector<render::Rgba> out;
    out.reserve(static_cast<std::size_t>(renderer->Width()) * renderer->Height());
    for (int y = 0; y < renderer->Height(); ++y) {
      for (int x = 0; x < renderer->Width(); ++x) out.push_back(renderer->PixelAt(x, y));
    }
    return out;
  }

  // The run as the font draws it, composited over `without` with its top-left at (x, y):
  // how many of its glyph pixels differ from `with`.
  int BadAt(const SDL_Surface& glyphs, ui::Color colour, const std::vector<render::Rgba>& with,
            const std::vector<render::Rgba>& without, int x0, int y0, int& glyphPixels) const {
    int bad = 0;
    glyphPixels = 0;
    for (int y = 0; y < glyphs.h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyphs.pixels) + y * glyphs.pitch);
      for (int x = 0; x < glyphs.w; ++x) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(row[x], glyphs.format, &r, &g, &b, &a);
        if (a < 32) continue;
        ++glyphPixels;
        float cover = colour.a * static_cast<float>(a) / 255.0f;
        render::Rgba back = Pixel(without, x0 + x, y0 + y);
        render::Rgba seen = Pixel(with, x0 + x, y0 + y);
        auto mix = [cover](float ink, std::uint8_t behind) { return ink * 255 * cover + behind * (1 - cover); };
        int d = std::max({std::abs(mix(colour.r, back.r) - seen.r), std::abs(mix(colour.g, back.g) - seen.g),
                          std::abs(mix(colour.b, back.b) - seen.b)}) > BadDifference;
        bad += d;
      }
    }
    return bad;
  }

  // The shown texts whose laid-out lines are wider, in output pixels, than the pixels
  // their box covers (a text that wraps must wrap within them; one that does not is cut).
  std::vector<std::string> LinesWiderThanTheirBoxes() {
    ScreenAudit audit(*runtime, *renderer);
    std::vector<std::string> wide;
    const float ppu = renderer->Mapping().scale;
    std::function<void(ui::Element&)> visit = [&](ui::Element& e) {
      if (!e.ActiveSelf()) return;
      if (const ui::Text* t = e.GetText();
          t != nullptr && t->Wrap() && ui::IsShown(e) && !t->GetText().empty() && !audit.UnderLayer(e)) {
        const auto extent = renderer->Tree().TextLayoutOf(e, runtime->TextScale());
        const float boxPixels = e.WorldBounds().width * ppu;
        if (extent.pixelSize > 0) {
          for (const render::LaidLine& line :
               renderer->Tree().Texts().Layout(t->GetText(), t->Bold(), extent.pixelSize, extent.wrapWidth)) {
            // A single word longer than the box stays whole; only lines of several words count.
            const bool words = std::any_of(line.runs.begin(), line.runs.end(), [](const render::PlacedRun& run) {
              return run.text.find(' ') != std::string::npos;
            });
            if (line.width > boxPixels + 1 && words) {
              wide.push_back(ScreenAudit::PathOf(e) + ": " + std::to_string(line.width) + " of " +
                             std::to_string(boxPixels));
              break;
            }
          }
        }
      }
      for (std::size_t i = 0; i < e.ChildCount(); ++i) visit(e.Child(i));
    };
    visit(runtime->Root());
    return wide;
  }

  // Every run of every shown, unclipped text not beneath a panel, at its best place near
  // where the layout puts it.
  std::vector<RunMatch> MatchTexts() {
    ScreenAudit audit(*runtime, *renderer);
    const render::FontLibrary::Files files = render::FontLibrary::Locate();
    std::vector<ui::Element*> texts;
    std::function<void(ui::Element&)> visit = [&](ui::Element& e) {
      if (!e.ActiveSelf()) return;
      if (const ui::Text* t = e.GetText(); t != nullptr && ui::IsShown(e) && t->GetColor().a > 0 &&
                                           t->GetText().find_first_not_of(' ') != std::string::npos &&
                                           Unclipped(e, static_cast<float>(screenHeight)) && !audit.UnderLayer(e)) {
        texts.push_back(&e);
      }
      for (std::size_t i = 0; i < e.ChildCount(); ++i) visit(e.Child(i));
    };
    visit(runtime->Root());
    renderer->Render(runtime->Root());
    std::vector<render::Rgba> with = Picture();
    std::vector<RunMatch> rows;
    render::TreeRenderer& tree = renderer->Tree();
    const float ppu = renderer->Mapping().scale;
    for (ui::Element* e : texts) {
      ui::Text& text = *e->GetText();
      render::TreeRenderer::TextExtent extent = tree.TextLayoutOf(*e, runtime->TextScale());
      if (extent.pixelSize < 6) continue;  // too small to read either way
      const auto& lines = tree.Texts().Layout(text.GetText(), text.Bold(), extent.pixelSize, extent.wrapWidth);
      const int lineSkip = tree.Texts().LineSkip(extent.pixelSize);
      ui::Color colour = text.GetColor();
      colour.a *= DrawnAlpha(*e);
      ui::Color saved = text.GetColor();
      text.SetColor({saved.r, saved.g, saved.b, 0});
      renderer->Render(runtime->Root());
      std::vector<render::Rgba> without = Picture();
      text.SetColor(saved);
      renderer->Render(runtime->Root());

      // Where the block's top-left lies in pixels, as the text's alignment puts it.
      ui::Rect world = e->WorldBounds();
      ui::Vec2 topLeft = renderer->Mapping().ToPixel({world.x, world.yMax()});
      float boxWidth = world.width * ppu;
      float boxHeight = world.height * ppu;
      float block = static_cast<float>(lineSkip) * static_cast<float>(lines.size());
      float top = topLeft.y;
      if (text.GetVAlign() == ui::Text::VAlign::Middle) top += (boxHeight - block) / 2;
      if (text.GetVAlign() == ui::Text::VAlign::Bottom) top += boxHeight - block;
      for (std::size_t li = 0; li < lines.size(); ++li) {
        const render::LaidLine& line = lines[li];
        float left = topLeft.x;
        if (text.GetHAlign() == ui::Text::HAlign::Center) left += (boxWidth - line.width) / 2;
        if (text.GetHAlign() == ui::Text::HAlign::Right) left += boxWidth - line.width;
        for (const render::PlacedRun& run : line.runs) {
          if (run.text.find_first_not_of(' ') == std::string::npos) continue;
          Font font{TTF_OpenFont((run.bold ? files.bold : files.regular).c_str(), extent.pixelSize)};
          if (font.f == nullptr) {
            ADD_FAILURE() << "no font: " << TTF_GetError();
            return rows;
          }
          Surface glyphs{TTF_RenderUTF8_Blended(font.f, run.text.c_str(), SDL_Color{255, 255, 255, 255})};
          Surface argb{glyphs.s != nullptr ? SDL_ConvertSurfaceFormat(glyphs.s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr};
          if (argb.s == nullptr) continue;
          int nx = static_cast<int>(std::lround(left + run.x));
          int ny = static_cast<int>(std::lround(top + static_cast<float>(lineSkip) * static_cast<float>(li)));
          RunMatch best{ScreenAudit::PathOf(*e), run.text, extent.pixelSize, 0, 1 << 30};
          for (int dy = -Search; dy <= Search; ++dy) {
            for (int dx = -Search; dx <= Search; ++dx) {
              int covered = 0;
              int bad = BadAt(*argb.s, colour, with, without, nx + dx, ny + dy, covered);
              if (bad < best.badPixels) {
                best.badPixels = bad;
                best.glyphPixels = covered;
              }
            }
          }
          rows.push_back(best);
        }
      }
    }
    return rows;
  }
};

TEST_F(GlyphSharpness, EveryTextIsDrawnAsTheFontDrawsItAtTheWindowsPixelSize) {
  ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
  for (const char* stateName :
       {"add slide", "panel open", "dashboard, top", "custom tile creator", "car panel", "terms panel"}) {
    for (int width : {432, 540, 1080}) {
      SCOPED_TRACE(std::string(stateName) + " at " + std::to_string(width) + " wide");
      EnterAt(Named(stateName), width);
      for (const std::string& line : LinesWiderThanTheirBoxes()) ADD_FAILURE() << "wrapped past its box: " << line;
      std::vector<RunMatch> rows = MatchTexts();
      EXPECT_GE(rows.size(), 3u) << "texts compared";
      int worst = 0;
      for (const RunMatch& row : rows) {
        worst = std::max(worst, row.badPixels);
        EXPECT_LE(static_cast<float>(row.badPixels), AllowedBadShare * static_cast<float>(row.glyphPixels) + 1)
            << ::testing::PrintToString(row);
      }
      std::cout << stateName << " at " << width << ": " << rows.size() << " runs, worst " << worst << " pixels off\n";
    }
  }
}

}  // namespace
}  // namespace vornik::screens::testing
