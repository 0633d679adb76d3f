/*
 * Turns text into SDL textures and line layouts and keeps both in caches keyed by what they depend
 * on. Run replaces control characters, renders the glyphs through SDL_ttf in one or more pieces
 * and stores the result, failures included. Layout parses rich text and breaks it into lines,
 * calling Measure for widths at the same pixel size. Both take their fonts from the shared
 * FontLibrary.
 */
#include "platform/render/TextCache.h"

#include <algorithm>
#include <cstdio>

namespace vornik::render {
namespace {

constexpr std::size_t MaxRuns = 1024;
// 64 MiB, which at four bytes a pixel is about 16.7 million pixels of run textures.
constexpr std::size_t MaxRunBytes = 64u << 20;
constexpr std::size_t MaxLayouts = 1024;

// The text goes last, after the bar, so its own digits or bars cannot be mistaken for the size:
// bold "Hi" at 24 gives "b24|Hi".
std::string Key(const std::string& text, bool bold, int pixelSize) {
  return (bold ? "b" : "r") + std::to_string(pixelSize) + '|' + text;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts), runs_(MaxRuns, MaxRunBytes), layouts_(MaxLayouts, MaxLayouts) {}

std::string DrawableText(std::string_view text) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += replacement;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += replacement;  // a C1 control, U+0080-U+009F
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// The byte offset `count` code points after `at` (continuation bytes belong to their lead).
std::size_t AfterCodePoints(const std::string& text, std::size_t at, int count) {
  // Each round steps over one lead byte and the continuation bytes behind it, so a two-byte
  // character such as C3 A9 counts once and is not split.
  while (at < text.size() && count > 0) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    --count;
  }
  return at;
}

}  // namespace

const TextCache::RunTexture* TextCache::Run(const std::string& text, bool bold, int pixelSize, SDL_Color color) {
  if (text.empty()) return nullptr;
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", color.r, color.g, color.b);
  // The colour is part of the key because the glyphs are rendered in it. Alpha is left out, so a
  // fading text keeps using one texture.
  std::string key = rgb + Key(text, bold, pixelSize);
  // An entry without pieces records an earlier failure and is reported as null.
  if (RunTexture* hit = runs_.Find(key)) return hit->pieces.empty() ? nullptr : hit;
  TTF_Font* font = fonts_.Get(bold, pixelSize);
  if (font == nullptr) return nullptr;
  const std::string shown = DrawableText(text);
  const SDL_Color opaque{color.r, color.g, color.b, 255};
  RunTexture run;
  // A wide run is cut where the font says a piece is full; a piece holds a character at least.
  for (std::size_t at = 0; at < shown.size() && run.width < MaxRunPixels;) {
    int extent = 0;
    int count = 0;
    if (TTF_MeasureUTF8(font, shown.c_str() + at, MaxPiecePixels, &extent, &count) != 0) break;
    // The count is raised to at least one, since a single glyph wider than a piece would measure
    // as 0 and the loop would never advance.
    const std::size_t end = AfterCodePoints(shown, at, std::max(count, 1));
    SurfacePtr surface(TTF_RenderUTF8_Blended(font, shown.substr(at, end - at).c_str(), opaque));
    at = end;
    // Leaving the loop keeps the pieces made so far. The width test allows twice the piece limit,
    // which leaves room for a lone wide glyph or for rendering slightly wider than measured.
    if (!surface || surface->w > MaxPiecePixels * 2) break;
    RunTexture::Piece piece;
    piece.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (!piece.texture) break;
    SDL_SetTextureBlendMode(piece.texture.get(), SDL_BLENDMODE_BLEND);
    piece.x = run.width;
    piece.width = surface->w;
    run.width += surface->w;
    run.height = std::max(run.height, surface->h);
    run.pieces.push_back(std::move(piece));
  }
  std::size_t bytes = static_cast<std::size_t>(run.width) * static_cast<std::size_t>(run.height) * 4;
  // A run that failed is remembered too (as no pieces), so it is not retried every frame.
  RunTexture& stored = runs_.Insert(key, std::move(run), bytes);
  return stored.pieces.empty() ? nullptr : &stored;
}

float TextCache::Measure(const std::string& text, bool bold, int pixelSize) {
  if (text.empty()) return 0;
  TTF_Font* font = fonts_.Get(bold, pixelSize);
  int w = 0;
  int h = 0;
  if (font == nullptr || TTF_SizeUTF8(font, DrawableText(text).c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

int TextCache::LineSkip(int pixelSize) {
  TTF_Font* font = fonts_.Get(false, pixelSize);
  return font != nullptr ? TTF_FontLineSkip(font) : pixelSize;
}

const std::vector<LaidLine>& TextCache::Layout(const std::string& richText, bool bold, int pixelSize, float maxWidth) {
  // The width is cut to whole pixels for the key and the layout alike, so 180.2 and 180.9 share
  // one entry whose lines were broken at 180.
  int widthKey = maxWidth > 0 ? static_cast<int>(maxWidth) : 0;
  std::string key = std::to_string(widthKey) + '|' + Key(richText, bold, pixelSize);
  if (auto* hit = layouts_.Find(key)) return *hit;
  // The bold flag comes from the run being measured, since markup can change it inside a text; the
  // pixel size is fixed for the whole layout.
  MeasureText measure = [this, pixelSize](std::string_view text, bool isBold) {
    return Measure(std::string(text), isBold, pixelSize);
  };
  auto lines = LayoutText(ParseRichText(richText, bold), static_cast<float>(widthKey), measure);
  return layouts_.Insert(key, std::move(lines), 1);
}

void TextCache::Clear() {
  runs_.Clear();
  layouts_.Clear();
}

}  // namespace vornik::render
