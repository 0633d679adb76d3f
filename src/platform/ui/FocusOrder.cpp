/*
 * Finds the controls keyboard focus can visit by walking the element tree, probing every candidate
 * with the dispatcher's own tap test, and sorting the survivors into rows. The walk is the cheaper
 * filter on state and position; the probe then settles whether something covers the control.
 * Nothing is cached, so a result reflects the tree at the time of the call and its pointers last
 * only as long as the elements do.
 */
#include "platform/ui/FocusOrder.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {
namespace {

bool EnabledControl(const Element& e) {
  if (const Button* b = e.GetButton()) return b->Interactable();
  if (const Toggle* t = e.GetToggle()) return t->Interactable();
  if (const TextInput* in = e.GetTextInput()) return in->Interactable();
  return false;
}

// The enabled controls of the subtree that lie at least partly on the screen (a control
// wholly outside it cannot be tapped).
void CollectEnabled(const Element& e, const Rect& screen, std::vector<Element*>& out) {
  // Each of these tests drops the whole subtree, not just this element.
  if (!e.ActiveSelf() || e.IsDestroyPending() || !e.SubtreeMayTouch(screen)) return;
  if (const FadeGroup* fade = e.GetFadeGroup(); fade != nullptr && fade->Alpha() <= 0) return;
  // The root has no parent and is not offered as a control itself.
  if (e.Parent() != nullptr && EnabledControl(e)) out.push_back(const_cast<Element*>(&e));
  for (std::size_t i = 0; i < e.ChildCount(); ++i) CollectEnabled(e.Child(i), screen, out);
}

bool TapReaches(const InputDispatcher& input, Element& control, const Rect& screen) {
  const Rect b = control.WorldBounds();
  if (b.width <= 0 || b.height <= 0) return false;
  // Fractions of the bounds: a control at x 100 with width 200 is probed at x 150, 200 and 250.
  // One hit is enough, so a partly covered control stays in the order.
  const Vec2 points[] = {{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  for (Vec2 f : points) {
    Vec2 p{b.x + b.width * f.x, b.y + b.height * f.y};
    if (screen.Contains(p) && input.ControlAt(p) == &control) return true;
  }
  return false;
}

}  // namespace

std::vector<Element*> ReachableControls(const InputDispatcher& input, const Element& root) {
  std::vector<Element*> enabled;
  const Rect screen = root.WorldBounds();
  CollectEnabled(root, screen, enabled);
  std::vector<Element*> reachable;
  for (Element* control : enabled) {
    if (TapReaches(input, *control, screen)) reachable.push_back(control);
  }
  SortReadingOrder(reachable);
  return reachable;
}

void SortReadingOrder(std::vector<Element*>& controls) {
  struct Placed {
    Element* element;
    Rect bounds;
  };
  std::vector<Placed> placed;
  placed.reserve(controls.size());
  for (Element* e : controls) placed.push_back({e, e->WorldBounds()});
  // y grows upwards: the top edge is yMax, and a higher one comes first.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    if (a.bounds.yMax() != b.bounds.yMax()) return a.bounds.yMax() > b.bounds.yMax();
    return a.bounds.x < b.bounds.x;
  });
  controls.clear();
  for (std::size_t first = 0; first < placed.size();) {
    // With y 100 and height 40 the middle is 120: a control whose top is at 130 joins the row, one
    // whose top is at 120 starts the next. The list is sorted by top edge, so the scan can stop at
    // the first control that fails.
    const float middle = placed[first].bounds.y + placed[first].bounds.height / 2;
    std::size_t end = first + 1;
    while (end < placed.size() && placed[end].bounds.yMax() > middle) ++end;
    std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(first),
                     placed.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Placed& a, const Placed& b) { return a.bounds.x < b.bounds.x; });
    for (std::size_t i = first; i < end; ++i) controls.push_back(placed[i].element);
    first = end;
  }
}

}  // namespace vornik::ui
