#pragma once

#include <SDL.h>

namespace vornik::render {

// Copies of a texture scaled to the whole pixels they are drawn at, kept with the texture.
//
// SDL's software renderer clips a scaled copy by cutting its source rectangle in
// proportion and rounding it to whole pixels, and then stretches that part over the
// clipped target with a step of its own. So the part of a scaled picture or text drawn
// inside a clip samples other source pixels than the same part of the unclipped copy: a
// redraw of a rectangle that cuts through a text at 0.3 moved its glyphs' columns by one
// pixel. A copy scaled once, without a clip, and then drawn 1:1 is cut by any clip
// exactly, so a partial redraw shows the same pixels as a full one.
//
// The copies hang on the texture's user data; a texture that may have any is destroyed
// through Release first (SdlDeleter does that for every TexturePtr).
class ScaledCopies {
 public:
  // The source part of the texture stretched to width × height pixels (nearest or linear,
  // as the texture's scale mode says), with the texture's blend mode; null when it cannot
  // be made. Kept until the texture is released or the copy is the oldest of too many.
  static SDL_Texture* Get(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int width, int height);
  // Frees the copies kept with the texture.
  static void Release(SDL_Texture* texture);
};

}  // namespace vornik::render
