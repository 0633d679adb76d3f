/*
 * Keeps rendered text runs and finished layouts so that unchanged text costs a lookup per frame.
 * Run and Layout build a string key from what affects their result, search their own cache, and on
 * a miss do the work and store it. Layout measures through Measure, which asks the font directly.
 */
#include "platform/render/TextCache.h"

#include <cstdio>

namespace vornik::render {
namespace {

constexpr std::size_t MaxRuns = 1024;
constexpr std::size_t MaxRunBytes = 64u << 20;
constexpr std::size_t MaxLayouts = 1024;
constexpr int MaxRunPixels = 8192;

// Size and text are parted by a bar, so digits that open the text cannot run into the size: bold
// "7up" at 18 gives b18|7up.
std::string Key(const std::string& text, bool bold, int pixelSize) {
  return (bold ? "b" : "r") + std::to_string(pixelSize) + '|' + text;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts), runs_(MaxRuns, MaxRunBytes), layouts_(MaxLayouts, MaxLayouts) {}

const TextCache::RunTexture* TextCache::Run(const std::string& text, bool bold, int pixelSize, SDL_Color color) {
  if (text.empty()) return nullptr;
  char rgb[8];
  // Alpha is left out of the key, so a fading text keeps using one texture.
  std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", color.r, color.g, color.b);
  std::string key = rgb + Key(text, bold, pixelSize);
  if (RunTexture* hit = runs_.Find(key)) return hit->texture ? hit : nullptr;
  TTF_Font* font = fonts_.Get(bold, pixelSize);
  // A missing font is not stored, so a later call asks for it again.
  if (font == nullptr) return nullptr;
  RunTexture run;
  SurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255}));
  // An oversized surface leaves the run at 0 by 0 without a texture, and it is stored with a cost
  // of 0 bytes.
  if (surface && surface->w <= MaxRunPixels && surface->h <= MaxRunPixels) {
    run.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    run.width = surface->w;
    run.height = surface->h;
    if (run.texture) SDL_SetTextureBlendMode(run.texture.get(), SDL_BLENDMODE_BLEND);
  }
  std::size_t bytes = static_cast<std::size_t>(run.width) * static_cast<std::size_t>(run.height) * 4;
  // A run that failed is remembered too (as no texture), so it is not retried every frame.
  RunTexture& stored = runs_.Insert(key, std::move(run), bytes);
  // The pointer leads into the cache, so use it before a later call can drop the entry.
  return stored.texture ? &stored : nullptr;
}

float TextCache::Measure(const std::string& text, bool bold, int pixelSize) {
  if (text.empty()) return 0;
  TTF_Font* font = fonts_.Get(bold, pixelSize);
  int w = 0;
  int h = 0;
  if (font == nullptr || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

int TextCache::LineSkip(int pixelSize) {
  TTF_Font* font = fonts_.Get(false, pixelSize);
  return font != nullptr ? TTF_FontLineSkip(font) : pixelSize;
}

const std::vector<LaidLine>& TextCache::Layout(const std::string& richText, bool bold, int pixelSize, float maxWidth) {
  // Widths are cut to whole pixels, and the layout is made with the cut width: 200.2 and 200.9
  // share one wrapped at 200.
  int widthKey = maxWidth > 0 ? static_cast<int>(maxWidth) : 0;
  std::string key = std::to_string(widthKey) + '|' + Key(richText, bold, pixelSize);
  if (auto* hit = layouts_.Find(key)) return *hit;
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
