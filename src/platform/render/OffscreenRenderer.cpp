/*
 * Builds an SDL software renderer over a memory surface, gives both to a TreeRenderer, and reads
 * the finished pixels back as colours or as a PNG. The constructor settles the size and the
 * logical-to-pixel mapping, and throws when SDL cannot supply the surface or the renderer. Both
 * render calls draw through the tree and then flush SDL's queued commands, because the pixel
 * readers go straight to the surface memory.
 */
#include "platform/render/OffscreenRenderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/render/PngWriter.h"
#include "platform/ui/Runtime.h"

namespace vornik::render {

OffscreenRenderer::OffscreenRenderer(int screenHeight, float pixelScale, RenderOptions options) {
  pixelScale = std::clamp(pixelScale, 0.05f, 4.0f);
  screenHeight = std::max(screenHeight, 1);
  // With a screen width of 1080, a height of 2400 and a scale of 0.5 this gives 540 × 1200 pixels
  // and a pitch of 2160 bytes. The lower bound of 1 keeps tiny inputs from rounding to an empty
  // surface.
  int width = std::max(1, static_cast<int>(std::lround(static_cast<float>(ui::Runtime::ScreenWidth) * pixelScale)));
  int height = std::max(1, static_cast<int>(std::lround(static_cast<float>(screenHeight) * pixelScale)));
  const int pitch = width * 4;
  pixels_ = std::make_unique<PixelBuffer>(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height));
  if (pixels_->data() != nullptr) {
    // SDL borrows this memory and does not free it. In the other branch SDL allocates the pixels
    // itself, so readers take address and pitch from the surface.
    surface_.reset(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels_->data(), width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
  } else {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  }
  if (!surface_) throw std::runtime_error(std::string("offscreen surface: ") + SDL_GetError());
  renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!renderer_) throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
  tree_ = std::make_unique<TreeRenderer>(renderer_.get(), std::move(options));
  tree_->SetSurface(surface_.get());
  tree_->SetMapping(ViewMapping::Fit(screenHeight, width, height));
}

OffscreenRenderer::~OffscreenRenderer() { tree_.reset(); }

void OffscreenRenderer::Render(const ui::Element& root) {
  tree_->DrawChanges(root);
  SDL_RenderFlush(renderer_.get());
  ++renderCount_;
}

void OffscreenRenderer::RenderFull(const ui::Element& root) {
  tree_->Draw(root);
  SDL_RenderFlush(renderer_.get());
  ++renderCount_;
}

int OffscreenRenderer::Width() const { return surface_->w; }
int OffscreenRenderer::Height() const { return surface_->h; }

Rgba OffscreenRenderer::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
  const auto* row =
      static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
  // Read as one native 32-bit value and unpacked through the surface's format, so the byte order
  // in memory does not matter here.
  Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
  Rgba p;
  SDL_GetRGBA(value, surface_->format, &p.r, &p.g, &p.b, &p.a);
  return p;
}

Rgba OffscreenRenderer::PixelAtLogical(ui::Vec2 logical) const {
  ui::Vec2 p = Mapping().ToPixel(logical);
  // Floor, not a plain cast: -0.3 would truncate to 0 and read an edge pixel, while floor gives
  // -1, which PixelAt answers as outside.
  return PixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

bool OffscreenRenderer::SavePng(const std::string& path) const {
  BgraImage image{static_cast<const std::uint8_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch};
  // Every frame starts from the opaque background (or an opaque rect over the whole screen)
  // and the letterbox, so the screen is opaque whatever blending did to its alpha bytes.
  const RenderOptions& look = tree_->Options();
  PngOptions options;
  options.opaqueScreen = look.background.a >= 1.0f && look.letterbox.a >= 1.0f;
  if (std::string problem = WritePng(image, path, options); !problem.empty()) {
    Log::Warning("render: cannot save screenshot " + path + ": " + problem);
    return false;
  }
  return true;
}

}  // namespace vornik::render
