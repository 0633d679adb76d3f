/*
 * Keeps sign-in data in two independent stores, and a null store is skipped while the other is
 * still used. Restore prefers a session to an old password, Keep replaces that password with a
 * session, and the Forget methods undo what was kept. Failed writes and removals are logged, but
 * only Keep passes a failure on, through its return value.
 */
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
  // The result has two layers: a failed read is an error, while a missing entry is a successful
  // read of an empty optional. Both leave the session empty, so the legacy password is tried next.
  const auto session = credentials_->Get(SessionKey);
  if (!session) Log::Write("The remembered session could not be read: " + session.Error().message);
  kept.session = session ? session->value_or("") : "";
  if (!kept.session.empty()) return kept;
  const auto legacy = credentials_->Get(LegacyPasswordKey);
  if (!legacy) Log::Write("The remembered password could not be read: " + legacy.Error().message);
  kept.legacyPassword = legacy ? *legacy : std::nullopt;
  return kept;
}

bool RememberedSignIn::Keep(const std::string& mail, const std::string& session) {
  // A missing address compares unequal to any string and is therefore written. Failing to write it
  // does not change the answer, which concerns the session alone.
  if (preferences_ != nullptr && preferences_->GetString(MailKey) != mail) {
    if (const auto written = preferences_->SetString(MailKey, mail); !written) {
      Log::Write("Preferences not written: " + written.Error().message);
    }
  }
  if (credentials_ == nullptr) return false;
  const auto stored = credentials_->Get(SessionKey);
  // A failed read counts as a difference, so the write is still attempted.
  if (!stored || *stored != session) {
    if (const auto kept = credentials_->Set(SessionKey, session); !kept) {
      Log::Write("The session could not be remembered: " + kept.Error().message);
      return false;
    }
  }
  // Reached only once the session is stored; after a failed write the old password stays available
  // to the next Restore.
  ForgetLegacyPassword();
  return true;
}

void RememberedSignIn::ForgetSession() {
  if (credentials_ == nullptr) return;
  if (const auto removed = credentials_->Remove(SessionKey); !removed) {
    Log::Write("The remembered session could not be forgotten: " + removed.Error().message);
  }
}

void RememberedSignIn::ForgetLegacyPassword() {
  if (credentials_ == nullptr) return;
  const auto legacy = credentials_->Get(LegacyPasswordKey);
  // Only a successful read that finds nothing skips the removal; after a failed read it is tried
  // anyway.
  if (legacy && !legacy->has_value()) return;
  if (const auto removed = credentials_->Remove(LegacyPasswordKey); !removed) {
    Log::Write("The remembered password could not be deleted: " + removed.Error().message);
  }
}

void RememberedSignIn::ForgetAll() {
  ForgetSession();
  ForgetLegacyPassword();
  if (preferences_ != nullptr && preferences_->GetString(MailKey)) {
    if (const auto deleted = preferences_->DeleteKey(MailKey); !deleted) {
      Log::Write("Preferences not written: " + deleted.Error().message);
    }
  }
}

}  // namespace vornik::account
