/*
 * Drives the window: each turn waits for an event or for the next frame's time, hands over all
 * queued events, then steps the runtime once. A change in the window's render count shows that the
 * step drew, which keeps the next turn at the fast pace. The runtime holds the window as its
 * renderer only while the loop runs.
 */
#include "platform/render/FrameLoop.h"

#include <algorithm>

namespace vornik::render {

bool NeedsFrames(ui::Runtime& runtime, bool drewLastFrame, const FrameLoopOptions& options) {
  return drewLastFrame || runtime.HasChanges() || runtime.Tweens().ActiveCount() > 0 || runtime.RoutineCount() > 0 ||
         (options.pendingWork && options.pendingWork());
}

int WaitMilliseconds(bool busy, int millisecondsSinceFrame, const FrameLoopOptions& options) {
  int budget = busy ? options.frameMilliseconds : options.idleMilliseconds;
  // With a budget of 16, 5 ms since the last frame leave 11 to wait; a late frame waits 0.
  return std::max(0, budget - std::max(0, millisecondsSinceFrame));
}

void RunFrameLoop(ui::Runtime& runtime, WindowRenderer& window, const FrameLoopOptions& options,
                  const std::function<bool()>& keepRunning) {
  runtime.SetRenderer(&window);
  // Makes the first step draw even if nothing has changed yet.
  runtime.MarkChanged();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 lastFrame = SDL_GetPerformanceCounter();
  bool drewLastFrame = true;
  bool running = true;
  while (running && (!keepRunning || keepRunning())) {
    Uint64 now = SDL_GetPerformanceCounter();
    int since = static_cast<int>(static_cast<double>(now - lastFrame) * 1000.0 / frequency);
    int wait = WaitMilliseconds(NeedsFrames(runtime, drewLastFrame, options), since, options);
    SDL_Event event;
    bool got = wait > 0 ? SDL_WaitEventTimeout(&event, wait) != 0 : SDL_PollEvent(&event) != 0;
    while (got) {
      if (window.HandleEvent(event, runtime) == InputTranslator::Outcome::Quit) running = false;
      got = SDL_PollEvent(&event) != 0;
    }
    if (!running) break;
    now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - lastFrame) / frequency);
    lastFrame = now;
    long long before = window.RenderCount();
    if (options.beforeStep) options.beforeStep();
    // The excess is dropped, not caught up: after a 3 second stall the step gets 0.25.
    runtime.Step(std::min(dt, options.maxFrameSeconds));
    drewLastFrame = window.RenderCount() != before;
  }
  runtime.SetRenderer(nullptr);
}

}  // namespace vornik::render
