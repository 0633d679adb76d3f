#pragma once

#include "platform/ui/Component.h"

namespace vornik::ui {
class Element;
}

namespace vornik::screens {

// Keeps the indicator row centred on the screen as a group: the add-slide indicator
// stands one pitch after the last page indicator, and the row moves so that the span
// from the first indicator to the add-slide one is centred on its anchor. The page
// indicators keep their places under their parent; only the row and the add-slide
// indicator move. Runs every frame, so pages added and removed in between are followed.
class IndicatorRowLayout : public ui::Component {
 public:
  IndicatorRowLayout(ui::Element& toggleParent, ui::Element& addIndicator, float pitch);

  void Start() override { Place(); }
  void Update(float) override { Place(); }
  void Place();

 private:
  ui::Element& toggleParent_;
  ui::Element& addIndicator_;
  float pitch_;
};

}  // namespace vornik::screens
