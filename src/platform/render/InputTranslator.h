#pragma once

#include <SDL.h>

#include "platform/render/ViewMapping.h"
#include "platform/ui/Runtime.h"

namespace vornik::render {

// Turns SDL events into the runtime's input, in logical screen coordinates:
//
//   SDL event                              | runtime input
//   ---------------------------------------|-----------------------------------------------
//   left mouse button down / motion / up   | PointerDown / PointerMove (while pressed) / PointerUp
//   first finger down / motion / up        | the same (other fingers are ignored)
//   mouse events synthesised from touch    | ignored (the finger events already count)
//   mouse wheel                            | Wheel at the event's mouse position, WheelStep units per notch
//                                          | (wheel up moves the content towards its top)
//   text input                             | TypeText (a space typed into an input comes here)
//   Tab, Shift+Tab, Enter (keypad Enter),  | KeyDown: focus moves, the focused control is
//   Space, arrows, Backspace               | pressed, pages change, pages scroll (the table in
//                                          | InputDispatcher.h); Ignored when nothing acted
//   Esc                                    | Back: closes the topmost thing open (one per
//                                          | key); when nothing was, reported as Quit
//   Ctrl+Q, Ctrl+W                         | reported as Quit
//   window resized / exposed               | reported to the caller
//   quit, window close request             | reported as Quit, every time
//   window minimised / hidden              | the runtime's window is not shown
//   window shown / restored / maximised    | the runtime's window is shown (and exposed)
//
// Mouse positions are window points; pointScale converts them to output pixels (high-DPI
// windows have more pixels than points).
class InputTranslator {
 public:
  static constexpr float WheelStep = 120;

  enum class Outcome { Ignored, Input, Resized, Exposed, Quit };

  Outcome Handle(const SDL_Event& event, ui::Runtime& runtime, const ViewMapping& mapping, float pointScale = 1);

 private:
  ui::Vec2 FromPoint(const ViewMapping& mapping, float x, float y, float pointScale) const;
  ui::Vec2 FromFinger(const ViewMapping& mapping, float x, float y) const;
  static Outcome Press(ui::InputDispatcher& input, ui::InputDispatcher::Key key, bool shift);

  bool mouseDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  ui::Vec2 mouse_{};
};

}  // namespace vornik::render
