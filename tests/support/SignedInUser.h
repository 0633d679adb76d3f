#pragma once

#include <string>

#include "account/LoginManager.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "screens/LoginScreen.h"

namespace vornik::testing {

// Signed in as the entity: the real sign-in screen holding the entity key, as cloud
// storage reads it, and switched off as after a sign-in (nothing of it shows, takes
// presses or runs).
inline account::LoginManager& SignedInUser(ui::Runtime& runtime, std::string id, std::string type) {
  ui::Element& screen = runtime.Instantiate(screens::LoginScreen(), runtime.Root(), "LoginScreen");
  screen.SetActive(false);
  account::LoginManager& login = *screen.GetComponent<account::LoginManager>();
  login.SetEntityId(std::move(id));
  login.SetEntityType(std::move(type));
  return login;
}

}  // namespace vornik::testing
