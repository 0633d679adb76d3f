#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace vornik::ui {

class Element;
class TextInput;

// Pointer and keyboard input on the screen tree, in logical screen coordinates (origin
// lower left, y up), independent of any window.
//
// Hit-testing walks the tree in drawing order and considers, topmost first, every element
// under the pointer that takes input (an image or text marked as a target, a button,
// toggle, text input, scroll view or draggable):
//
//   element under the pointer                          | result
//   ---------------------------------------------------|-----------------------------------
//   inactive, destroyed, or under a fade group at 0     | ignored (as if not there)
//   outside the viewport of an enclosing scroll view    | ignored
//   inside a button/toggle/input that is interactable   | that control gets the press
//   inside a button/toggle/input that is not            | skipped; the next one below is tried
//   a plain target with no control above it             | blocks: nothing gets the press
//
// A press becomes a click on release when the pointer has not moved more than
// DragThreshold and is still over the same control, unless it was held long enough to be
// a long press first (LongPress.h; Hold times it). Moving further begins a drag on the
// nearest scroll view or draggable above the pressed element, which then receives every
// move and the release instead. A press on a scroll view that is gliding (ScrollView.h)
// catches it: the glide stops at once and the press clicks nothing, though a drag may
// still begin from it.
//
// Keyboard focus is on one control at a time (a button, toggle or text input). Tab and
// Shift+Tab move it through FocusOrder(), the controls a tap could reach now, in reading
// order (FocusOrder.h); the keys act on it:
//
//   key            | focused control          | effect
//   ---------------|--------------------------|-----------------------------------------------
//   Tab            | any, or none             | the next control of the order (after the last:
//                  |                          | the first), focus shown as a ring
//   Shift+Tab      | any, or none             | the previous one (before the first: the last)
//   Enter          | text input               | submits it (OnSubmit)
//   Enter, Space   | button / toggle          | clicks the button / presses the toggle, while it
//                  |                          | is still in the order (shown, reachable, enabled)
//   Space          | text input               | nothing here: the space comes as typed text
//   Left / Right   | none, button or toggle   | the page-key handlers, latest first, until one
//                  |                          | acts (-1 previous page, +1 next page)
//   Left / Right   | text input               | nothing (keys of the text being edited)
//   Up / Down      | none, button or toggle   | the scroll view under the focused control (or
//                  |                          | under the screen's centre) scrolls ScrollKeyStep
//                  |                          | back / on, as the wheel does; Tab then reaches
//                  |                          | what came into view
//   Up / Down      | text input               | nothing
//   Backspace      | text input               | removes the last character
//
// A tap on a text input focuses it without the ring (the caret shows it), so Tab goes on
// from there; a tap on any other control or on nothing clears the focus.
class InputDispatcher {
 public:
  static constexpr float DragThreshold = 10;

  explicit InputDispatcher(Element& root) : root_(root) {}

  void PointerDown(Vec2 position);
  void PointerMove(Vec2 position);
  void PointerUp(Vec2 position);
  void Wheel(Vec2 position, float deltaY);
  // Adds the frame time to a press that is held still; the runtime calls it every frame.
  void Hold(float deltaTime);

  enum class Key { Tab, Enter, Space, Left, Right, Up, Down, Backspace };
  // How far Up and Down scroll, in logical units (four wheel notches).
  static constexpr float ScrollKeyStep = 480;
  // A key press as the table above says; answers whether it did anything.
  bool KeyDown(Key key, bool shift = false);

  void TypeText(std::string_view utf8);
  void Backspace();
  void Submit();
  void FocusNext();
  void FocusPrevious();
  // Enter or Space on the focused control.
  bool Activate(Key key);
  // The focused text input (the one typing goes to), or null.
  TextInput* Focused() const { return focused_; }
  // The focused control of any kind, or null.
  Element* FocusedControl() const { return focusedControl_; }
  // Whether the focus came from the keyboard, so the renderer draws the focus ring.
  bool FocusVisible() const { return focusVisible_ && focusedControl_ != nullptr; }
  // Grows with every change of the focused control or of its ring.
  std::uint64_t FocusVersion() const { return focusVersion_; }
  // The controls Tab reaches now, in reading order.
  std::vector<Element*> FocusOrder() const;
  // Focuses a control (null: none), showing the ring or not.
  void FocusControl(Element* control, bool visible);
  // Where the pointer is. While a drag's begin is reported it is the press position,
  // while its end is reported the release position.
  Vec2 PointerPosition() const { return pointer_; }
  void Focus(TextInput* input);

  // The control that a press at the position would reach, or null.
  Element* ControlAt(Vec2 position) const;
  // Everything under the position that takes input, topmost first.
  std::vector<Element*> TargetsAt(Vec2 position) const;

  // Forgets elements that are about to be destroyed.
  void Forget(const Element& element);

  // Panels that take the input while open (InputDispatcherDialogs.cpp). Whoever opens one
  // says so; whatever lies beneath it is covered by the panel's own layers (a scrim), so
  // that no tap, key or focus reaches it through the hit test. The focus follows:
  //
  //   event                   | focus
  //   ------------------------|-----------------------------------------------------------
  //   OpenDialog (a control   | leaves the control beneath at once (its ring with it); once
  //   had the focus)          | the panel stands still, the first control of the order
  //                           | inside it, the ring shown as it was shown before
  //   OpenDialog (none had)   | none; Tab starts inside the panel, as all else is covered
  //   CloseDialog (the focus  | back to the control that had it when the panel opened,
  //   inside it, or none)     | once a tap could reach that again, the ring as before
  //   the user moves it first | stays where the user put it
  //
  // Dialogs stack: closing the top one hands the focus back to the one beneath.
  void OpenDialog(Element& dialog);
  void CloseDialog(Element& dialog);
  void SetDialogOpen(Element& dialog, bool open) { open ? OpenDialog(dialog) : CloseDialog(dialog); }
  // Called by the runtime once a frame, after the tweens: settles a focus waiting for its
  // panel to stand still or its opener to come into reach again.
  void SettleFocus();

  // The back key (Esc). Whoever shows something that the back key closes (a panel, a
  // sheet, a mode) adds a handler that closes the topmost one of its own that is on the
  // screen, by pressing that thing's close control, and answers true, or answers false
  // when nothing of its own is open. Back() asks the handlers, the latest added first,
  // until one acted, and answers whether one did; when none did, the caller leaves the
  // screen (the app quits). The handlers come in the order the screens stack: the page
  // manager (add-product panel), then the sign-in screen over it, then each dashboard as
  // its page is added, which only acts while its page is in view.
  using BackHandlerId = int;
  BackHandlerId AddBackHandler(std::function<bool()> handler);
  void RemoveBackHandler(BackHandlerId id);
  bool Back();

  // The arrow keys move between pages. Whoever shows pages adds a handler that takes a
  // step (-1 back, +1 on) and answers whether it moved (or would have, by its rules).
  using PageKeyHandlerId = int;
  PageKeyHandlerId AddPageKeyHandler(std::function<bool(int step)> handler);
  void RemovePageKeyHandler(PageKeyHandlerId id);
  // The scroll view or draggable that a drag begun at the position would move, or null.
  Element* DragTargetAt(Vec2 position) const;

 private:
  Element* DragHandlerAbove(Element* element) const;
  // The wheel at a position; whether a scroll view took it.
  bool ScrollAt(Vec2 position, float deltaY);
  static Element* LongPressAbove(Element* element);
  // Stops the glide of every scroll view from the element up; whether one was gliding.
  static bool CatchGlides(Element* element);
  void Click(Element& control);

  Element& root_;
  Element* pressed_ = nullptr;          // control under the press
  Element* pressHit_ = nullptr;         // topmost target under the press
  Element* dragTarget_ = nullptr;       // scroll view or draggable receiving the drag
  Element* longPressTarget_ = nullptr;  // long-press element above the press, until it fires
  double heldSeconds_ = 0;              // summed in double: 48 frames of 1/60 s must reach 0.8 s
  Vec2 pressPosition_{};
  Vec2 pointer_{};
  bool pointerDown_ = false;
  bool dragging_ = false;
  TextInput* focused_ = nullptr;
  Element* focusedControl_ = nullptr;
  bool focusVisible_ = false;
  std::uint64_t focusVersion_ = 0;
  struct BackHandler {
    BackHandlerId id;
    std::function<bool()> handler;
  };
  std::vector<BackHandler> backHandlers_;
  BackHandlerId nextBackHandler_ = 1;
  struct PageKeyHandler {
    PageKeyHandlerId id;
    std::function<bool(int)> handler;
  };
  std::vector<PageKeyHandler> pageKeyHandlers_;
  PageKeyHandlerId nextPageKeyHandler_ = 1;
  bool PageKey(int step);
  bool ScrollKey(float deltaY);
  void MoveFocus(int step);

  struct OpenedDialog {
    Element* dialog;
    Element* opener;  // the focused control when it opened, or null
    bool visible;     // whether that focus showed its ring
  };
  std::vector<OpenedDialog> dialogs_;
  // A focus waiting to be set: into `dialog` (first control), or back on `opener`.
  struct WaitingFocus {
    Element* dialog = nullptr;
    Element* opener = nullptr;
    bool visible = false;
    int framesLeft = 0;
  };
  WaitingFocus waiting_;
};

}  // namespace vornik::ui
