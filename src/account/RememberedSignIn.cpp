#include "account/RememberedSignIn.h"

#include "platform/log/Log.h"
#include "platform/storage/CredentialStore.h"
#include "platform/storage/Preferences.h"

namespace vornik::account {

RememberedSignIn::RememberedSignIn(storage::Preferences* preferences, storage::CredentialStore* credentials)
    : preferences_(preferences), credentials_(credentials) {}

RememberedSignIn::Kept RememberedSignIn::Restore() const {
  Kept kept;
  if (preferences_ != nullptr) kept.mail = preferences_->GetString(MailKey).value_or("");
  if (credentials_ == nullptr) return kept;
  storage::CredentialStore::Read session = credentials_->Get(SessionKey);
  if (!session.error.empty()) Log::Write("The remembered session could not be read: " + session.error);
  kept.session = session.value.value_or("");
  if (!kept.session.empty()) return kept;
  storage::CredentialStore::Read legacy = credentials_->Get(LegacyPasswordKey);
  if (!legacy.error.empty()) Log::Write("The remembered password could not be read: " + legacy.error);
  kept.legacyPassword = legacy.value;
  return kept;
}

bool RememberedSignIn::Keep(const std::string& mail, const std::string& session) {
  if (preferences_ != nullptr && preferences_->GetString(MailKey) != mail) {
    if (std::string problem = preferences_->SetString(MailKey, mail); !problem.empty()) {
      Log::Write("Preferences not written: " + problem);
    }
  }
  if (credentials_ == nullptr) return false;
  storage::CredentialStore::Read stored = credentials_->Get(SessionKey);
  if (stored.value != session) {
    if (std::string problem = credentials_->Set(SessionKey, session); !problem.empty()) {
      Log::Write("The session could not be remembered: " + problem);
      return false;
    }
  }
  ForgetLegacyPassword();
  return true;
}

void RememberedSignIn::ForgetSession() {
  if (credentials_ == nullptr) return;
  if (std::string problem = credentials_->Remove(SessionKey); !problem.empty()) {
    Log::Write("The remembered session could not be forgotten: " + problem);
  }
}

void RememberedSignIn::ForgetLegacyPassword() {
  if (credentials_ == nullptr || !credentials_->Get(LegacyPasswordKey).value) return;
  if (std::string problem = credentials_->Remove(LegacyPasswordKey); !problem.empty()) {
    Log::Write("The remembered password could not be deleted: " + problem);
  }
}

void RememberedSignIn::ForgetAll() {
  ForgetSession();
  ForgetLegacyPassword();
  if (preferences_ != nullptr && preferences_->GetString(MailKey)) {
    if (std::string problem = preferences_->DeleteKey(MailKey); !problem.empty()) {
      Log::Write("Preferences not written: " + problem);
    }
  }
}

}  // namespace vornik::account
