#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/PixelBuffer.h"
#include "platform/render/SdlHandles.h"
#include "platform/render/TreeRenderer.h"
#include "platform/ui/Renderer.h"

namespace vornik::render {

// An 8-bit RGBA pixel.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// Draws the tree into a memory surface through SDL's software renderer: no window and no
// video driver are needed, so it runs headless (screenshots, tests, benchmarks). The
// surface is the logical screen times pixelScale (1: 1080 × H pixels).
class OffscreenRenderer : public ui::Renderer {
 public:
  explicit OffscreenRenderer(int screenHeight = 2400, float pixelScale = 1, RenderOptions options = {});
  ~OffscreenRenderer() override;

  // Redraws what changed since the last frame (TreeRenderer::DrawChanges); the first
  // frame is a full one.
  void Render(const ui::Element& root) override;
  // Redraws every pixel.
  void RenderFull(const ui::Element& root);
  long long RenderCount() const { return renderCount_; }
  // Pixels the last frame drew (0 when nothing had changed).
  long long LastDrawnPixels() const { return tree_->LastDrawnPixels(); }
  // Pixels the last frame moved instead of drawing them (a scroll view's content moved).
  long long LastMovedPixels() const { return tree_->LastMovedPixels(); }

  // Writes the last frame as a PNG; false (and a log line) on failure.
  bool SavePng(const std::string& path) const;

  int Width() const;
  int Height() const;
  // The pixel at output coordinates (origin upper left); transparent black outside.
  Rgba PixelAt(int x, int y) const;
  // The pixel under a logical screen point (origin lower left, y up).
  Rgba PixelAtLogical(ui::Vec2 logical) const;
  const SDL_Surface* Surface() const { return surface_.get(); }
  TreeRenderer& Tree() { return *tree_; }
  SDL_Renderer* SdlRenderer() const { return renderer_.get(); }
  const ViewMapping& Mapping() const { return tree_->Mapping(); }

 private:
  MediaLibraries libraries_;
  std::unique_ptr<PixelBuffer> pixels_;  // outlives the surface drawn in it
  SurfacePtr surface_;
  RendererPtr renderer_;
  std::unique_ptr<TreeRenderer> tree_;  // holds textures of renderer_: destroyed first
  long long renderCount_ = 0;
};

}  // namespace vornik::render
