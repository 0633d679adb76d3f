/*
 * Gives callers the same Store interface as the store it owns, so it can stand in front of another
 * Store without a change to them. Most operations return a StoreResult, while two return nothing
 * and report through a completion, which is why there are two private templates: Timed takes an
 * operation to run and has its return type, Counted takes a completion and gives back another. The
 * figures go to one MetricsRegistry, which is shared by reference and not owned.
 */
#pragma once

#include <memory>

#include "cloud/server/MetricsRegistry.h"
#include "cloud/Store.h"

namespace vornik::cloud {

// A Store that times every operation of the store it wraps and counts its failures in
// the metrics: reads (finding accounts and sessions, reading objects and leaderboards,
// pings) and writes (everything that changes the database; a session write handed on,
// from the call to its completion) each in a histogram, and its Unavailable, Full and
// OutcomeUnknown errors as database errors, which it passes on unchanged.
class MeteredStore : public Store {
 public:
  // Takes over inner, which is destroyed with this object; metrics is kept as a reference and has
  // to outlive it.
  MeteredStore(std::unique_ptr<Store> inner, MetricsRegistry& metrics);

  StoreResult<CreateAccountOutcome> CreateAccount(const NewAccount& account) override;
  StoreResult<std::optional<AccountRecord>> FindAccount(const std::string& normalisedEmail) override;
  StoreResult<void> ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                        const std::string& newHash) override;
  StoreResult<void> CreateSession(const NewSession& session, std::size_t maxSessions) override;
  StoreResult<std::optional<SessionRecord>> FindSession(const std::string& tokenHash, std::int64_t nowMs) override;
  StoreResult<std::optional<SessionRecord>> TouchSession(const std::string& tokenHash, std::int64_t nowMs,
                                                         std::int64_t rememberedExpiresAtMs) override;
  StoreResult<void> DeleteSession(const std::string& tokenHash) override;
  StoreResult<void> DeleteExpiredSessions(std::int64_t nowMs) override;
  StoreResult<std::optional<AccountRecord>> FindAccountOfEntity(const std::string& entityId) override;
  StoreResult<std::optional<AccountExport>> ExportAccount(const std::string& entityId) override;
  StoreResult<bool> DeleteAccount(const std::string& entityId, const std::string& passwordHash) override;
  StoreResult<void> CreateDeviceMark(const std::string& markHash, const std::string& entityId,
                                     std::size_t maxMarks) override;
  StoreResult<std::optional<std::string>> FindDeviceMark(const std::string& markHash) override;
  StoreResult<AttemptVerdict> ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
                                             std::int64_t windowMs) override;
  StoreResult<void> ReleaseAttempt(const std::vector<std::string>& keys, std::int64_t nowMs,
                                   std::int64_t windowMs) override;
  StoreResult<void> ClearFailures(const std::string& key) override;
  StoreResult<StoreObjectsOutcome> StoreObjects(const std::string& entityId, const std::vector<ObjectEntry>& entries,
                                                std::size_t maxObjects, std::int64_t nowMs,
                                                std::int64_t tombstonesSinceMs) override;
  // There is no return value to test: the outcome or the error reaches the caller only through
  // done. The entries come by value, so a caller can move a large batch in instead of copying it.
  void StoreSessionObjects(const SessionCheck& session, const std::string& entityId, std::vector<ObjectEntry> entries,
                           std::size_t maxObjects, std::int64_t tombstonesSinceMs,
                           StoreCompletion<SessionStoreOutcome> done) override;
  StoreResult<void> PurgeTombstones(std::int64_t beforeMs) override;
  StoreResult<std::vector<StoredObject>> ReadObjects(const std::string& entityId) override;
  StoreResult<SessionObjects> ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                                 const std::string& entityId) override;
  StoreResult<SessionChanges> ReadSessionChanges(const std::string& tokenHash, std::int64_t nowMs,
                                                 const std::string& entityId, std::int64_t sinceMark) override;
  StoreResult<std::vector<ObjectVersionInfo>> ReadHistory(const std::string& entityId,
                                                          const std::string& name) override;
  StoreResult<std::optional<std::string>> ReadVersionData(const std::string& entityId, const std::string& name,
                                                          std::int64_t version) override;
  StoreResult<UpdateStatisticsOutcome> UpdateStatistics(const std::string& entityId, const std::string& characterId,
                                                        const StatisticValues& values, std::int64_t nowMs,
                                                        const PerAccountLimits& limits) override;
  // Reports through done, as StoreSessionObjects does. The session, characterId and limits are
  // references, good only while the caller's objects live, so work that goes on after the call
  // needs its own copies.
  void UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId, StatisticValues values,
                               const PerAccountLimits& limits, StoreCompletion<SessionStatisticsOutcome> done) override;
  StoreResult<std::vector<LeaderboardRow>> ReadLeaderboard(const std::string& statistic, int startPosition,
                                                           int maxCount) override;
  StoreResult<void> Ping() override;
  StoreResult<std::string> CheckIntegrity() override;

 private:
  // The return type is taken from the operation, so one template serves StoreResult<void> and
  // StoreResult<bool> alike. The work argument names the histogram, Read or Write. The span of
  // operation() covers only what is finished when it returns, so work that ends in a completion
  // needs its time taken there.
  template <class Operation>
  auto Timed(MetricsRegistry::DatabaseWork work, Operation&& operation) -> decltype(operation());
  // MetricsRegistry has two kinds of database error, Unavailable and OutcomeUnknown, so a Full
  // error has no label of its own in the metrics.
  void CountError(const StoreError& error);
  // Argument and result have the same type, so the returned completion can be passed on in place
  // of the caller's.
  template <class T>
  StoreCompletion<T> Counted(StoreCompletion<T> done);

  std::unique_ptr<Store> inner_;
  // Its counters are atomics, so operations on several threads may count at the same time.
  MetricsRegistry& metrics_;
};

}  // namespace vornik::cloud
