#pragma once

#include "platform/ui/Component.h"

namespace vornik::ui {
class Element;
}

namespace vornik::vehicle {

// The status of a service category: NONE leaves the status line as it is.
enum class CarStat { NONE = -1, OK = 0, ALERT = 1, UNKNOWN = 2 };

// A category toggle's status, set by the screen description. When it starts it hides its
// alert icon unless the status is ALERT.
class CarStatus : public ui::Component {
 public:
  CarStatus(CarStat stat, ui::Element* icon) : alertIcon(icon), stat_(stat) {}

  void Start() override;

  CarStat Stat() const { return stat_; }
  void SetStat(CarStat value) { stat_ = value; }

  ui::Element* alertIcon;

 private:
  CarStat stat_;
};

}  // namespace vornik::vehicle
