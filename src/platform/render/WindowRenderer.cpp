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

WindowRenderer::WindowRenderer(int screenHeight, const std::string& title, int width, int height,
                               RenderOptions options)
    : screenHeight_(screenHeight) {
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) throw std::runtime_error(std::string("window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_.get(), 216, 240);
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer_) {
    Log::Write(std::string("render: no accelerated renderer (") + SDL_GetError() + "), using software");
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!renderer_) throw std::runtime_error(std::string("renderer: ") + SDL_GetError());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  tree_ = std::make_unique<TreeRenderer>(renderer_.get(), std::move(options));
  UpdateMapping();
  SDL_StartTextInput();
}

WindowRenderer::~WindowRenderer() {
  SDL_StopTextInput();
  tree_.reset();
  renderer_.reset();
  window_.reset();
}

void WindowRenderer::UpdateMapping() {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  tree_->SetMapping(ViewMapping::Fit(screenHeight_, w, h));
}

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
  tree_->Draw(root);
  SDL_RenderPresent(renderer_.get());
  ++renderCount_;
}

InputTranslator::Outcome WindowRenderer::HandleEvent(const SDL_Event& event, ui::Runtime& runtime) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
  float pointScale = windowWidth > 0 ? static_cast<float>(Mapping().outputWidth) / static_cast<float>(windowWidth) : 1;
  auto outcome = input_.Handle(event, runtime, Mapping(), pointScale);
  if (outcome == InputTranslator::Outcome::Resized) UpdateMapping();
  if (outcome == InputTranslator::Outcome::Resized || outcome == InputTranslator::Outcome::Exposed) {
    runtime.MarkChanged();
  }
  return outcome;
}

}  // namespace vornik::render
