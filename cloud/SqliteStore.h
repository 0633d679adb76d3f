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

// The store on one SQLite file: WAL journal with synchronous=FULL, one writer connection
// whose every change runs in a BEGIN IMMEDIATE transaction, and a pool of reader
// connections that read committed snapshots beside it.
//
// Group commit: writes that arrive while the writer is busy wait in a queue; when a batch
// is done, the writer is handed to the thread of the oldest waiting write, which runs the
// waiting writes (up to 64) in one transaction, each inside its
// own savepoint (a write that fails or aborts rolls back only itself), and one COMMIT
// (one fsync) makes them durable together. No write returns before that COMMIT; if the
// COMMIT fails, every write of the batch fails.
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
  StoreResult<void> CreateSession(const std::string& tokenHash, const std::string& entityId, std::int64_t expiresAtMs,
                                  std::size_t maxSessions) override;
  StoreResult<std::optional<std::string>> FindSession(const std::string& tokenHash, std::int64_t nowMs) override;
  StoreResult<void> DeleteExpiredSessions(std::int64_t nowMs) override;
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
  StoreResult<UpdateStatisticsOutcome> UpdateStatistics(const std::string& entityId, const std::string& characterId,
                                                        const StatisticValues& values, std::int64_t nowMs,
                                                        const PerAccountLimits& limits) override;
  StoreResult<std::vector<LeaderboardRow>> ReadLeaderboard(const std::string& statistic, int startPosition,
                                                           int maxCount) override;
  StoreResult<void> Ping() override;
  StoreResult<std::string> CheckIntegrity() override;

 private:
  class ReaderLease;
  struct WriteJob;
  explicit SqliteStore(SqliteStoreOptions options);
  StoreResult<void> Start();
  StoreResult<void> Migrate();
  // Runs `job` (false: roll its changes back) in the next committed batch; answers the
  // job's failure or the batch's.
  StoreResult<void> RunWrite(const std::function<bool(SqliteConnection&)>& job);
  void RunBatch(std::vector<WriteJob*>& batch);
  void LeadBatch();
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
  std::mutex queueMutex_;
  std::vector<WriteJob*> queue_;  // waiting for the next batch, oldest first
  bool writerBusy_ = false;       // a batch runs, or its leader is being woken
  std::unique_ptr<SqliteConnection> writer_;  // used only by the thread running a batch
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<SqliteConnection>> idleReaders_;
};

}  // namespace vornik::cloud
