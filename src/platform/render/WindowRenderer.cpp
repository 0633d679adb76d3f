/*
 * Shows the element tree in a desktop window by drawing into the window's surface and copying the
 * changed rectangles to the screen. The surface, the software renderer on it and the tree renderer
 * are made together and replaced together whenever the size changes. Events are translated with
 * the mapping of the current surface, and a resize then replaces that mapping and asks for a new
 * frame.
 */
#include "platform/render/WindowRenderer.h"

#include <stdexcept>

#include "platform/log/Log.h"

namespace vornik::render {

WindowRenderer::VideoSubsystem::VideoSubsystem() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
  }
}

WindowRenderer::VideoSubsystem::~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

WindowRenderer::WindowRenderer(int screenHeight, const std::string& title, int width, int height, RenderOptions options)
    : screenHeight_(screenHeight), options_(std::move(options)) {
  // When this or a later step throws, the destructor does not run, but the members already built
  // are released, the video subsystem last.
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) throw std::runtime_error(std::string("window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_.get(), 216, 240);
  OpenSurface();
  SDL_StartTextInput();
}

WindowRenderer::~WindowRenderer() {
  SDL_StopTextInput();
  // Users go before what they use: the tree renderer draws through the renderer, which draws on
  // the window's surface.
  tree_.reset();
  renderer_.reset();
  window_.reset();
}

// The window's own surface, drawn by the same software renderer as screenshots, so that
// the window shows exactly their pixels and presents only the rectangles that changed.
// A resize gives the window a new surface: renderer and tree renderer start afresh on it.
void WindowRenderer::OpenSurface() {
  tree_.reset();
  renderer_.reset();
  // The window owns this surface, so it is never freed here; after a resize the old pointer is no
  // longer valid.
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) throw std::runtime_error(std::string("window surface: ") + SDL_GetError());
  renderer_.reset(SDL_CreateSoftwareRenderer(surface));
  if (!renderer_) throw std::runtime_error(std::string("renderer: ") + SDL_GetError());
  tree_ = std::make_unique<TreeRenderer>(renderer_.get(), options_);
  tree_->SetSurface(surface);
  tree_->SetMapping(ViewMapping::Fit(screenHeight_, surface->w, surface->h));
}

void WindowRenderer::UpdateMapping() { OpenSurface(); }

void WindowRenderer::Place(int x, int y, int width, int height) {
  SDL_SetWindowSize(window_.get(), width, height);
  SDL_SetWindowPosition(window_.get(), x, y);
  UpdateMapping();
}

void WindowRenderer::GetPlacement(int& x, int& y, int& width, int& height) const {
  SDL_GetWindowPosition(window_.get(), &x, &y);
  SDL_GetWindowSize(window_.get(), &width, &height);
}

void WindowRenderer::Render(const ui::Element& root) {
  const std::vector<SDL_Rect>& changed = tree_->DrawChanges(root);
  // SDL may still hold queued drawing commands; they must reach the surface before its pixels are
  // copied to the window.
  SDL_RenderFlush(renderer_.get());
  if (!changed.empty()) SDL_UpdateWindowSurfaceRects(window_.get(), changed.data(), static_cast<int>(changed.size()));
  ++renderCount_;
}

InputTranslator::Outcome WindowRenderer::HandleEvent(const SDL_Event& event, ui::Runtime& runtime) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
  // Pixels per window point, as the two differ on high-density displays: a surface 864 wide in a
  // window 432 wide gives 2.
  float pointScale = windowWidth > 0 ? static_cast<float>(Mapping().outputWidth) / static_cast<float>(windowWidth) : 1;
  auto outcome = input_.Handle(event, runtime, Mapping(), pointScale);
  if (outcome == InputTranslator::Outcome::Resized) {
    UpdateMapping();
    runtime.MarkChanged();
  }
  // The surface still holds the last frame: showing it again is enough.
  if (outcome == InputTranslator::Outcome::Exposed) SDL_UpdateWindowSurface(window_.get());
  return outcome;
}

}  // namespace vornik::render
