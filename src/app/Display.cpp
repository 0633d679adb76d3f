#include "app/Display.h"

#include <exception>
#include <iostream>

#include "platform/render/AssetPaths.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/SpriteLoader.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/Runtime.h"

namespace vornik::app {

void InstallSpriteLoader(ui::Runtime& runtime) {
  runtime.SetSpriteLoader(render::MakeSpriteLoader(render::AssetDirectory()));
}

struct Offscreen::Impl {
  Impl(ui::Runtime& r) : runtime(r), renderer(r.ScreenHeight()) {}
  ui::Runtime& runtime;
  render::OffscreenRenderer renderer;
};

Offscreen::Offscreen(ui::Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {}

Offscreen::~Offscreen() = default;

void Offscreen::Draw() { impl_->renderer.Render(impl_->runtime.Root()); }

std::string Offscreen::Save(const std::string& path) {
  Draw();
  if (!impl_->renderer.SavePng(path)) return "cannot write the screenshot " + path;
  return {};
}

int RunWindow(ui::Runtime& runtime, std::function<bool()> busy) {
  try {
    render::WindowRenderer window(runtime.ScreenHeight(), "Vornik");
    runtime.SetRenderer(&window);
    render::FrameLoopOptions options;
    options.pendingWork = std::move(busy);
    render::RunFrameLoop(runtime, window, options);
    runtime.SetRenderer(nullptr);
    return 0;
  } catch (const std::exception& e) {
    runtime.SetRenderer(nullptr);
    std::cerr << "vornik: cannot open the window: " << e.what() << "\n"
              << "Without a display, run it headless, e.g.: vornik --headless --screenshot vornik.png\n";
    return 1;
  }
}

}  // namespace vornik::app
