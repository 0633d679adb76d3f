#pragma once

#include <string>
#include <unordered_set>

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

  Picture Get(const std::string& spritePath, int pixelWidth, int pixelHeight);
  std::size_t TextureCount() const { return textures_.Size(); }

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
};

}  // namespace vornik::render
