#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "platform/ui/Geometry.h"

namespace vornik::render {

// A texture's source area in normalised coordinates, v growing downwards as in the texture.
struct UvRect {
  float u0 = 0;
  float v0 = 0;
  float u1 = 1;
  float v1 = 1;
};

// Drawing primitives on an SDL renderer. Shapes are given in an element's local units
// (y up) with the affine that maps them to output pixels; axis-aligned rectangles take
// SDL's rectangle calls, everything rotated or sheared goes through SDL_RenderGeometry.
// Clipping is a stack of pixel rectangles, each the intersection with the one below.
class Canvas {
 public:
  explicit Canvas(SDL_Renderer* renderer) : renderer_(renderer) {}

  SDL_Renderer* Renderer() const { return renderer_; }
  // The surface SDL's software renderer draws on, when this program owns it (offscreen,
  // the window's surface). Opaque axis-aligned fills are then written into its rows
  // directly: SDL's own fill uses streaming stores that bypass the cache, so that every
  // blend drawn over a fill reads its pixels back from memory. Same pixels either way.
  void SetSurface(SDL_Surface* surface) { surface_ = surface; }

  // Starts a frame: the output around the screen in the letterbox colour, the screen area
  // in the background colour (unless the caller knows it will be covered). With `area`
  // only that part of the output is drawn: everything after is clipped to it.
  void Begin(int outputWidth, int outputHeight, SDL_FRect screen, SDL_Color letterbox, SDL_Color background,
             bool fillScreen = true, const SDL_Rect* area = nullptr);

  // Whether the pixels already drawn can be moved (MoveRows): the surface is ours.
  bool CanMovePixels() const;
  // Moves the pixels of the rows that end up in `target` by dy rows (down when positive)
  // from where they are now: the rows of target shifted by -dy, all inside the output.
  void MoveRows(SDL_Rect target, int dy);

  void FillRect(const ui::Affine& toPixel, ui::Rect rect, SDL_Color color);
  // A rounded rectangle already in pixels (axis-aligned), all of it in runs of whole pixels:
  // the straight parts as rectangles, the corners row by row (a pixel whose centre lies in
  // the circle), so that nothing is blended twice and no seam is left between the parts.
  void FillRoundedPixels(SDL_FRect rect, float radius, SDL_Color color);
  // A convex polygon, filled as a fan from its first point.
  void FillConvex(const ui::Affine& toPixel, std::span<const ui::Vec2> polygon, SDL_Color color);
  void TexturedRect(const ui::Affine& toPixel, ui::Rect rect, SDL_Texture* texture, UvRect uv, SDL_Color tint);
  // The whole texture one texel a pixel with its top-left at a pixel: a text run drawn at
  // the size the font rendered it, so no glyph row is dropped or doubled by scaling.
  void TextureAt(int x, int y, SDL_Texture* texture, SDL_Color tint);
  // The whole pixels an axis-aligned rect is drawn into (the corner at the pixel it lies
  // in, the size cut as SDL's software renderer cuts it): a picture rasterised at this size
  // is copied unscaled.
  static SDL_Rect TargetPixels(const ui::Affine& toPixel, ui::Rect rect);
  // The whole pixels an axis-aligned rectangle of pixels is filled into: its corner at
  // the pixel it lies in, its size cut to whole pixels, at least one (as SDL's software
  // renderer cuts a size). Moved by whole pixels it fills the same pixels moved.
  static SDL_Rect FilledPixels(SDL_FRect rect);
  // A pixel coordinate rounded to the nearest whole pixel, halves up: moved by whole pixels
  // it rounds to the same pixel moved, on either side of 0.
  static int NearestPixel(float v);
  // A fan (first point the centre) textured by the position of each point inside rect.
  void TexturedFan(const ui::Affine& toPixel, std::span<const ui::Vec2> fan, ui::Rect rect, SDL_Texture* texture,
                   UvRect uv, SDL_Color tint);
  // Raw triangles already in pixels.
  void Triangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);

  // Pushes the intersection of the current clip with the rectangle's whole pixels
  // (ClipPixels); false (and nothing pushed) when it is empty, so the caller skips what it
  // would have clipped.
  bool PushClip(SDL_FRect pixelBounds);
  // Every pixel the rectangle touches.
  static SDL_Rect ClipPixels(SDL_FRect pixelBounds);
  void PopClip();
  // Whether anything of the pixel bounds can be seen inside the current clip.
  bool Visible(SDL_FRect pixelBounds) const;

  static SDL_FRect Bounds(const ui::Affine& toPixel, ui::Rect rect);
  static bool AxisAligned(const ui::Affine& m);
  // The common part of two pixel rectangles (empty: zero width or height).
  static SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b);

 private:
  void Geometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
  void ApplyClip();
  // Opaque colour needs no blending: SDL then writes the pixels straight.
  void UseBlendFor(SDL_Color color);
  // An opaque rectangle as SDL's software renderer fills it: position and size each cut to
  // whole pixels, at least one pixel, inside the current clip. False when it cannot be
  // written directly (no surface of ours, not opaque); the caller lets SDL fill it.
  bool FillDirect(SDL_FRect rect, SDL_Color color);
  SDL_Vertex Vertex(const ui::Affine& m, ui::Vec2 p, SDL_Color color, float u = 0, float v = 0) const;

  SDL_Renderer* renderer_;
  SDL_Surface* surface_ = nullptr;
  SDL_Rect output_{0, 0, 0, 0};
  SDL_Rect base_{0, 0, 0, 0};  // the part of the output this frame draws
  std::vector<SDL_Rect> clips_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<int> separated_;       // indices with a zero-area triangle after each one
  std::vector<SDL_Vertex> snapped_;  // vertices at whole pixels
};

}  // namespace vornik::render
