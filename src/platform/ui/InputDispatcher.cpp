/*
 * Turns pointer, wheel and key events into clicks, drags, long presses, scrolling and focus
 * changes on the element tree. Pressing the pointer records what the press could become: a control
 * to click, a drag target and a long-press target. Movement, holding and caught glides strike out
 * candidates, and the release carries out what is left. Keyboard focus moves through an order
 * computed afresh from the tree for each step. Raw element pointers are kept between calls, so
 * Forget has to run for an element before it is destroyed.
 */
#include "platform/ui/InputDispatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/FocusOrder.h"
#include "platform/ui/Image.h"
#include "platform/ui/LongPress.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {
namespace {

// Images and texts count only while their raycast flag is set; the facets that react to input
// count regardless.
bool TakesInput(const Element& e) {
  return (e.GetImage() != nullptr && e.GetImage()->RaycastTarget()) ||
         (e.GetText() != nullptr && e.GetText()->RaycastTarget()) || e.GetButton() != nullptr ||
         e.GetToggle() != nullptr || e.GetTextInput() != nullptr || e.GetScrollView() != nullptr ||
         e.GetDraggable() != nullptr || e.GetLongPress() != nullptr;
}

bool IsControl(const Element& e) { return e.GetButton() || e.GetToggle() || e.GetTextInput(); }

bool Interactable(const Element& e) {
  if (e.GetButton() != nullptr) return e.GetButton()->Interactable();
  if (e.GetToggle() != nullptr) return e.GetToggle()->Interactable();
  if (e.GetTextInput() != nullptr) return e.GetTextInput()->Interactable();
  return false;
}

// Collects the input targets under the point in drawing order.
void Collect(const Element& e, Vec2 point, std::vector<Element*>& out) {
  if (!e.ActiveSelf() || e.IsDestroyPending() || !e.SubtreeMayContain(point)) return;
  // A group that does not block input takes its whole subtree out of the hit test, controls
  // included.
  if (const FadeGroup* fade = e.GetFadeGroup(); fade != nullptr && (fade->Alpha() <= 0 || !fade->BlocksInput())) {
    return;
  }
  // Lying outside this element does not end the walk, because a child may stick out of its parent;
  // only a scroll view cuts its children off.
  bool inside = e.ContainsScreenPoint(point);
  if (e.GetScrollView() != nullptr && !inside) return;  // the viewport clips its content
  if (inside && e.Parent() != nullptr && TakesInput(e)) out.push_back(const_cast<Element*>(&e));
  for (std::size_t i = 0; i < e.ChildCount(); ++i) Collect(e.Child(i), point, out);
}

Element* ControlAbove(Element* e) {
  for (; e != nullptr; e = e->Parent()) {
    if (IsControl(*e)) return e;
  }
  return nullptr;
}

bool Within(const Element* e, const Element& subtree) {
  return e != nullptr && (e == &subtree || subtree.IsAncestorOf(*e));
}

}  // namespace

// Collect adds parents before children and earlier siblings before later ones, so reversing puts
// the topmost target first.
std::vector<Element*> InputDispatcher::TargetsAt(Vec2 position) const {
  std::vector<Element*> hits;
  Collect(root_, position, hits);
  std::reverse(hits.begin(), hits.end());
  return hits;
}

// Each hit is resolved to the control around it, so a label inside a button yields the button. A
// disabled control is passed over and the search goes on below it.
Element* InputDispatcher::ControlAt(Vec2 position) const {
  for (Element* hit : TargetsAt(position)) {
    Element* control = ControlAbove(hit);
    if (control == nullptr) return nullptr;  // a plain target blocks what lies below
    if (Interactable(*control)) return control;
  }
  return nullptr;
}

// The nearest handler wins: a draggable inside a scroll view takes the drag instead of the view.
Element* InputDispatcher::DragHandlerAbove(Element* e) const {
  for (; e != nullptr; e = e->Parent()) {
    if (e->GetScrollView() != nullptr || e->GetDraggable() != nullptr) return e;
  }
  return nullptr;
}

Element* InputDispatcher::LongPressAbove(Element* e) {
  for (; e != nullptr; e = e->Parent()) {
    if (e->GetLongPress() != nullptr) return e;
  }
  return nullptr;
}

void InputDispatcher::PointerDown(Vec2 position) {
  auto hits = TargetsAt(position);
  pointer_ = position;
  pointerDown_ = true;
  dragging_ = false;
  pressPosition_ = position;
  // This is the topmost target even when it is no control or a disabled one, whereas pressed_ may
  // lie beneath it. Drag and long press start from this one.
  pressHit_ = hits.empty() ? nullptr : hits.front();
  pressed_ = ControlAt(position);
  dragTarget_ = DragHandlerAbove(pressHit_);
  longPressTarget_ = LongPressAbove(pressHit_);
  heldSeconds_ = 0;
  // dragTarget_ is kept, so the press that stopped the content can go on to drag it.
  if (CatchGlides(pressHit_)) {
    pressed_ = nullptr;  // the press caught moving content: no tap, no long press
    longPressTarget_ = nullptr;
  }
}

bool InputDispatcher::CatchGlides(Element* e) {
  bool caught = false;
  for (; e != nullptr; e = e->Parent()) {
    // CatchGlide stands before the || so that every scroll view on the way up is asked, even after
    // one has caught; the other way round, the first catch would skip the rest.
    if (ScrollView* scroll = e->GetScrollView()) caught = scroll->CatchGlide() || caught;
  }
  return caught;
}

// Adds up the time the press has lasted. With a limit of 0.5 and steps of 0.2 the long press fires
// on the third call, at 0.6. Clearing the target before raising the event keeps it to once per
// press.
void InputDispatcher::Hold(float deltaTime) {
  if (!pointerDown_ || dragging_ || longPressTarget_ == nullptr) return;
  heldSeconds_ += deltaTime;
  LongPress* longPress = longPressTarget_->GetLongPress();
  if (heldSeconds_ < longPress->Seconds()) return;
  longPressTarget_ = nullptr;
  pressed_ = nullptr;  // the release after a long press clicks nothing
  longPress->OnLongPress.Raise(pressPosition_);
}

void InputDispatcher::PointerMove(Vec2 position) {
  if (!pointerDown_) {
    pointer_ = position;
    return;
  }
  Vec2 travel = position - pressPosition_;
  // The distance is measured from the press point, so a travel of (3, 4) counts as 5. Passing the
  // threshold cancels the click even when there is nothing to drag, and moving back does not
  // restore it.
  if (!dragging_ && std::hypot(travel.x, travel.y) > DragThreshold) {
    pressed_ = nullptr;          // a drag is no click
    longPressTarget_ = nullptr;  // nor a long press
    if (dragTarget_ != nullptr) {
      dragging_ = true;
      // The drag begins at the press point and is then moved to the current position below, so the
      // travel spent on reaching the threshold is not lost.
      pointer_ = pressPosition_;
      if (ScrollView* scroll = dragTarget_->GetScrollView()) {
        scroll->BeginDrag(pressPosition_);
      } else {
        dragTarget_->GetDraggable()->OnBeginDrag.Raise(pressPosition_);
      }
    }
  }
  pointer_ = position;
  // Tested afresh, because a begin handler may have led to Forget, which clears both fields.
  if (dragging_ && dragTarget_ != nullptr) {
    if (ScrollView* scroll = dragTarget_->GetScrollView()) {
      scroll->Drag(position);
    } else {
      dragTarget_->GetDraggable()->OnDrag.Raise(position);
    }
  }
}

void InputDispatcher::PointerUp(Vec2 position) {
  if (!pointerDown_) return;
  // Handles the last stretch of movement first, so a release that jumps past the threshold ends as
  // a drag and not as a click.
  PointerMove(position);
  pointer_ = position;
  if (dragging_ && dragTarget_ != nullptr) {
    Element* target = dragTarget_;
    dragTarget_ = nullptr;
    if (ScrollView* scroll = target->GetScrollView()) {
      scroll->EndDrag(position);
    } else {
      target->GetDraggable()->OnEndDrag.Raise(position);
    }
  } else if (pressed_ != nullptr && ControlAt(position) == pressed_) {
    // The release must find the same control as the press; if it finds another, nothing is clicked
    // and the focus stays.
    Click(*pressed_);
  } else if (pressed_ == nullptr) {
    // Reached when the press met no enabled control, or when movement, a long press or a caught
    // glide cancelled the click.
    Focus(nullptr);
  }
  pointerDown_ = false;
  dragging_ = false;
  pressed_ = nullptr;
  pressHit_ = nullptr;
  dragTarget_ = nullptr;
  longPressTarget_ = nullptr;
}

void InputDispatcher::Click(Element& control) {
  if (TextInput* input = control.GetTextInput()) {
    Focus(input);
    return;
  }
  // Focus is dropped before the control acts, so a focus set by its handler is not overwritten.
  Focus(nullptr);
  if (Button* button = control.GetButton()) {
    button->Click();
  } else if (Toggle* toggle = control.GetToggle()) {
    toggle->Press();
  }
}

void InputDispatcher::Wheel(Vec2 position, float deltaY) { ScrollAt(position, deltaY); }

// Climbs from the topmost hit only, so a scroll view behind an unrelated panel stays still. The
// result tells whether a scroll view was found, not whether it moved.
bool InputDispatcher::ScrollAt(Vec2 position, float deltaY) {
  auto hits = TargetsAt(position);
  for (Element* e = hits.empty() ? nullptr : hits.front(); e != nullptr; e = e->Parent()) {
    if (ScrollView* scroll = e->GetScrollView()) {
      scroll->ScrollBy(deltaY);
      return true;
    }
  }
  return false;
}

bool InputDispatcher::ScrollKey(float deltaY) {
  // The middle of the root is the fallback; a shown focused control takes precedence, so the keys
  // scroll the view around it. A control at (100, 40) sized 200 by 60 gives the point (200, 70).
  Vec2 at{root_.WorldBounds().width / 2, root_.WorldBounds().height / 2};
  if (focusedControl_ != nullptr && IsShown(*focusedControl_)) {
    Rect b = focusedControl_->WorldBounds();
    at = {b.x + b.width / 2, b.y + b.height / 2};
  }
  return ScrollAt(at, deltaY);
}

InputDispatcher::BackHandlerId InputDispatcher::AddBackHandler(std::function<bool()> handler) {
  backHandlers_.push_back({nextBackHandler_, std::move(handler)});
  // Returns the id just stored and then advances, so each handler gets its own id.
  return nextBackHandler_++;
}

void InputDispatcher::RemoveBackHandler(BackHandlerId id) {
  std::erase_if(backHandlers_, [id](const BackHandler& h) { return h.id == id; });
}

bool InputDispatcher::Back() {
  // A handler may add or remove handlers while it runs: ask a copy.
  std::vector<BackHandler> handlers = backHandlers_;
  // The newest handler is asked first, and the first to return true ends the search. As a copy is
  // walked, a handler removed during the round is still asked.
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    if (it->handler && it->handler()) return true;
  }
  return false;
}

void InputDispatcher::Focus(TextInput* input) {
  FocusControl(input != nullptr ? &input->GetElement() : nullptr, false);
}

// A change of the visible flag alone also raises the version and marks the runtime changed, but
// the text inputs are told only when the focused input itself differs.
void InputDispatcher::FocusControl(Element* control, bool visible) {
  if (focusedControl_ == control && focusVisible_ == visible) return;
  ++focusVersion_;
  root_.GetRuntime().MarkChanged();
  focusedControl_ = control;
  focusVisible_ = visible;
  // focused_ follows focusedControl_: it is null while a button or toggle has the focus, which is
  // what lets the arrow keys page and scroll.
  TextInput* input = control != nullptr ? control->GetTextInput() : nullptr;
  if (focused_ == input) return;
  if (focused_ != nullptr) focused_->SetFocused(false);
  focused_ = input;
  if (focused_ != nullptr) focused_->SetFocused(true);
}

std::vector<Element*> InputDispatcher::FocusOrder() const { return ReachableControls(*this, root_); }

void InputDispatcher::MoveFocus(int step) {
  std::vector<Element*> order = FocusOrder();
  if (order.empty()) {
    FocusControl(nullptr, false);
    return;
  }
  auto it = std::find(order.begin(), order.end(), focusedControl_);
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  std::ptrdiff_t next = 0;
  if (it == order.end()) {
    // With no focused control in the order, a forward step enters at the first and a backward step
    // at the last.
    next = step > 0 ? 0 : count - 1;
  } else {
    // Adding count keeps the sum from going negative: with 5 controls, stepping back from index 0
    // gives (0 - 1 + 5) % 5 = 4.
    next = ((it - order.begin()) + step + count) % count;
  }
  FocusControl(order[static_cast<std::size_t>(next)], true);
}

bool InputDispatcher::Activate(Key key) {
  Element* control = focusedControl_;
  if (control == nullptr) return false;
  if (TextInput* input = control->GetTextInput()) {
    // Space is reported as unhandled for a text input, and Enter submits it without consulting the
    // focus order.
    if (key != Key::Enter) return false;
    input->Submit();
    return true;
  }
  // A control that went out of the order since it was focused (hidden, disabled, covered)
  // is not pressed blind.
  std::vector<Element*> order = FocusOrder();
  if (std::find(order.begin(), order.end(), control) == order.end()) return false;
  if (Button* button = control->GetButton()) {
    button->Click();
  } else if (Toggle* toggle = control->GetToggle()) {
    toggle->Press();
  }
  return true;
}

// The result tells whether the key was used. Arrow keys are left alone while a text input has the
// focus.
bool InputDispatcher::KeyDown(Key key, bool shift) {
  switch (key) {
    case Key::Tab:
      MoveFocus(shift ? -1 : 1);
      return true;
    case Key::Enter:
    case Key::Space:
      return Activate(key);
    case Key::Left:
    case Key::Right:
      if (focused_ != nullptr) return false;
      return PageKey(key == Key::Left ? -1 : 1);
    case Key::Up:
    case Key::Down:
      if (focused_ != nullptr) return false;
      return ScrollKey(key == Key::Up ? -ScrollKeyStep : ScrollKeyStep);
    case Key::Backspace:
      if (focused_ == nullptr) return false;
      // The key counts as used even if the input is disabled and its text stays as it is.
      Backspace();
      return true;
  }
  return false;
}

InputDispatcher::PageKeyHandlerId InputDispatcher::AddPageKeyHandler(std::function<bool(int)> handler) {
  pageKeyHandlers_.push_back({nextPageKeyHandler_, std::move(handler)});
  return nextPageKeyHandler_++;
}

void InputDispatcher::RemovePageKeyHandler(PageKeyHandlerId id) {
  std::erase_if(pageKeyHandlers_, [id](const PageKeyHandler& h) { return h.id == id; });
}

bool InputDispatcher::PageKey(int step) {
  // Works like Back: a copy is walked, newest handler first, until one returns true.
  std::vector<PageKeyHandler> handlers = pageKeyHandlers_;
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    if (it->handler && it->handler(step)) return true;
  }
  return false;
}

// Follows the same rule as PointerDown, so it tells what a press here would drag without starting
// one.
Element* InputDispatcher::DragTargetAt(Vec2 position) const {
  auto hits = TargetsAt(position);
  return hits.empty() ? nullptr : DragHandlerAbove(hits.front());
}

void InputDispatcher::TypeText(std::string_view utf8) {
  // Checked on each call, since an input can be disabled while it holds the focus.
  if (focused_ != nullptr && focused_->Interactable()) focused_->Type(utf8);
}

void InputDispatcher::Backspace() {
  if (focused_ != nullptr && focused_->Interactable()) focused_->Backspace();
}

void InputDispatcher::Submit() {
  if (focused_ != nullptr) focused_->Submit();
}

void InputDispatcher::FocusNext() { MoveFocus(1); }

void InputDispatcher::FocusPrevious() { MoveFocus(-1); }

// Clears the references into the element's subtree. Within passes the stored elements to
// IsAncestorOf, so this has to run while they still exist.
void InputDispatcher::Forget(const Element& element) {
  if (Within(pressed_, element)) pressed_ = nullptr;
  if (Within(pressHit_, element)) pressHit_ = nullptr;
  if (Within(longPressTarget_, element)) longPressTarget_ = nullptr;
  if (Within(dragTarget_, element)) {
    dragTarget_ = nullptr;
    dragging_ = false;
  }
  // The input is dropped without SetFocused(false), unlike in FocusControl.
  if (focused_ != nullptr && Within(&focused_->GetElement(), element)) focused_ = nullptr;
  if (Within(focusedControl_, element)) {
    focusedControl_ = nullptr;
    ++focusVersion_;
  }
  // A dialog inside the subtree loses its entry, while a lost opener only blanks that field, as
  // the dialog itself remains. The waiting pair is dropped whole if either part is inside.
  std::erase_if(dialogs_, [&element](const OpenedDialog& d) { return Within(d.dialog, element); });
  for (OpenedDialog& d : dialogs_) {
    if (Within(d.opener, element)) d.opener = nullptr;
  }
  if (Within(waiting_.dialog, element) || Within(waiting_.opener, element)) waiting_ = {};
}

}  // namespace vornik::ui
