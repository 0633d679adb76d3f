#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/ScaledCopies.h"

namespace vornik::render {
namespace {

// Absorbs rounding left in a matrix: over 1000 units, a coefficient below this moves a point by
// less than 0.01 pixel.
constexpr float AxisEpsilon = 1e-5f;

}  // namespace

bool Canvas::FillDirect(SDL_FRect f, SDL_Color color) {
  if (surface_ == nullptr || color.a != 255 || surface_->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface_)) {
    return false;
  }
  const SDL_Rect& clip = clips_.empty() ? base_ : clips_.back();
  SDL_Rect r = Intersect(clip, FilledPixels(f));
  if (r.w <= 0 || r.h <= 0) return true;
  SDL_RenderFlush(renderer_);  // what SDL has queued lies below this fill
  const Uint32 value = SDL_MapRGBA(surface_->format, color.r, color.g, color.b, color.a);
  auto* pixels = static_cast<Uint8*>(surface_->pixels);
  for (int y = r.y; y < r.y + r.h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * surface_->pitch) + r.x;
    std::fill_n(row, r.w, value);
  }
  return true;
}

SDL_Rect Canvas::FilledPixels(SDL_FRect f) {
  return {static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), std::max(static_cast<int>(f.w), 1),
          std::max(static_cast<int>(f.h), 1)};
}

int Canvas::NearestPixel(float v) {
  const float whole = std::floor(v);
  return static_cast<int>(whole) + (v - whole >= 0.5f ? 1 : 0);
}

bool Canvas::CanMovePixels() const {
  return surface_ != nullptr && surface_->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface_);
}

void Canvas::MoveRows(SDL_Rect target, int dy) {
  if (!CanMovePixels() || dy == 0) return;
  const SDL_Rect surface{0, 0, surface_->w, surface_->h};
  target = Intersect(target, Intersect(surface, SDL_Rect{0, dy, surface_->w, surface_->h}));
  if (target.w <= 0 || target.h <= 0) return;
  SDL_RenderFlush(renderer_);  // the pixels moved are all drawn
  auto* pixels = static_cast<Uint8*>(surface_->pixels);
  const auto bytes = static_cast<std::size_t>(target.w) * 4;
  auto row = [&](int y) { return pixels + static_cast<std::ptrdiff_t>(y) * surface_->pitch + target.x * 4; };
  // Moving down, the lowest row first, so that no row is overwritten before it is moved.
  for (int i = 0; i < target.h; ++i) {
    const int y = dy > 0 ? target.y + target.h - 1 - i : target.y + i;
    std::memcpy(row(y), row(y - dy), bytes);
  }
}

void Canvas::Begin(int outputWidth, int outputHeight, SDL_FRect screen, SDL_Color letterbox, SDL_Color background,
                   bool fillScreen, const SDL_Rect* area) {
  output_ = {0, 0, outputWidth, outputHeight};
  base_ = area != nullptr ? Intersect(output_, *area) : output_;
  clips_.clear();
  ApplyClip();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // Only the bars around the screen take the letterbox colour: every pixel is written once.
  auto w = static_cast<float>(outputWidth);
  auto h = static_cast<float>(outputHeight);
  // The side bars span only the screen's height, so the corners belong to the top and bottom bars.
  // For an output of 1000x800 and a screen 800 wide at x 100 with full height, the first two are
  // empty and the others cover x 0 to 100 and 900 to 1000.
  const SDL_FRect bars[4] = {{0, 0, w, screen.y},
                             {0, screen.y + screen.h, w, h - screen.y - screen.h},
                             {0, screen.y, screen.x, screen.h},
                             {screen.x + screen.w, screen.y, w - screen.x - screen.w, screen.h}};
  SDL_SetRenderDrawColor(renderer_, letterbox.r, letterbox.g, letterbox.b, 255);
  const SDL_Color opaqueBars{letterbox.r, letterbox.g, letterbox.b, 255};
  for (const SDL_FRect& bar : bars) {
    // Empty bars must be skipped here, because FillDirect would widen them to one pixel.
    if (bar.w > 0 && bar.h > 0 && !FillDirect(bar, opaqueBars)) SDL_RenderFillRectF(renderer_, &bar);
  }
  if (fillScreen && !FillDirect(screen, SDL_Color{background.r, background.g, background.b, 255})) {
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderFillRectF(renderer_, &screen);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// SDL 2.26's software renderer takes two consecutive triangles that share an edge for a
// rectangle and draws that rectangle instead, which loses every fan (radial fills, rounded
// corners, meshes) and rotated pictures. A zero-area triangle after each triangle keeps
// consecutive triangles from sharing an edge; it draws nothing.
//
// SDL cuts each vertex to a whole pixel towards 0; it is given the pixel it lies in
// instead, which is the same on the screen's side of 0 and moves with the shape when the
// shape moves by whole pixels across 0 (a tile scrolled past the top edge).
void Canvas::Geometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& given, const std::vector<int>& indices) {
  if (given.empty() || indices.size() < 3) return;
  snapped_.assign(given.begin(), given.end());
  for (SDL_Vertex& v : snapped_) v.position = {std::floor(v.position.x), std::floor(v.position.y)};
  const std::vector<SDL_Vertex>& vertices = snapped_;
  separated_.clear();
  separated_.reserve(indices.size() * 2);
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    separated_.insert(separated_.end(),
                      {indices[i], indices[i + 1], indices[i + 2], indices[i], indices[i], indices[i]});
  }
  SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), separated_.data(),
                     static_cast<int>(separated_.size()));
}

// An opaque colour gives the same pixels without blending. The callers set BLEND again after their
// fill.
void Canvas::UseBlendFor(SDL_Color color) {
  SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void Canvas::FillRoundedPixels(SDL_FRect rect, float radius, SDL_Color color) {
  auto x0 = static_cast<float>(NearestPixel(rect.x));
  auto y0 = static_cast<float>(NearestPixel(rect.y));
  auto x1 = static_cast<float>(NearestPixel(rect.x + rect.w));
  auto y1 = static_cast<float>(NearestPixel(rect.y + rect.h));
  float r = std::round(std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2}));
  if (x1 <= x0 || y1 <= y0) return;
  UseBlendFor(color);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  auto fill = [&](SDL_FRect part) {
    if (part.w > 0 && part.h > 0 && !FillDirect(part, color)) SDL_RenderFillRectF(renderer_, &part);
  };
  fill({x0 + r, y0, x1 - x0 - 2 * r, y1 - y0});
  fill({x0, y0 + r, r, y1 - y0 - 2 * r});
  fill({x1 - r, y0 + r, r, y1 - y0 - 2 * r});
  // The corners row by row: a pixel is inside when its centre is inside the circle, and
  // each row's run is the same on both sides and in the mirrored row.
  for (int row = 0; row < static_cast<int>(r); ++row) {
    const float dy = r - (static_cast<float>(row) + 0.5f);
    const float reach = std::round(std::sqrt(std::max(0.0f, r * r - dy * dy)));
    if (reach <= 0) continue;
    for (float y : {y0 + static_cast<float>(row), y1 - 1 - static_cast<float>(row)}) {
      fill({x0 + r - reach, y, reach, 1});
      fill({x1 - r, y, reach, 1});
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// True only without rotation, skew or mirroring. The negative d is the normal case, since y grows
// upwards in the rectangles and downwards in the output.
bool Canvas::AxisAligned(const ui::Affine& m) {
  return std::abs(m.b) < AxisEpsilon && std::abs(m.c) < AxisEpsilon && m.a > 0 && m.d < 0;
}

SDL_Rect Canvas::Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  int x0 = std::max(a.x, b.x);
  int y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w);
  int y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that do not meet give size 0 rather than a negative one.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_FRect Canvas::Bounds(const ui::Affine& m, ui::Rect rect) {
  ui::Rect b = m.Bounds(rect);
  return {b.x, b.y, b.width, b.height};
}

SDL_Vertex Canvas::Vertex(const ui::Affine& m, ui::Vec2 p, SDL_Color color, float u, float v) const {
  ui::Vec2 q = m.Apply(p);
  // SDL refuses the whole call when a texture coordinate lies outside 0..1, also by the
  // rounding of a point computed on the rectangle's border.
  return SDL_Vertex{SDL_FPoint{q.x, q.y}, color, SDL_FPoint{std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)}};
}

void Canvas::FillRect(const ui::Affine& m, ui::Rect rect, SDL_Color color) {
  if (AxisAligned(m)) {
    // At the pixel it lies in, also left of or above the output (see FilledPixels).
    SDL_FRect r = Bounds(m, rect);
    r.x = std::floor(r.x);
    r.y = std::floor(r.y);
    if (FillDirect(r, color)) return;
    UseBlendFor(color);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return;
  }
  const ui::Vec2 quad[4] = {{rect.x, rect.y}, {rect.xMax(), rect.y}, {rect.xMax(), rect.yMax()}, {rect.x, rect.yMax()}};
  FillConvex(m, quad, color);
}

void Canvas::FillConvex(const ui::Affine& m, std::span<const ui::Vec2> polygon, SDL_Color color) {
  if (polygon.size() < 3) return;
  vertices_.clear();
  indices_.clear();
  for (const auto& p : polygon) vertices_.push_back(Vertex(m, p, color));
  // A fan around point 0, which covers the shape correctly only when it is convex: five points
  // give 0 1 2, 0 2 3 and 0 3 4.
  for (int i = 1; i + 1 < static_cast<int>(polygon.size()); ++i) {
    indices_.insert(indices_.end(), {0, i, i + 1});
  }
  Geometry(nullptr, vertices_, indices_);
}

void Canvas::TexturedRect(const ui::Affine& m, ui::Rect rect, SDL_Texture* texture, UvRect uv, SDL_Color tint) {
  if (texture == nullptr) return;
  if (AxisAligned(m)) {
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    SDL_Rect source{static_cast<int>(std::lround(uv.u0 * static_cast<float>(w))),
                    static_cast<int>(std::lround(uv.v0 * static_cast<float>(h))), 0, 0};
    source.w = static_cast<int>(std::lround(uv.u1 * static_cast<float>(w))) - source.x;
    source.h = static_cast<int>(std::lround(uv.v1 * static_cast<float>(h))) - source.y;
    if (source.w <= 0 || source.h <= 0) return;
    // A copy that is scaled is drawn from a copy made at the target's size, so that the
    // clip cuts it as exactly as an unscaled one (see ScaledCopies).
    const SDL_Rect target = TargetPixels(m, rect);
    if (target.w <= 0 || target.h <= 0) return;
    SDL_Texture* drawn = texture;
    const SDL_Rect* part = &source;
    if (target.w != source.w || target.h != source.h) {
      drawn = ScaledCopies::Get(renderer_, texture, source, target.w, target.h);
      if (drawn == nullptr) return;
      ApplyClip();  // making a copy drew on another target
      part = nullptr;
    }
    SDL_SetTextureColorMod(drawn, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(drawn, tint.a);
    SDL_RenderCopy(renderer_, drawn, part, &target);
    SDL_SetTextureColorMod(drawn, 255, 255, 255);
    SDL_SetTextureAlphaMod(drawn, 255);
    return;
  }
  vertices_.clear();
  vertices_.push_back(Vertex(m, {rect.x, rect.yMax()}, tint, uv.u0, uv.v0));
  vertices_.push_back(Vertex(m, {rect.xMax(), rect.yMax()}, tint, uv.u1, uv.v0));
  vertices_.push_back(Vertex(m, {rect.xMax(), rect.y}, tint, uv.u1, uv.v1));
  vertices_.push_back(Vertex(m, {rect.x, rect.y}, tint, uv.u0, uv.v1));
  indices_.assign({0, 1, 2, 0, 2, 3});
  Geometry(texture, vertices_, indices_);
}

SDL_Rect Canvas::TargetPixels(const ui::Affine& m, ui::Rect rect) {
  const SDL_FRect f = Bounds(m, rect);
  return {static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), static_cast<int>(f.w),
          static_cast<int>(f.h)};
}

void Canvas::TextureAt(int x, int y, SDL_Texture* texture, SDL_Color tint) {
  if (texture == nullptr) return;
  SDL_Rect target{x, y, 0, 0};
  if (SDL_QueryTexture(texture, nullptr, nullptr, &target.w, &target.h) != 0 || target.w <= 0 || target.h <= 0) return;
  SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(texture, tint.a);
  SDL_RenderCopy(renderer_, texture, nullptr, &target);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
}

void Canvas::TexturedFan(const ui::Affine& m, std::span<const ui::Vec2> fan, ui::Rect rect, SDL_Texture* texture,
                         UvRect uv, SDL_Color tint) {
  // An empty rectangle would divide by zero below.
  if (fan.size() < 3 || rect.width <= 0 || rect.height <= 0) return;
  vertices_.clear();
  indices_.clear();
  for (const auto& p : fan) {
    float fx = (p.x - rect.x) / rect.width;
    // Turns y upside down for the texture: with y 10 and height 20, a point at 25 gives 0.25, a
    // quarter down from the top.
    float fy = 1 - (p.y - rect.y) / rect.height;
    vertices_.push_back(Vertex(m, p, tint, uv.u0 + (uv.u1 - uv.u0) * fx, uv.v0 + (uv.v1 - uv.v0) * fy));
  }
  for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
  Geometry(texture, vertices_, indices_);
}

// Takes no matrix: the positions go to SDL as they are passed.
void Canvas::Triangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
  if (vertices.empty() || indices.size() < 3) return;
  Geometry(texture, vertices, indices);
}

SDL_Rect Canvas::ClipPixels(SDL_FRect b) {
  SDL_Rect pixel{static_cast<int>(std::floor(b.x)), static_cast<int>(std::floor(b.y)), 0, 0};
  pixel.w = static_cast<int>(std::ceil(b.x + b.w)) - pixel.x;
  pixel.h = static_cast<int>(std::ceil(b.y + b.h)) - pixel.y;
  return pixel;
}

bool Canvas::PushClip(SDL_FRect b) {
  SDL_Rect clip = Intersect(clips_.empty() ? base_ : clips_.back(), ClipPixels(b));
  if (clip.w <= 0 || clip.h <= 0) return false;
  clips_.push_back(clip);
  ApplyClip();
  return true;
}

void Canvas::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

// The renderer holds a single clip, so this must follow each change of the stack and each switch
// of the render target.
void Canvas::ApplyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, &base_);
  } else {
    SDL_RenderSetClipRect(renderer_, &clips_.back());
  }
}

bool Canvas::Visible(SDL_FRect b) const {
  const SDL_Rect& c = clips_.empty() ? base_ : clips_.back();
  // The comparisons are strict: a box that only touches the clip's edge does not count as visible.
  return b.x < static_cast<float>(c.x + c.w) && b.x + b.w > static_cast<float>(c.x) &&
         b.y < static_cast<float>(c.y + c.h) && b.y + b.h > static_cast<float>(c.y);
}

}  // namespace vornik::render
