#pragma once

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
};

}  // namespace vornik::account
