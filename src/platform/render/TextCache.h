#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/FontLibrary.h"
#include "platform/render/LruCache.h"
#include "platform/render/RichText.h"
#include "platform/render/SdlHandles.h"

namespace vornik::render {

// Rendered text runs and laid-out texts, both kept between frames so that a redraw of an
// unchanged screen renders no glyphs and measures nothing. Runs are rendered in their
// colour (a tinted copy would take the software renderer's slow modulating blit); only
// the alpha of fades is applied when drawing.
// The text as it is drawn: every control character (U+0000-U+001F, U+007F-U+009F) is
// U+FFFD, so that a NUL does not end the run and a tab or escape shows as a mark.
std::string DrawableText(std::string_view text);

class TextCache {
 public:
  // A rendered run: one texture, or for a run wider than one texture may be, pieces side
  // by side (each at most MaxPiecePixels wide, up to MaxRunPixels in all).
  struct RunTexture {
    struct Piece {
      TexturePtr texture;
      int x = 0;  // pixels from the run's left
      int width = 0;
    };
    std::vector<Piece> pieces;
    int width = 0;
    int height = 0;
  };
  static constexpr int MaxPiecePixels = 4096;
  static constexpr int MaxRunPixels = 65536;

  TextCache(SDL_Renderer* renderer, FontLibrary& fonts);

  // The run at the pixel size in an opaque colour; null for an empty run or when no font
  // is available.
  const RunTexture* Run(const std::string& text, bool bold, int pixelSize, SDL_Color color);
  // The rich text laid out in pixels of the font (maxWidth <= 0: no wrapping).
  const std::vector<LaidLine>& Layout(const std::string& richText, bool bold, int pixelSize, float maxWidth);
  // Distance between baselines of consecutive lines, in pixels.
  int LineSkip(int pixelSize);
  // Width of a plain run in pixels.
  float Measure(const std::string& text, bool bold, int pixelSize);

  std::size_t RunCount() const { return runs_.Size(); }
  void Clear();

 private:
  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  LruCache<RunTexture> runs_;
  LruCache<std::vector<LaidLine>> layouts_;
};

}  // namespace vornik::render
