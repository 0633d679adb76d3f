/*
 * Keeps accounts, sessions, objects, attempts and statistics in PostgreSQL behind the Store
 * interface. Outside code gets an instance only from Open, since the constructor is private, and
 * receives either the ready store or an error. Database work is written as a callable that takes a
 * PostgresConnection&, handed to WithConnection or, when its statements must apply together, to
 * Transaction. A PostgresConnection throws StoreFailure while the methods here answer a
 * StoreResult, so a failure has to be turned into an error on the way out.
 */
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "cloud/PostgresConnection.h"
#include "cloud/Store.h"

namespace vornik::cloud {

// PostgresConnection hands its URI to libpq as `dbname` after its own defaults, so a
// connect_timeout written in the URI replaces the default of 5 seconds.
struct PostgresStoreOptions {
  std::string uri;
  // Each open connection occupies a backend on the database server, so servers sharing one
  // database add up: three of them with 8 connections each can take 24 of its max_connections.
  std::size_t connections = 8;
};

// The store on a PostgreSQL database through libpq: the same tables and behaviour as
// the SQLite store, a pool of connections with prepared statements, and schema
// migrations run under an advisory lock so that several servers may start at once.
class PostgresStore final : public Store {
 public:
  // Connects and migrates the schema.
  static StoreResult<std::unique_ptr<PostgresStore>> Open(PostgresStoreOptions options);
  ~PostgresStore() override;

  static int SchemaVersion();

  StoreResult<CreateAccountOutcome> CreateAccount(const NewAccount& account) override;
  StoreResult<std::optional<AccountRecord>> FindAccount(const std::string& normalisedEmail) override;
  StoreResult<void> ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                        const std::string& newHash) override;
  StoreResult<void> CreateSession(const NewSession& session, std::size_t maxSessions) override;
  // Expects the result of HashSessionToken, not the token. Both are 64 lower-case hex digits, so a
  // raw token passed by mistake would compile and look right, yet match no stored session.
  StoreResult<std::optional<SessionRecord>> FindSession(const std::string& tokenHash, std::int64_t nowMs) override;
  // The new end is a point in time, not a duration: with the default remembered lifetime of 30
  // days it is nowMs + 2,592,000,000.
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
  StoreResult<void> PurgeTombstones(std::int64_t beforeMs) override;
  StoreResult<std::vector<StoredObject>> ReadObjects(const std::string& entityId) override;
  StoreResult<SessionObjects> ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                                 const std::string& entityId) override;
  StoreResult<SessionChanges> ReadSessionChanges(const std::string& tokenHash, std::int64_t nowMs,
                                                 const std::string& entityId, std::int64_t sinceMark) override;
  StoreResult<std::vector<ObjectVersionInfo>> ReadHistory(const std::string& entityId,
                                                          const std::string& name) override;
  // An empty optional and an empty string are different answers, so callers must test the optional
  // before the text.
  StoreResult<std::optional<std::string>> ReadVersionData(const std::string& entityId, const std::string& name,
                                                          std::int64_t version) override;
  StoreResult<UpdateStatisticsOutcome> UpdateStatistics(const std::string& entityId, const std::string& characterId,
                                                        const StatisticValues& values, std::int64_t nowMs,
                                                        const PerAccountLimits& limits) override;
  StoreResult<std::vector<LeaderboardRow>> ReadLeaderboard(const std::string& statistic, int startPosition,
                                                           int maxCount) override;
  StoreResult<void> Ping() override;
  StoreResult<std::string> CheckIntegrity() override;

 private:
  // As a nested class it may use the store's private pool members.
  class Lease;
  // A constructor has no return value to carry an error, whereas Open and Migrate answer a
  // StoreResult.
  explicit PostgresStore(PostgresStoreOptions options);
  // An advisory lock belongs to the database session or transaction that took it, so the lock and
  // the migrations it covers must share one connection.
  StoreResult<void> Migrate();
  // Wraps whatever `work` returns: a callable returning long gives StoreResult<long>, one
  // returning an optional gives a StoreResult of that optional.
  template <class Work>
  using WorkResult = StoreResult<std::invoke_result_t<Work&, PostgresConnection&>>;
  // Runs `work` on a pooled connection; outside a transaction (single statements).
  template <class Work>
  auto WithConnection(Work&& work) -> WorkResult<Work>;
  // Runs `work` inside BEGIN ... COMMIT; an empty optional from `work` rolls back.
  template <class Work>
  auto Transaction(Work&& work) -> WorkResult<Work>;

  PostgresStoreOptions options_;
  std::mutex mutex_;
  // A waiter must check the pool again under mutex_ after waking, because wake-ups can be
  // spurious.
  std::condition_variable connectionFree_;
  // Held by pointer because a PostgresConnection can be neither copied nor moved. It has no lock
  // of its own, so two threads must not use one at the same time.
  std::vector<std::unique_ptr<PostgresConnection>> idle_;
};

}  // namespace vornik::cloud
