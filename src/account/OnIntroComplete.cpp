/*
 * Signals through a static flag, so no LoginManager instance is needed.
 */
#include "account/OnIntroComplete.h"

#include "account/LoginManager.h"

namespace vornik::account {

void OnIntroComplete::OnStateExit() { LoginManager::StartUp = true; }

}  // namespace vornik::account
