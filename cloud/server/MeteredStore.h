#pragma once

#include <memory>

#include "cloud/Store.h"
#include "cloud/server/MetricsRegistry.h"

namespace vornik::cloud {

// A Store that times every operation of the store it wraps and counts its failures in
// the metrics: reads (finding accounts and sessions, reading objects and leaderboards,
// pings) and writes (everything that changes the database) each in a histogram, and
// StoreUnavailable / StoreOutcomeUnknown as database errors, which it passes on unchanged.
// A session write handed on counts as a write, from the call to its completion.
class MeteredStore : public Store {
 public:
  MeteredStore(std::unique_ptr<Store> inner, MetricsRegistry& metrics);

  CreateAccountOutcome CreateAccount(const NewAccount& account) override;
  std::optional<AccountRecord> FindAccount(const std::string& normalisedEmail) override;
  void ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                           const std::string& newHash) override;
  void CreateSession(const std::string& tokenHash, const std::string& entityId, std::int64_t expiresAtMs,
                     std::size_t maxSessions) override;
  std::optional<std::string> FindSession(const std::string& tokenHash, std::int64_t nowMs) override;
  void DeleteExpiredSessions(std::int64_t nowMs) override;
  void CreateDeviceMark(const std::string& markHash, const std::string& entityId, std::size_t maxMarks) override;
  std::optional<std::string> FindDeviceMark(const std::string& markHash) override;
  AttemptVerdict ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
                                std::int64_t windowMs) override;
  void ReleaseAttempt(const std::vector<std::string>& keys, std::int64_t nowMs, std::int64_t windowMs) override;
  void ClearFailures(const std::string& key) override;
  StoreObjectsOutcome StoreObjects(const std::string& entityId, const std::vector<ObjectEntry>& entries,
                                   std::size_t maxObjects, std::int64_t nowMs) override;
  void StoreSessionObjects(const SessionCheck& session, const std::string& entityId, std::vector<ObjectEntry> entries,
                           std::size_t maxObjects, StoreCompletion<SessionStoreOutcome> done) override;
  std::vector<StoredObject> ReadObjects(const std::string& entityId) override;
  SessionObjects ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                    const std::string& entityId) override;
  UpdateStatisticsOutcome UpdateStatistics(const std::string& entityId, const std::string& characterId,
                                           const StatisticValues& values, std::int64_t nowMs,
                                           const PerAccountLimits& limits) override;
  void UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId, StatisticValues values,
                               const PerAccountLimits& limits, StoreCompletion<SessionStatisticsOutcome> done) override;
  std::vector<LeaderboardRow> ReadLeaderboard(const std::string& statistic, int startPosition,
                                              int maxCount) override;
  void Ping() override;
  std::string CheckIntegrity() override;

 private:
  template <class Operation>
  auto Timed(MetricsRegistry::DatabaseWork work, Operation&& operation) -> decltype(operation());
  template <class T>
  StoreCompletion<T> Counted(StoreCompletion<T> done);

  std::unique_ptr<Store> inner_;
  MetricsRegistry& metrics_;
};

}  // namespace vornik::cloud
