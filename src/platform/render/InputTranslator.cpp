/*
 * Turns SDL events into pointer, wheel, text and key calls on the runtime's input, and tells the
 * caller through the outcome what became of each event. Positions go through the view mapping
 * first, so the input sees logical coordinates. Between events it remembers whether the left
 * button is down and which finger is being followed; moves and releases count only after a
 * matching press.
 */
#include "platform/render/InputTranslator.h"

namespace vornik::render {

// Mouse events count in window points, which pointScale turns into output pixels before the
// mapping applies.
ui::Vec2 InputTranslator::FromPoint(const ViewMapping& mapping, float x, float y, float pointScale) const {
  return mapping.ToLogical({x * pointScale, y * pointScale});
}

// SDL gives touch positions as fractions of the window, so 0.5 on an output 1080 pixels wide is
// pixel 540 and no point scale is needed.
ui::Vec2 InputTranslator::FromFinger(const ViewMapping& mapping, float x, float y) const {
  return mapping.ToLogical({x * static_cast<float>(mapping.outputWidth), y * static_cast<float>(mapping.outputHeight)});
}

InputTranslator::Outcome InputTranslator::Press(ui::InputDispatcher& input, ui::InputDispatcher::Key key, bool shift) {
  return input.KeyDown(key, shift) ? Outcome::Input : Outcome::Ignored;
}

InputTranslator::Outcome InputTranslator::Handle(const SDL_Event& event, ui::Runtime& runtime,
                                                 const ViewMapping& mapping, float pointScale) {
  ui::InputDispatcher& input = runtime.Input();
  switch (event.type) {
    case SDL_QUIT:
      return Outcome::Quit;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
        return Outcome::Resized;
      }
      if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN) {
        runtime.SetWindowShown(false);
        // The runtime has been told, but there is nothing to redraw for a hidden window.
        return Outcome::Ignored;
      }
      if (event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_RESTORED ||
          event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
        runtime.SetWindowShown(true);
        return Outcome::Exposed;
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) return Outcome::Exposed;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Outcome::Quit;
      return Outcome::Ignored;
    case SDL_MOUSEBUTTONDOWN:
      // SDL also reports touches as mouse events under this id; the finger cases below handle
      // them, so taking both would press twice.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return Outcome::Ignored;
      mouseDown_ = true;
      mouse_ = FromPoint(mapping, static_cast<float>(event.button.x), static_cast<float>(event.button.y), pointScale);
      input.PointerDown(mouse_);
      return Outcome::Input;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return Outcome::Ignored;
      mouse_ = FromPoint(mapping, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), pointScale);
      // Movement without the button only updates the stored position; the input gets no hover
      // moves.
      if (!mouseDown_) return Outcome::Ignored;
      input.PointerMove(mouse_);
      return Outcome::Input;
    case SDL_MOUSEBUTTONUP:
      // A release whose press was not taken here is dropped, so PointerUp is not sent without a
      // PointerDown from the mouse.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) {
        return Outcome::Ignored;
      }
      mouseDown_ = false;
      mouse_ = FromPoint(mapping, static_cast<float>(event.button.x), static_cast<float>(event.button.y), pointScale);
      input.PointerUp(mouse_);
      return Outcome::Input;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return Outcome::Ignored;
      float notches = event.wheel.preciseY;
      // Undoes the system's reversed scrolling, so that one sign means the same turn on every
      // setup.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // A purely sideways turn has no vertical part and ends here.
      if (notches == 0) return Outcome::Ignored;
      // The wheel event says where the mouse is: a wheel turned before the mouse has
      // moved in the window (no motion event yet) still scrolls what is under it.
      mouse_ = FromPoint(mapping, static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY),
                         pointScale);
      // SDL counts turns away from the user as positive; the input gets the opposite sign, so one
      // notch away is -WheelStep.
      input.Wheel(mouse_, -notches * WheelStep);
      return Outcome::Input;
    }
    case SDL_FINGERDOWN:
      // One finger is followed at a time: a second one, or a touch while the mouse button is held,
      // is ignored until the first press ends.
      if (fingerDown_ || mouseDown_) return Outcome::Ignored;
      fingerDown_ = true;
      finger_ = event.tfinger.fingerId;
      input.PointerDown(FromFinger(mapping, event.tfinger.x, event.tfinger.y));
      return Outcome::Input;
    case SDL_FINGERMOTION:
      // The id check keeps another finger's movement from dragging the pointer away from the one
      // that began the press.
      if (!fingerDown_ || event.tfinger.fingerId != finger_) return Outcome::Ignored;
      input.PointerMove(FromFinger(mapping, event.tfinger.x, event.tfinger.y));
      return Outcome::Input;
    case SDL_FINGERUP:
      if (!fingerDown_ || event.tfinger.fingerId != finger_) return Outcome::Ignored;
      fingerDown_ = false;
      input.PointerUp(FromFinger(mapping, event.tfinger.x, event.tfinger.y));
      return Outcome::Input;
    case SDL_TEXTINPUT:
      input.TypeText(event.text.text);
      return Outcome::Input;
    case SDL_KEYDOWN:
      // Tested ahead of the key switch, so these two combinations quit without the input being
      // asked.
      if ((event.key.keysym.mod & KMOD_CTRL) != 0 &&
          (event.key.keysym.sym == SDLK_q || event.key.keysym.sym == SDLK_w)) {
        return Outcome::Quit;
      }
      switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
          // A held key repeats; without this, one long press would go back step after step and
          // then quit.
          if (event.key.repeat != 0) return Outcome::Ignored;
          // Back reports whether there was something to go back from; if not, Escape closes the
          // program.
          return input.Back() ? Outcome::Input : Outcome::Quit;
        case SDLK_BACKSPACE:
          return Press(input, ui::InputDispatcher::Key::Backspace, false);
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          return Press(input, ui::InputDispatcher::Key::Enter, false);
        case SDLK_SPACE:
          return Press(input, ui::InputDispatcher::Key::Space, false);
        case SDLK_TAB:
          // Tab is the one key here whose Shift state is passed on.
          return Press(input, ui::InputDispatcher::Key::Tab, (event.key.keysym.mod & KMOD_SHIFT) != 0);
        case SDLK_LEFT:
          return Press(input, ui::InputDispatcher::Key::Left, false);
        case SDLK_RIGHT:
          return Press(input, ui::InputDispatcher::Key::Right, false);
        case SDLK_UP:
          return Press(input, ui::InputDispatcher::Key::Up, false);
        case SDLK_DOWN:
          return Press(input, ui::InputDispatcher::Key::Down, false);
        default:
          // Letters and other printable keys end here; their characters arrive separately as
          // SDL_TEXTINPUT.
          return Outcome::Ignored;
      }
    default:
      return Outcome::Ignored;
  }
}

}  // namespace vornik::render
