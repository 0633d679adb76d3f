/*
 * Gives SDL and SDL_ttf objects unique_ptr owners that share one deleter, where the pointer type
 * selects the matching release call, and declares the guard that holds the media libraries open.
 */
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

#include "platform/render/ScaledCopies.h"

namespace vornik::render {

// Owning handles of SDL objects.
struct SdlDeleter {
  void operator()(SDL_Texture* t) const {
    // The scaled copies are reached through the texture's user data, so they have to be freed
    // while the texture still exists.
    ScaledCopies::Release(t);
    SDL_DestroyTexture(t);
  }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;

// Keeps SDL_ttf and SDL_image initialised while it lives (both count their users).
class MediaLibraries {
 public:
  MediaLibraries();
  ~MediaLibraries();
  // A copy would run the destructor twice for one constructor call and upset the libraries' user
  // counts.
  MediaLibraries(const MediaLibraries&) = delete;
  MediaLibraries& operator=(const MediaLibraries&) = delete;
  bool TextReady() const { return ttfReady_; }

 private:
  bool ttfReady_ = false;
};

}  // namespace vornik::render
