#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Element.h"
#include "platform/ui/HandlerList.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Routine.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Template.h"

namespace vornik::ui {

class Renderer;

// The retained-mode UI runtime: the screen tree, component life cycles, routines, tweens,
// input and the frame step. One frame (Step) runs these phases in this order:
//
//   phase | what
//   ------|---------------------------------------------------------------------------
//   1     | deliver finished I/O: every registered poller runs (HTTP, backend replies)
//   2     | start the components created before this frame (Start)
//   3     | held presses (long press), per-frame steps of started components (Update),
//         | then scroll-view springs
//   4     | resume the routines whose wait is over
//   5     | advance the tweens (completion callbacks run here)
//   6     | destroy the elements whose destruction was requested (OnDestroy first)
//   7     | render, if a renderer is attached and something visible changed
//
// Nothing in a frame blocks. Time comes only from the frame time passed to Step.
class Runtime {
 public:
  static constexpr int ScreenWidth = 1080;

  explicit Runtime(int screenHeight = 2400);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Element& Root() { return *root_; }
  const Element& Root() const { return *root_; }
  int ScreenHeight() const { return screenHeight_; }
  // The heights the app may be started with (the screen is 1080 wide): every screen
  // keeps all its controls in reach from the shortest to the tallest.
  static constexpr int MinScreenHeight = 800;
  static constexpr int MaxScreenHeight = 4800;
  void SetScreenHeight(int height);
  // The user's text size preference: every text is drawn this many times its font size,
  // as far as its box holds it (the renderer wraps and fits it; boxes keep their size).
  static constexpr float MinTextScale = 0.85f;
  static constexpr float MaxTextScale = 2.0f;
  float TextScale() const { return textScale_; }
  void SetTextScale(float scale);
  // The theme's colours by role (Palette.h); a new palette redraws the whole screen, the
  // elements stay as they are.
  const Palette& GetPalette() const { return palette_; }
  void SetPalette(Palette palette);
  // Grows with every SetPalette, so a renderer knows to draw everything again.
  std::uint64_t PaletteVersion() const { return paletteVersion_; }

  Services& GetServices() { return services_; }
  // The tween engine of this tree; the typed moves and fades are in ElementTweens.h.
  tween::TweenEngine& Tweens() { return tweens_; }
  InputDispatcher& Input() { return input_; }

  void Step(float deltaTime);
  // Runs only the I/O pollers (phase 1 of a frame); for waiting on replies between frames.
  void PollIo();
  long long FrameCount() const { return frameCount_; }
  double Time() const { return time_; }

  // Copies a template under a parent; the components of the copy wake once it is built.
  Element& Instantiate(const Template& tmpl, Element& parent, std::string name = {});
  // Requests destruction at the end of the current frame (or of the next one, when
  // called between frames). Safe inside any callback; repeated requests are harmless.
  void Destroy(Element& element);

  // Routines. An owner (a component) stops its routines with StopRoutines(owner).
  void StartRoutine(Routine routine, const void* owner = nullptr);
  void StopRoutines(const void* owner);
  std::size_t RoutineCount() const;

  // I/O pollers run at the beginning of every frame.
  using PollerId = int;
  PollerId AddPoller(std::function<void()> poller);
  void RemovePoller(PollerId id);

  // Whether the app's window is on the screen: false while it is minimised or hidden.
  // The display reports it (a headless run is shown unless its script says otherwise);
  // components read it to pause work that only serves what the user sees.
  bool WindowShown() const { return windowShown_; }
  void SetWindowShown(bool shown) { windowShown_ = shown; }

  void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
  bool HasChanges() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  // Renders now if anything changed (used when no frame is stepped, e.g. screenshots).
  void RenderIfChanged();

  // A change of state the user should hear about (a check result, a save, a sync): the
  // handlers (the script driver, a screen-reader bridge) get the text as it is said.
  void Announce(const std::string& text) { OnAnnounce.Raise(text); }
  HandlerList<const std::string&> OnAnnounce;

  // Picture resources by path. The loader supplies natural sizes; without one a sprite
  // with the default size is returned.
  using SpriteLoader = std::function<Sprite(const std::string& path)>;
  void SetSpriteLoader(SpriteLoader loader) { spriteLoader_ = std::move(loader); }
  Sprite LoadSprite(const std::string& path) const;

  // The first component of type T in the tree (depth-first, drawing order).
  template <class T>
  T* FindComponent() const {
    return root_->GetComponentInChildren<T>();
  }

 private:
  friend class Element;
  friend class Component;
  void OnComponentAttached(Component& component);
  void WakeDeferred();
  void StartPending();
  void UpdateComponents(float deltaTime);
  void StepScrollViews(float deltaTime);
  void ResumeRoutines(float deltaTime);
  void DestroyPending();
  void ForgetSubtree(Element& element);

  struct RoutineEntry {
    Routine routine;
    const void* owner;
    bool stopped = false;
  };

  int screenHeight_;
  float textScale_ = 1;
  Palette palette_;
  std::uint64_t paletteVersion_ = 0;
  Services services_;
  tween::TweenEngine tweens_;
  std::unique_ptr<Element> root_;
  InputDispatcher input_;
  long long frameCount_ = 0;
  double time_ = 0;
  bool changed_ = true;
  bool windowShown_ = true;
  Renderer* renderer_ = nullptr;
  int buildDepth_ = 0;
  std::vector<Component*> awaitingAwake_;
  std::vector<Component*> awaitingStart_;
  std::vector<Component*> components_;
  std::vector<Element*> destroyQueue_;
  // Every scroll view of the tree, in the order they were made (stepped each frame).
  std::vector<ScrollView*> scrollViews_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  struct Poller {
    PollerId id;
    std::function<void()> poll;
  };
  std::vector<Poller> pollers_;
  PollerId nextPollerId_ = 1;
  SpriteLoader spriteLoader_;
};

}  // namespace vornik::ui
