#include "platform/render/ScaledCopies.h"

#include <algorithm>
#include <vector>

namespace vornik::render {
namespace {

// A picture is drawn at one size at a time, a text run too; a few more cover a size that
// changes back and forth (a tween) without making every step again.
constexpr std::size_t MaxCopies = 4;

struct Copy {
  SDL_Rect source{};
  int width = 0;
  int height = 0;
  SDL_Texture* texture = nullptr;
};

struct Copies {
  std::vector<Copy> kept;  // oldest first
};

Copies* CopiesOf(SDL_Texture* texture) { return static_cast<Copies*>(SDL_GetTextureUserData(texture)); }

bool SameSource(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Draws the source part over all of a new target texture, with no blending and no clip:
// the copy holds the texture's own pixels, stretched.
SDL_Texture* MakeCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int width, int height) {
  Uint32 format = 0;
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  SDL_Texture* copy = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
  if (copy == nullptr) return nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(texture, &blend);
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  SDL_Texture* target = SDL_GetRenderTarget(renderer);
  bool drawn = SDL_SetRenderTarget(renderer, copy) == 0;
  if (drawn) {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    drawn = SDL_RenderCopy(renderer, texture, &source, nullptr) == 0;
    SDL_RenderFlush(renderer);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
  }
  SDL_SetRenderTarget(renderer, target);
  if (!drawn) {
    SDL_DestroyTexture(copy);
    return nullptr;
  }
  SDL_SetTextureBlendMode(copy, blend);
  return copy;
}

}  // namespace

SDL_Texture* ScaledCopies::Get(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int width,
                               int height) {
  if (texture == nullptr || width <= 0 || height <= 0) return nullptr;
  Copies* copies = CopiesOf(texture);
  if (copies != nullptr) {
    for (const Copy& c : copies->kept) {
      if (c.width == width && c.height == height && SameSource(c.source, source)) return c.texture;
    }
  }
  SDL_Texture* made = MakeCopy(renderer, texture, source, width, height);
  if (made == nullptr) return nullptr;
  if (copies == nullptr) {
    copies = new Copies;
    SDL_SetTextureUserData(texture, copies);
  }
  if (copies->kept.size() >= MaxCopies) {
    SDL_DestroyTexture(copies->kept.front().texture);
    copies->kept.erase(copies->kept.begin());
  }
  copies->kept.push_back(Copy{source, width, height, made});
  return made;
}

void ScaledCopies::Release(SDL_Texture* texture) {
  if (texture == nullptr) return;
  Copies* copies = CopiesOf(texture);
  if (copies == nullptr) return;
  for (const Copy& c : copies->kept) SDL_DestroyTexture(c.texture);
  SDL_SetTextureUserData(texture, nullptr);
  delete copies;
}

}  // namespace vornik::render
