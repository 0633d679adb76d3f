#include "app/Display.h"

#include <SDL.h>

#include <exception>
#include <iostream>
#include <stdexcept>

#include "app/WindowPlacement.h"
#include "platform/accessibility/AtSpiBridge.h"
#include "platform/log/Log.h"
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
  explicit Impl(ui::Runtime& r) : runtime(r), renderer(r.ScreenHeight()) {}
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

// SDL's video for as long as the window may be opened: initialising it is what finds out
// whether there is a display at all.
// SDL falls back to its invisible drivers when no display answers; a window there would
// run unseen. They count only when asked for by name (SDL_VIDEODRIVER, as tests do).
struct Window::Impl {
  explicit Impl(int height) : screenHeight(height) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // Without either variable SDL would only try (and the Wayland library complain) before
    // falling back to an invisible driver.
    if (asked == nullptr && SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
      throw std::runtime_error("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    if (asked == nullptr)
      SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("WAYLAND_DISPLAY") != nullptr ? "wayland,x11" : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && (asked == nullptr || name != asked)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw std::runtime_error("no X11 or Wayland display answers");
    }
  }
  ~Impl() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  int screenHeight;
};

Window::Window(int screenHeight) : impl_(std::make_unique<Impl>(screenHeight)) {}

Window::~Window() = default;

namespace {

// Where the logical screen lies on the desktop now: the window's position and the
// mapping of its surface, in the desktop's points (a HiDPI surface has more pixels).
accessibility::WindowGeometry DesktopGeometry(const render::WindowRenderer& window) {
  accessibility::WindowGeometry g;
  SDL_GetWindowPosition(window.Window(), &g.x, &g.y);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window.Window(), &width, &height);
  const render::ViewMapping& m = window.Mapping();
  const float points =
      m.outputWidth > 0 && width > 0 ? static_cast<float>(width) / static_cast<float>(m.outputWidth) : 1;
  g.scale = m.scale * points;
  g.offsetX = m.offsetX * points;
  g.offsetY = m.offsetY * points;
  g.screenHeight = m.screenHeight;
  g.focused = (SDL_GetWindowFlags(window.Window()) & SDL_WINDOW_INPUT_FOCUS) != 0;
  return g;
}

}  // namespace

int Window::Run(ui::Runtime& runtime, std::function<bool()> busy) {
  try {
    render::WindowRenderer window(impl_->screenHeight, "Vornik");
    const std::filesystem::path placementFile = WindowPlacementFile();
    if (auto placement = LoadWindowPlacement(placementFile)) {
      window.Place(placement->x, placement->y, placement->width, placement->height);
    }
    runtime.SetRenderer(&window);
    // A call from a screen reader wakes the loop with an event of its own (ignored as input).
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    auto wake = [wakeEvent] {
      SDL_Event event{};
      event.type = wakeEvent;
      SDL_PushEvent(&event);
    };
    accessibility::AtSpiBridge screenReaders(
        runtime, [&window] { return DesktopGeometry(window); },
        wakeEvent != static_cast<Uint32>(-1) ? std::function<void()>(wake) : nullptr);
    render::FrameLoopOptions options;
    options.pendingWork = [&screenReaders, busy = std::move(busy)] { return (busy && busy()) || screenReaders.Busy(); };
    options.beforeStep = [&screenReaders] { screenReaders.BeforeFrame(); };
    render::RunFrameLoop(runtime, window, options);
    runtime.SetRenderer(nullptr);
    WindowPlacement placement;
    window.GetPlacement(placement.x, placement.y, placement.width, placement.height);
    if (const auto saved = SaveWindowPlacement(placementFile, placement); !saved) {
      Log::Warning("The window's size and position could not be kept: " + saved.Error().message);
    }
    return 0;
  } catch (const std::exception& e) {
    runtime.SetRenderer(nullptr);
    std::cerr << "vornik: cannot open the window: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace vornik::app
