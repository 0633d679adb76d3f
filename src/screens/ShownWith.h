#pragma once

#include "platform/ui/Component.h"

namespace vornik::ui {
class Element;
}

namespace vornik::screens {

// Keeps one element active exactly while another is, checked every frame: a backing that
// belongs to controls the program shows and hides by themselves. It sits on an element
// that stays active (a component of an inactive element is not stepped).
class ShownWith : public ui::Component {
 public:
  ShownWith(ui::Element& follower, const ui::Element& leader) : follower_(follower), leader_(leader) {}

  void Start() override { Follow(); }
  void Update(float) override { Follow(); }

 private:
  void Follow();

  ui::Element& follower_;
  const ui::Element& leader_;
};

}  // namespace vornik::screens
