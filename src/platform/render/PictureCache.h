#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/render/LruCache.h"
#include "platform/render/SdlHandles.h"

namespace vornik::render {

// Picture resources as textures, rasterised at the pixel size they are drawn (SVG) or as
// decoded (PNG), cached by path and size. A picture that cannot be read is logged once and
// then drawn as nothing.
class PictureCache {
 public:
  struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };

  PictureCache(SDL_Renderer* renderer, std::string assetDir);

  // `themed`: with the theme's colour swaps (SetColourSwaps), else in the picture's own
  // colours.
  Picture Get(const std::string& spritePath, int pixelWidth, int pixelHeight, bool themed = true);
  std::size_t TextureCount() const { return textures_.Size(); }
  // The theme's picture colours ("#RRGGBB" pairs, Palette.h); a change drops the textures
  // made with the old ones.
  using Swap = std::pair<std::string, std::string>;
  void SetColourSwaps(const std::vector<Swap>& swaps);

 private:
  struct Entry {
    TexturePtr texture;
    int width = 0;
    int height = 0;
  };
  const std::string* Document(const std::string& spritePath, std::string& file);
  void ReportMissing(const std::string& spritePath, const std::string& why);

  SDL_Renderer* renderer_;
  std::string assetDir_;
  LruCache<Entry> textures_;
  LruCache<std::string> documents_;
  std::unordered_set<std::string> missing_;
  std::vector<Swap> swaps_;
};

// An SVG text with every "#RRGGBB" colour that `swaps` names (either case) replaced by its
// partner, in one pass, so no colour is swapped twice. A picture whose root element says
// data-theme="fixed" (pictures tinted by their image colour, the logo) keeps its colours.
std::string SwapPictureColours(std::string_view svg, const std::vector<PictureCache::Swap>& swaps);

}  // namespace vornik::render
