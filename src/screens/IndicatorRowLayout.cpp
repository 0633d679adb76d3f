#include "screens/IndicatorRowLayout.h"

#include "platform/ui/Element.h"

namespace vornik::screens {

IndicatorRowLayout::IndicatorRowLayout(ui::Element& toggleParent, ui::Element& addIndicator, float pitch)
    : toggleParent_(toggleParent), addIndicator_(addIndicator), pitch_(pitch) {}

void IndicatorRowLayout::Place() {
  int pages = 0;
  for (std::size_t i = 0; i < toggleParent_.ChildCount(); ++i) {
    if (!toggleParent_.Child(i).IsDestroyPending()) ++pages;
  }
  // Page indicator k stands at pitch * (k - 1); the add-slide one takes the next place.
  float addX = pitch_ * static_cast<float>(pages - 1);
  float first = pages > 0 ? -pitch_ : addX;
  addIndicator_.SetAnchoredPosition({addX, 0});
  GetElement().SetAnchoredX(-(first + addX) / 2);
}

}  // namespace vornik::screens
