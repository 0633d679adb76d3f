#include "account/SignOutDialog.h"

#include "account/LoginManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"

namespace vornik::account {

void SignOutDialog::Start() {
  signOut_.AddAction([this] { Confirm(); });
  cancel_.AddAction([this] { Close(); });
  // Added after the page manager's and the sign-in screen's, and before the pages', which
  // act only while something of their own is open: the dialog covers the pages' controls
  // while it asks, so nothing of theirs opens meanwhile.
  backHandler_ = GetRuntime().Input().AddBackHandler([this] {
    if (!IsOpen()) return false;
    cancel_.Click();
    return true;
  });
  hasBackHandler_ = true;
}

void SignOutDialog::OnDestroy() {
  if (hasBackHandler_) GetRuntime().Input().RemoveBackHandler(backHandler_);
  hasBackHandler_ = false;
}

void SignOutDialog::Open() {
  // The keyboard focus leaves the control that opened it, so that Enter or Space does not
  // press it again behind the dialog.
  GetRuntime().Input().FocusControl(nullptr, false);
  confirm_.SetActive(true);
  confirm_.SetAsLastSibling();
}

void SignOutDialog::Close() { confirm_.SetActive(false); }

bool SignOutDialog::IsOpen() const { return confirm_.ActiveSelf(); }

void SignOutDialog::Confirm() {
  Close();
  if (LoginManager* login = GetRuntime().FindComponent<LoginManager>()) login->SignOut();
}

}  // namespace vornik::account
