#pragma once

#include <memory>
#include <string>

#include "platform/storage/CredentialStore.h"

namespace vornik::storage {

// Credentials in the desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC, ...)
// through libsecret: one item per key in the default collection, under the app's own
// attribute schema "org.vornik.Dashboard.Credential" with the attribute "key". The
// service encrypts the items and unlocks them with the user's session. Calls go over
// the session bus and wait for its answer.
struct SecretLibrary;

class SecretServiceCredentialStore final : public CredentialStore {
 public:
  // Null with `error` set when there is no session bus or no Secret Service on it; the
  // check is one lookup, which also starts a service that the bus activates on demand.
  static Expected<std::unique_ptr<SecretServiceCredentialStore>> Connect();

  Expected<std::optional<std::string>> Get(std::string_view key) override;
  Expected<void> Set(std::string_view key, std::string_view value) override;
  Expected<void> Remove(std::string_view key) override;
  std::string Description() const override { return "the Secret Service of the session bus"; }

 private:
  explicit SecretServiceCredentialStore(const SecretLibrary& secret) : secret_(secret) {}
  const SecretLibrary& secret_;  // libsecret, opened by Connect
};

}  // namespace vornik::storage
