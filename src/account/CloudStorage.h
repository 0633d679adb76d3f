#pragma once

#include <functional>

namespace vornik::account {

// What sign-in needs of the cloud layout storage: the load of the signed-in user's
// pages. The storage component of the main screen implements it; the sign-in
// controller finds it in the scene when it wakes, so the account folder does not
// depend on the pages folder (which reads the entity key from the sign-in controller).
class CloudStorage {
 public:
  virtual ~CloudStorage() = default;
  // Reads all objects of the entity that the sign-in controller holds now.
  virtual void LoadJsonPageContent() = 0;
  // Signing out: the account's waiting saves are sent, what the backend has not confirmed
  // soon is kept on this device for the account's next sign-in, and every page leaves the
  // screen; then `done` runs (in a later frame).
  virtual void SignOut(std::function<void()> done) = 0;
  // The account was deleted: its pages leave the screen and nothing of it stays on this
  // device (its unsent documents, its pages' car history).
  virtual void ForgetAccount() = 0;
};

}  // namespace vornik::account
