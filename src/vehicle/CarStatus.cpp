/*
 * Hides the alert icon once at start; later SetStat calls leave it untouched.
 */
#include "vehicle/CarStatus.h"

#include "platform/ui/Element.h"

namespace vornik::vehicle {

void CarStatus::Start() {
  if (alertIcon != nullptr && stat_ != CarStat::ALERT) alertIcon->SetActive(false);
}

}  // namespace vornik::vehicle
