#pragma once

#include "platform/ui/Component.h"

namespace vornik::account {

// The hook on the intro animation's state: when the state ends it tells the sign-in
// controller, which fades the start-up page out on its next frame.
class OnIntroComplete : public ui::Component {
 public:
  // The intro's state has ended: sets LoginManager::StartUp.
  void OnStateExit();
};

}  // namespace vornik::account
