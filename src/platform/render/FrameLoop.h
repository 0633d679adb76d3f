#pragma once

#include <functional>

#include "platform/render/WindowRenderer.h"
#include "platform/ui/Runtime.h"

namespace vornik::render {

struct FrameLoopOptions {
  int frameMilliseconds = 16;     // pace while something moves (about 60 frames a second)
  int idleMilliseconds = 100;     // longest sleep while nothing moves
  float maxFrameSeconds = 0.25f;  // a longer pause (a stalled window) counts as this much
  // Extra work that needs frames (e.g. HTTP transfers in flight); may be empty.
  std::function<bool()> pendingWork;
  // Runs right before each frame is stepped, after the events (may be empty).
  std::function<void()> beforeStep;
};

// Whether the next frame is needed soon: a tween or routine runs, something changed, the
// last frame drew (a scroll view springing back touches every frame) or work is pending.
bool NeedsFrames(ui::Runtime& runtime, bool drewLastFrame, const FrameLoopOptions& options);

// How long to wait for an event before stepping the next frame.
int WaitMilliseconds(bool busy, int millisecondsSinceFrame, const FrameLoopOptions& options);

// Runs the window: waits for events (sleeping while idle), feeds them to the runtime and
// steps it with the real frame time; the runtime draws only frames in which something
// changed. Returns when the window is closed or keepRunning() turns false.
void RunFrameLoop(ui::Runtime& runtime, WindowRenderer& window, const FrameLoopOptions& options = {},
                  const std::function<bool()>& keepRunning = {});

}  // namespace vornik::render
