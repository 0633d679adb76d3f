#pragma once

#include <memory>
#include <string>

#include "platform/render/InputTranslator.h"
#include "platform/render/SdlHandles.h"
#include "platform/render/TreeRenderer.h"
#include "platform/ui/Renderer.h"

namespace vornik::render {

// A resizable, phone-shaped desktop window showing the logical screen scaled to fit
// (letterboxed, the 1080:H aspect kept). It draws with SDL's software renderer on the
// window's own surface, as the offscreen renderer draws screenshots, redraws only what
// changed and presents only those rectangles. It initialises SDL's video subsystem while
// it lives and throws std::runtime_error when no window can be made.
class WindowRenderer : public ui::Renderer {
 public:
  explicit WindowRenderer(int screenHeight, const std::string& title = "Vornik", int width = 432, int height = 960,
                          RenderOptions options = {});
  ~WindowRenderer() override;
  WindowRenderer(const WindowRenderer&) = delete;
  WindowRenderer& operator=(const WindowRenderer&) = delete;

  void Render(const ui::Element& root) override;
  long long RenderCount() const { return renderCount_; }
  // The window's surface: what the window shows.
  const SDL_Surface* Surface() const { return SDL_GetWindowSurface(window_.get()); }

  // Feeds one SDL event to the runtime; on a resize the mapping follows the new size and
  // the runtime is marked changed so that the next frame redraws.
  InputTranslator::Outcome HandleEvent(const SDL_Event& event, ui::Runtime& runtime);
  // Takes up the window's new size (after a resize): a new surface, drawn in full.
  void UpdateMapping();
  // Moves and sizes the window (a placement kept from an earlier run).
  void Place(int x, int y, int width, int height);
  // Where the window is and how large, in screen points.
  void GetPlacement(int& x, int& y, int& width, int& height) const;
  const ViewMapping& Mapping() const { return tree_->Mapping(); }
  SDL_Window* Window() const { return window_.get(); }
  TreeRenderer& Tree() { return *tree_; }

 private:
  struct VideoSubsystem {
    VideoSubsystem();
    ~VideoSubsystem();
  };
  void OpenSurface();

  VideoSubsystem video_;
  MediaLibraries libraries_;
  int screenHeight_;
  RenderOptions options_;
  WindowPtr window_;
  RendererPtr renderer_;
  std::unique_ptr<TreeRenderer> tree_;
  InputTranslator input_;
  long long renderCount_ = 0;
};

}  // namespace vornik::render
