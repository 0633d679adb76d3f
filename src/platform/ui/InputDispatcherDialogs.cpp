// The keyboard focus around panels that take the input while open (the table is in
// InputDispatcher.h).
#include <algorithm>

#include "platform/ui/Element.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Runtime.h"

namespace vornik::ui {
namespace {

// How long a focus waits for its panel to settle or its opener to come back (1 s of
// frames; a panel slides in 0.4 s).
constexpr int WaitFrames = 60;

bool Inside(const Element* e, const Element& subtree) {
  return e != nullptr && (e == &subtree || subtree.IsAncestorOf(*e));
}

}  // namespace

void InputDispatcher::OpenDialog(Element& dialog) {
  if (std::any_of(dialogs_.begin(), dialogs_.end(), [&](const OpenedDialog& d) { return d.dialog == &dialog; })) return;
  Element* opener = Inside(focusedControl_, dialog) ? nullptr : focusedControl_;
  const bool visible = FocusVisible();
  dialogs_.push_back({&dialog, opener, visible});
  // Opened by a tap (no focus): Tab starts in the panel anyway, all else being covered.
  if (opener == nullptr) return;
  FocusControl(nullptr, false);
  waiting_ = {&dialog, nullptr, visible, WaitFrames};
}

void InputDispatcher::CloseDialog(Element& dialog) {
  auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const OpenedDialog& d) { return d.dialog == &dialog; });
  if (it == dialogs_.end()) return;
  const OpenedDialog closed = *it;
  dialogs_.erase(it);
  if (waiting_.dialog == &dialog) waiting_ = {};
  if (focusedControl_ != nullptr && !Inside(focusedControl_, dialog)) return;  // the user put it elsewhere
  if (focusedControl_ != nullptr) FocusControl(nullptr, false);
  if (closed.opener != nullptr) waiting_ = {nullptr, closed.opener, closed.visible, WaitFrames};
}

void InputDispatcher::SettleFocus() {
  if (waiting_.framesLeft <= 0) return;
  --waiting_.framesLeft;
  if (pointerDown_) return;
  if (waiting_.dialog != nullptr) {
    // Moved in by the user meanwhile, or still sliding into place.
    if (Inside(focusedControl_, *waiting_.dialog)) {
      waiting_ = {};
      return;
    }
    if (root_.GetRuntime().Tweens().ActiveCount(waiting_.dialog) > 0) return;
    for (Element* control : FocusOrder()) {
      if (Inside(control, *waiting_.dialog)) {
        FocusControl(control, waiting_.visible);
        waiting_ = {};
        return;
      }
    }
    return;
  }
  if (focusedControl_ != nullptr) {
    waiting_ = {};
    return;
  }
  std::vector<Element*> order = FocusOrder();
  if (std::find(order.begin(), order.end(), waiting_.opener) != order.end()) {
    FocusControl(waiting_.opener, waiting_.visible);
    waiting_ = {};
  }
}

}  // namespace vornik::ui
