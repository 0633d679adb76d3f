#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "cloud/ServiceLog.h"
#include "cloud/SqliteConnection.h"
#include "cloud/SqliteWriter.h"
#include "cloud/Store.h"

namespace vornik::cloud {

struct SqliteStoreOptions {
  std::string path;
  int busyTimeoutMs = 5000;
  std::size_t readers = 8;
  // Pages (4 KiB each by default) the database file may grow to; 0 sets no cap. A write that needs
  // more fails like one on a full disk, and deleting data makes room again.
  std::int64_t maxPages = 0;
  // Takes the store's warnings (a database file that others can read).
  ServiceLog log = {};
};

// The store on one SQLite file: WAL journal with synchronous=FULL, one writer (SqliteWriter:
// a thread with the write connection, committing the writes queued meanwhile together,
// each in its own savepoint), and a pool of reader connections that read committed
// snapshots beside it. No write returns, and no completion is called, before the COMMIT
// that makes it durable. The session writes (StoreSessionObjects, UpdateSessionStatistics)
// look the session up on the write connection, in the write's transaction, and complete
// on the writer's thread; the other writes wait for their commit.
class SqliteStore final : public Store {
 public:
  // Opens (making when missing) and migrates the database file, then the readers.
  static StoreResult<std::unique_ptr<SqliteStore>> Open(SqliteStoreOptions options);
  ~SqliteStore() override;

  // The schema version this build writes; older files are migrated when opened.
  static int SchemaVersion();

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
  void UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId, StatisticValues values,
                               const PerAccountLimits& limits, StoreCompletion<SessionStatisticsOutcome> done) override;
  StoreResult<std::vector<LeaderboardRow>> ReadLeaderboard(const std::string& statistic, int startPosition,
                                                           int maxCount) override;
  StoreResult<void> Ping() override;
  StoreResult<std::string> CheckIntegrity() override;

 private:
  class ReaderLease;
  explicit SqliteStore(SqliteStoreOptions options);
  StoreResult<void> Start();
  StoreResult<void> Migrate();
  template <class Work>
  using WorkResult = StoreResult<std::invoke_result_t<Work&, SqliteConnection&>>;
  // Runs `work` on the writer connection inside BEGIN IMMEDIATE ... COMMIT; rolls back
  // when it throws.
  template <class Work>
  auto Write(Work&& work) -> WorkResult<Work>;
  // Like Write, but `work` answers an optional: nothing rolls the transaction back.
  template <class Work>
  auto WriteOrAbort(Work&& work) -> WorkResult<Work>;
  template <class Work>
  auto Read(Work&& work) -> WorkResult<Work>;

  SqliteStoreOptions options_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<SqliteConnection>> idleReaders_;
  // Declared last, so gone first: it finishes the writes still queued while the rest of
  // the store is whole.
  std::unique_ptr<SqliteWriter> writer_;
};

}  // namespace vornik::cloud
