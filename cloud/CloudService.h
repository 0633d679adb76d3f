#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cloud/Clock.h"
#include "cloud/CloudTypes.h"
#include "cloud/HashingGate.h"
#include "cloud/PasswordHasher.h"
#include "cloud/ServiceLog.h"
#include "cloud/ServiceSettings.h"
#include "cloud/Store.h"

namespace vornik::cloud {

// The backend service: accounts, sessions, per-entity objects and leaderboards over a
// Store. It keeps no state of its own apart from the hashing gate, so several instances
// may share one database. Every operation other than Register and SignIn takes the
// caller's session token; every input is checked here, whoever calls (server or the
// in-process client). Safe to call from many threads at once.
class CloudService {
 public:
  // `log` takes the service's log lines (a database failure, and what the server adds).
  CloudService(Store& store, const Clock& clock, ServiceSettings settings = {}, ServiceLog log = {});

  // `clientId` names the caller for the registration limits; empty: only the limit of
  // all clients applies.
  ServiceResult<void> Register(const std::string& email, const std::string& password, bool requireBothUserNameAndEmail,
                               const std::string& clientId = "");
  // `clientId` names the caller for rate limiting (the peer address); empty for none.
  // `deviceMark` is the mark an earlier success gave this device, if any: a mark that
  // the account's own sign-in issued exempts the attempt from the slow-down that all
  // clients' failures for the address cause, and counts the attempt's failure against
  // the mark instead (a lock-out, as for one client). Every success answers a mark (the
  // one presented when it is good, else a new one).
  // With `remember` the session is a remembered one: it lives
  // ServiceSettings::rememberedSessionLifetimeMs from its last use, so that a device can
  // keep it instead of the password and resume it at its next start.
  ServiceResult<SignInResult> SignIn(const std::string& email, const std::string& password, const std::string& clientId,
                                     const std::string& deviceMark = "", bool remember = false);
  // Resumes a session the device kept: answers its entity and end (a remembered one's
  // moved to a full lifetime from now) with the same token and no device mark. No
  // password is hashed; a refused resume counts as a failed sign-in of `clientId`, and
  // past that client's limit resumes answer 429 like its sign-ins.
  ServiceResult<SignInResult> Resume(const std::string& token, const std::string& clientId);
  // Revokes the presenting session. A token of a session that is gone (revoked, expired,
  // never made) is signed out already: the answer is the same.
  ServiceResult<void> SignOut(const std::string& token);
  // The entity id of the session the token belongs to.
  ServiceResult<std::string> Authenticate(const std::string& token);

  // Everything kept for the session's account (see AccountExport).
  ServiceResult<AccountExport> ExportAccount(const std::string& token);
  // Deletes the session's account with every row that is its, in one transaction, once
  // the password is checked again; the check is held to the sign-in limits of the
  // address and `clientId`, and a wrong password answers 403 `wrong_password`.
  ServiceResult<void> DeleteAccount(const std::string& token, const std::string& password, const std::string& clientId);

  ServiceResult<std::vector<ObjectEntryResult>> StoreObjects(const std::string& token, const EntityKey& entity,
                                                             const std::vector<ObjectEntry>& entries);
  ServiceResult<std::vector<StoredObject>> ReadObjects(const std::string& token, const EntityKey& entity);
  // What moved among the entity's objects since `sinceMark` (0: everything; see
  // Store::ReadSessionChanges); the session and the entity's mark in one read, so that a
  // device asking while nothing changed costs one cheap statement.
  ServiceResult<ObjectChanges> ReadChanges(const std::string& token, const EntityKey& entity, std::int64_t sinceMark);
  // The kept versions of one of the entity's objects, newest first.
  ServiceResult<std::vector<ObjectVersionInfo>> ReadHistory(const std::string& token, const EntityKey& entity,
                                                            const std::string& name);
  // Stores a kept version's data as the object's newest version (a store without a base,
  // so that it holds whatever happened since, a deletion included); answers the store's
  // result. 404 `version_not_found` for a version that is not kept or is a deletion.
  ServiceResult<ObjectEntryResult> RestoreVersion(const std::string& token, const EntityKey& entity,
                                                  const std::string& name, std::int64_t version);
  ServiceResult<std::vector<LeaderboardRow>> ReadLeaderboard(const std::string& token, const std::string& statistic,
                                                             int startPosition, int maxCount);
  ServiceResult<void> UpdateStatistics(const std::string& token, const std::string& characterId,
                                       const StatisticValues& statistics);
  // StoreObjects and UpdateStatistics handed on to the store: the session is checked in
  // the write's own step (Store::StoreSessionObjects), and `done` is called once with the
  // blocking form's answer, from the thread the store completes on (with a writer thread
  // of its own, after the commit), or before this returns when the request is refused
  // for its shape. Nothing waits for the commit meanwhile.
  void StoreObjects(const std::string& token, const EntityKey& entity, std::vector<ObjectEntry> entries,
                    std::function<void(ServiceResult<std::vector<ObjectEntryResult>>)> done);
  void UpdateStatistics(const std::string& token, const std::string& characterId, StatisticValues statistics,
                        std::function<void(ServiceResult<void>)> done);

  // Answers 503 when the database does not answer.
  ServiceResult<void> Health();

  const ServiceSettings& Settings() const { return settings_; }
  HashingGate& Gate() { return gate_; }
  HashingGate& RegisterGate() { return registerGate_; }
  // Writes one line to the service's log; the server's request log goes here too.
  void WriteLog(std::string_view line) const;

 private:
  // The error answer to a failed store operation, with its log line.
  ServiceError StoreFailed(const StoreError& failure) const;
  template <class T>
  ServiceResult<T> Stored(StoreResult<T> result) const;
  ServiceResult<std::string> Owner(const std::string& token, const EntityKey& entity);
  template <class Read>
  auto ReadOwned(const std::string& token, const EntityKey& entity, Read&& read)
      -> ServiceResult<std::decay_t<decltype(read(std::string(), std::int64_t{}).Value())>>;
  ServiceResult<std::vector<ObjectEntryResult>> StoredResult(StoreObjectsOutcome outcome) const;
  // The session check of a write made for the holder of the token with this hash: when a
  // remembered session is touched (KeepRememberedSessionAlive, or the store in the step
  // of a write handed on).
  SessionCheck CheckOf(std::string tokenHash, std::int64_t nowMs) const;
  // Refuses statistics of a bad shape before the database is asked, saying why.
  static ServiceResult<void> CheckStatistics(const std::string& characterId, const StatisticValues& statistics);
  PerAccountLimits AccountLimits() const;
  ServiceResult<void> StatisticsResult(UpdateStatisticsOutcome outcome) const;
  // A remembered session in use whose end lies more than sessionTouchMs short of a full
  // lifetime gets a full one again.
  ServiceResult<void> KeepRememberedSessionAlive(const std::string& tokenHash, const SessionRecord& session,
                                                 std::int64_t nowMs);
  // The counters a sign-in for `normalEmail` from `clientId` is held to (see ServiceSettings).
  // With `markHash` (a good device mark's), the mark's lock-out takes the slow-down's place.
  std::vector<AttemptLimit> AttemptLimits(const std::string& normalEmail, const std::string& clientId,
                                          const std::string& markHash) const;
  // The hash of `deviceMark` when it is a mark issued for `account`, else empty.
  ServiceResult<std::string> TrustedMarkHash(const std::optional<AccountRecord>& account,
                                             const std::string& deviceMark);
  // Retry-After of a refused sign-in; a slow-down's is drawn at random past its real end,
  // so that an attacker cannot time the next attempt to the moment it opens.
  int RetryAfterSeconds(const AttemptVerdict& verdict) const;
  // The counters of registrations: from this client (when known) and from all.
  std::vector<AttemptLimit> RegisterLimits(const std::string& clientId) const;
  // After a matching sign-in: a hash made with a lower cost than the settings' is made
  // anew from the password and stored, so raising --hash-limits reaches every account
  // that signs in.
  ServiceResult<void> StrengthenHash(const AccountRecord& account, const std::string& password);

  Store& store_;
  const Clock& clock_;
  ServiceSettings settings_;
  ServiceLog log_;
  HashingGate gate_;
  PasswordHasher hasher_;
  HashingGate registerGate_;
  PasswordHasher registerHasher_;
};

// Refuses, before the database is asked, a token that is missing or not of a token's shape.
ServiceResult<void> CheckTokenShape(const std::string& token);

// Builders of the service's error answers, shared with the server.
ServiceError BadRequest(const std::string& message);
ServiceError Unauthenticated(const std::string& message);
ServiceError Forbidden(const std::string& message);
ServiceError Unavailable(const std::string& message, int retryAfterSeconds);
// 503 `outcome_unknown`: a write whose commit may or may not have happened.
ServiceError OutcomeUnknown(int retryAfterSeconds);

}  // namespace vornik::cloud
