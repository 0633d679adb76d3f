#pragma once

#include "platform/ui/Element.h"
#include "platform/ui/ScrollView.h"

namespace vornik::testing {

// Scrolls every scroll view around the element, innermost first and no further than its
// ends, until the element stands wholly inside it (its top edge at the top when it is
// taller than the view), as a person scrolls before tapping. Returns the element.
inline ui::Element& InView(ui::Element& element) {
  for (ui::Element* up = element.Parent(); up != nullptr; up = up->Parent()) {
    ui::ScrollView* view = up->GetScrollView();
    if (view == nullptr || view->Content() == nullptr) continue;
    if (view->Content() != &element && !view->Content()->IsAncestorOf(element)) continue;
    const ui::Rect port = up->WorldBounds();
    const ui::Rect box = element.WorldBounds();
    const float overTop = box.yMax() - port.yMax();  // y grows upwards
    const float underBottom = port.y - box.y;
    if (overTop > 0 || box.height > port.height) {
      view->ScrollBy(-overTop);
    } else if (underBottom > 0) {
      view->ScrollBy(underBottom);
    }
  }
  return element;
}

}  // namespace vornik::testing
