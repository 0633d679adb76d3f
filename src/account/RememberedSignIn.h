#pragma once

#include <optional>
#include <string>

namespace vornik::storage {
class CredentialStore;
class Preferences;
}  // namespace vornik::storage

namespace vornik::account {

// What "Angemeldet bleiben" keeps on this device: the address in the preferences ("mail")
// and the backend's remembered session in the protected credential storage ("session"),
// never the password. A password an earlier version kept ("password" in the protected
// storage, where the start moves one found in the preferences) is read once so that one
// sign-in can replace it by a session; it is deleted then.
//
// A value that is already stored is not written again: each write of the preferences or
// the sealed file is a synced file, and a resumed session writes nothing at all. Problems
// go to the debug log; none stops a sign-in.
class RememberedSignIn {
 public:
  static constexpr const char* MailKey = "mail";
  static constexpr const char* SessionKey = "session";
  static constexpr const char* LegacyPasswordKey = "password";

  struct Kept {
    std::string mail;
    std::string session;                        // empty: none kept
    std::optional<std::string> legacyPassword;  // only when no session is kept
  };

  // Either may be null (no preferences file, no protected storage on this device).
  RememberedSignIn(storage::Preferences* preferences, storage::CredentialStore* credentials);

  Kept Restore() const;
  // After a remembered sign-in: the address and the session, and the legacy password gone.
  // Answers false when the session could not be kept (no protected storage, or it failed).
  bool Keep(const std::string& mail, const std::string& session);
  // The session was refused, revoked by signing out, or its account deleted.
  void ForgetSession();
  void ForgetLegacyPassword();
  // Everything, address included (the account was deleted).
  void ForgetAll();

 private:
  storage::Preferences* preferences_;
  storage::CredentialStore* credentials_;
};

}  // namespace vornik::account
