#include "cloud/SqliteStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <variant>

#include "cloud/FailureCounter.h"
#include "cloud/ObjectVersions.h"
#include "cloud/PrivateFiles.h"
#include "cloud/SqliteSchema.h"
#include "cloud/StoreFailure.h"
#include "cloud/Validation.h"

namespace vornik::cloud {

using Value = SqliteConnection::Value;

namespace {

// SQLite makes a new database file with mode 0644 less the umask, and gives its -wal,
// -shm and journal files the mode of the database file. So the file is made here first,
// owner-only, and SQLite takes it up as an empty database. Answers whether it was made.
StoreResult<bool> PrepareDatabaseFile(const std::string& path) {
  auto made = CreatePrivateFileIfMissing(path);
  if (!made) {
    return Unexpected(StoreError{StoreError::Kind::Unavailable, "SQLite: " + made.Error().message});
  }
  return made.Value();
}

// A database file that others can read is the user's choice and stays as it is; it is
// pointed out once, when it reads as a database (a file that is none gets only the
// open's error).
void WarnIfOthersCanRead(const std::string& path, const ServiceLog& log) {
  if (const unsigned mode = ReadableByOthers(path); mode != 0 && log) {
    char octal[16];
    std::snprintf(octal, sizeof octal, "%04o", mode);
    log("warning: the database " + path + " can be read by other users (mode " + octal +
               "); chmod 600 it and its -wal and -shm files to keep the accounts private");
  }
}

// A database of a newer schema is refused before anything is written to it: the writer
// connection would switch its journal mode first, which changes the file. A read-only
// look answers the version, or -1 when the file cannot be read as a database (the
// writer's open then reports why).
int ReadSchemaVersion(const std::string& path) {
  sqlite3* db = nullptr;
  int version = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      version = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return version;
}

StoreResult<void> RefuseNewerSchema(int version) {
  const auto known = static_cast<int>(SqliteMigrations().size());
  if (version > known) {
    return Unexpected(NewerSchema(version, known));
  }
  return {};
}

}  // namespace

// Borrows one idle reader connection for the duration of a read.
class SqliteStore::ReaderLease {
 public:
  explicit ReaderLease(SqliteStore& store) : store_(store) {
    std::unique_lock lock(store_.readersMutex_);
    store_.readerFree_.wait(lock, [this] { return !store_.idleReaders_.empty(); });
    connection_ = std::move(store_.idleReaders_.back());
    store_.idleReaders_.pop_back();
  }
  ~ReaderLease() {
    {
      std::lock_guard lock(store_.readersMutex_);
      store_.idleReaders_.push_back(std::move(connection_));
    }
    store_.readerFree_.notify_one();
  }
  ReaderLease(const ReaderLease&) = delete;
  ReaderLease& operator=(const ReaderLease&) = delete;
  SqliteConnection& Connection() { return *connection_; }

 private:
  SqliteStore& store_;
  std::unique_ptr<SqliteConnection> connection_;
};

SqliteStore::SqliteStore(SqliteStoreOptions options) : options_(std::move(options)) {}

StoreResult<std::unique_ptr<SqliteStore>> SqliteStore::Open(SqliteStoreOptions options) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(std::move(options)));
  TRY(store->Start());
  return store;
}

StoreResult<void> SqliteStore::Start() {
  const bool made = TRY(PrepareDatabaseFile(options_.path));
  const int version = ReadSchemaVersion(options_.path);
  TRY(RefuseNewerSchema(version));
  if (!made && version >= 0) WarnIfOthersCanRead(options_.path, options_.log);
  TRY(CatchStoreFailure([this] {
    writer_ = std::make_unique<SqliteConnection>(options_.path, options_.busyTimeoutMs);
    if (options_.maxPages > 0) {
      // Only the writer grows the file; PRAGMA takes no bound parameters, the number is ours.
      writer_->ExecuteScript("PRAGMA max_page_count = " + std::to_string(options_.maxPages));
    }
  }));
  TRY(Migrate());
  return CatchStoreFailure([this] {
    const std::size_t readers = std::max<std::size_t>(1, options_.readers);
    for (std::size_t i = 0; i < readers; ++i) {
      idleReaders_.push_back(std::make_unique<SqliteConnection>(options_.path, options_.busyTimeoutMs));
    }
  });
}

SqliteStore::~SqliteStore() = default;

int SqliteStore::SchemaVersion() { return static_cast<int>(SqliteMigrations().size()); }

namespace {

// What a thread waiting for its write sleeps on: a flag under a mutex. A waiter sleeps in
// the kernel at once; std::binary_semaphore would first spin with sched_yield, and with
// dozens of store threads waiting on one commit those yields cost more CPU than the
// writes themselves.
class Wake {
 public:
  void Release() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    cv_.notify_one();
  }
  void Acquire() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return set_; });
    set_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

constexpr std::size_t kMaxBatch = 64;

// It belongs to the thread, not to the job, so that the thread that wakes it never
// touches memory of a job that has already returned.
Wake& ThreadWake() {
  static thread_local Wake wake;
  return wake;
}

}  // namespace

struct SqliteStore::WriteJob {
  const std::function<bool(SqliteConnection&)>* run = nullptr;
  std::exception_ptr failure;
  bool done = false;  // set before `wake` is released: the job ran, or it leads the next batch
  Wake* wake = nullptr;
};

void SqliteStore::RunBatch(std::vector<WriteJob*>& batch) {
  SqliteConnection& db = *writer_;
  try {
    db.Begin(true);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      WriteJob& job = *batch[i];
      db.Execute("SAVEPOINT write_job");
      try {
        if ((*job.run)(db)) {
          db.Execute("RELEASE write_job");
        } else {
          db.Execute("ROLLBACK TO write_job");
          db.Execute("RELEASE write_job");
        }
      } catch (...) {
        job.failure = std::current_exception();
        if (!db.InTransaction()) {
          // SQLite dropped the whole transaction (disk full, I/O error): the writes before
          // this one are gone as well.
          throw;
        }
        db.Execute("ROLLBACK TO write_job");
        db.Execute("RELEASE write_job");
      }
    }
    db.Commit();
  } catch (...) {
    db.Rollback();
    const auto failure = std::current_exception();
    for (WriteJob* job : batch) {
      job->failure = failure;
    }
  }
}

StoreResult<void> SqliteStore::RunWrite(const std::function<bool(SqliteConnection&)>& run) {
  WriteJob job;
  job.run = &run;
  job.wake = &ThreadWake();
  bool lead = false;
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(&job);
    // The writer is free only while nobody waits: a leader hands it on to the first
    // waiting job when its batch is done.
    lead = !writerBusy_;
    writerBusy_ = true;
  }
  if (!lead) {
    job.wake->Acquire();
    lead = !job.done;  // woken to lead the next batch, its own job first in it
  }
  if (lead) {
    LeadBatch();
  }
  if (job.failure) {
    return CatchStoreFailure([&job] { std::rethrow_exception(job.failure); });
  }
  return {};
}

// Runs the jobs at the front of the queue (the leader's own first) as one batch, then
// hands the writer to the first job that came meanwhile and wakes the batch's jobs one
// by one, each on its own thread's wake, so that no wake-up is spent on a thread
// whose job is still waiting.
void SqliteStore::LeadBatch() {
  std::vector<WriteJob*> batch;
  {
    std::lock_guard lock(queueMutex_);
    const std::size_t count = std::min(queue_.size(), kMaxBatch);
    batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
  }
  RunBatch(batch);
  WriteJob* next = nullptr;
  {
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) {
      writerBusy_ = false;
    } else {
      next = queue_.front();
    }
  }
  if (next != nullptr) {
    next->wake->Release();  // next->done stays false: it leads
  }
  // The leader's own job is batch[0]; it is not waiting.
  batch.front()->done = true;
  for (std::size_t i = 1; i < batch.size(); ++i) {
    Wake* wake = batch[i]->wake;
    batch[i]->done = true;  // the job may return as soon as it is woken: not touched after
    wake->Release();
  }
}

template <class Work>
auto SqliteStore::Write(Work&& work) -> WorkResult<Work> {
  std::optional<decltype(work(*writer_))> result;
  TRY(RunWrite([&](SqliteConnection& db) {
    result.emplace(work(db));
    return true;
  }));
  return std::move(*result);
}

template <class Work>
auto SqliteStore::WriteOrAbort(Work&& work) -> WorkResult<Work> {
  decltype(work(*writer_)) result;
  TRY(RunWrite([&](SqliteConnection& db) {
    result = work(db);
    return result.has_value();
  }));
  return result;
}

template <class Work>
auto SqliteStore::Read(Work&& work) -> WorkResult<Work> {
  return CatchStoreFailure([&] {
    ReaderLease lease(*this);
    return work(lease.Connection());
  });
}

StoreResult<void> SqliteStore::Migrate() {
  // Answers the version found; one newer than this program knows is left as it is.
  const int found = TRY(Write([](SqliteConnection& db) {
    const auto rows = db.Query("PRAGMA user_version");
    const int current = rows.empty() ? 0 : static_cast<int>(AsInt(rows.front(), 0));
    const auto& migrations = SqliteMigrations();
    // A file that is up to date is not written: setting the version it already has would
    // still commit a page, and every start of the app would wait for its sync.
    if (current >= static_cast<int>(migrations.size())) return current;
    for (std::size_t k = static_cast<std::size_t>(current); k < migrations.size(); ++k) {
      db.ExecuteScript(migrations[k]);
    }
    // PRAGMA takes no bound parameters; the version is this program's own constant.
    db.ExecuteScript("PRAGMA user_version = " + std::to_string(migrations.size()));
    return current;
  }));
  return RefuseNewerSchema(found);
}

StoreResult<CreateAccountOutcome> SqliteStore::CreateAccount(const NewAccount& account) {
  return Write([&](SqliteConnection& db) {
    bool duplicate = false;
    db.Query(
        "INSERT INTO accounts (entity_id, entity_type, email, password_hash, created_at_ms) VALUES (?, ?, ?, ?, ?)",
        {account.entityId, account.entityType, account.normalisedEmail, account.passwordHash,
         Value(account.createdAtMs)},
        &duplicate);
    if (duplicate) {
      return CreateAccountOutcome::Duplicate;
    }
    db.Execute("INSERT INTO characters (character_id, entity_id, folded_id) VALUES (?, ?, ?)",
               {account.entityId, account.entityId, FoldCharacterId(account.entityId)});
    return CreateAccountOutcome::Created;
  });
}

StoreResult<std::optional<AccountRecord>> SqliteStore::FindAccount(const std::string& normalisedEmail) {
  return Read([&](SqliteConnection& db) -> std::optional<AccountRecord> {
    const auto rows =
        db.Query("SELECT entity_id, entity_type, password_hash FROM accounts WHERE email = ?", {normalisedEmail});
    if (rows.empty()) {
      return std::nullopt;
    }
    return AccountRecord{AsText(rows[0], 0), AsText(rows[0], 1), AsText(rows[0], 2)};
  });
}

StoreResult<void> SqliteStore::ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                                   const std::string& newHash) {
  TRY(Write([&](SqliteConnection& db) {
    db.Execute("UPDATE accounts SET password_hash = ? WHERE entity_id = ? AND password_hash = ?",
               {newHash, entityId, oldHash});
    return 0;
  }));
  return {};
}

StoreResult<void> SqliteStore::CreateSession(const std::string& tokenHash, const std::string& entityId,
                                             std::int64_t expiresAtMs, std::size_t maxSessions) {
  TRY(Write([&](SqliteConnection& db) {
    db.Execute("INSERT INTO sessions (token_hash, entity_id, expires_at_ms) VALUES (?, ?, ?)",
               {tokenHash, entityId, Value(expiresAtMs)});
    // The rowid grows with every session made, so the newest ones have the largest.
    db.Execute(
        "DELETE FROM sessions WHERE entity_id = ?1 AND rowid NOT IN "
        "(SELECT rowid FROM sessions WHERE entity_id = ?1 ORDER BY rowid DESC LIMIT ?2)",
        {entityId, Value(static_cast<std::int64_t>(maxSessions))});
    return 0;
  }));
  return {};
}

StoreResult<std::optional<std::string>> SqliteStore::FindSession(const std::string& tokenHash, std::int64_t nowMs) {
  return Read([&](SqliteConnection& db) -> std::optional<std::string> {
    const auto rows =
        db.Query("SELECT entity_id FROM sessions WHERE token_hash = ? AND expires_at_ms > ?", {tokenHash, Value(nowMs)});
    if (rows.empty()) {
      return std::nullopt;
    }
    return AsText(rows[0], 0);
  });
}

StoreResult<void> SqliteStore::DeleteExpiredSessions(std::int64_t nowMs) {
  TRY(Write([&](SqliteConnection& db) {
    db.Execute("DELETE FROM sessions WHERE expires_at_ms <= ?", {Value(nowMs)});
    return 0;
  }));
  return {};
}

StoreResult<void> SqliteStore::CreateDeviceMark(const std::string& markHash, const std::string& entityId,
                                                std::size_t maxMarks) {
  TRY(Write([&](SqliteConnection& db) {
    db.Execute("INSERT OR IGNORE INTO device_marks (mark_hash, entity_id) VALUES (?, ?)", {markHash, entityId});
    db.Execute(
        "DELETE FROM device_marks WHERE entity_id = ?1 AND rowid NOT IN "
        "(SELECT rowid FROM device_marks WHERE entity_id = ?1 ORDER BY rowid DESC LIMIT ?2)",
        {entityId, Value(static_cast<std::int64_t>(maxMarks))});
    return 0;
  }));
  return {};
}

StoreResult<std::optional<std::string>> SqliteStore::FindDeviceMark(const std::string& markHash) {
  return Read([&](SqliteConnection& db) -> std::optional<std::string> {
    const auto rows = db.Query("SELECT entity_id FROM device_marks WHERE mark_hash = ?", {markHash});
    if (rows.empty()) {
      return std::nullopt;
    }
    return AsText(rows[0], 0);
  });
}

namespace {

std::optional<FailureCounter> ReadCounter(SqliteConnection& db, const std::string& key) {
  const auto rows = db.Query("SELECT window_start_ms, count, next_allowed_ms FROM sign_in_failures WHERE key = ?", {key});
  if (rows.empty()) {
    return std::nullopt;
  }
  return FailureCounter{AsInt(rows[0], 0), static_cast<int>(AsInt(rows[0], 1)), AsInt(rows[0], 2)};
}

void WriteCounter(SqliteConnection& db, const std::string& key, const FailureCounter& counter) {
  db.Execute(
      "INSERT INTO sign_in_failures (key, window_start_ms, count, next_allowed_ms) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT (key) DO UPDATE SET window_start_ms = ?2, count = ?3, next_allowed_ms = ?4",
      {key, Value(counter.windowStartMs), Value(static_cast<std::int64_t>(counter.count)), Value(counter.nextAllowedMs)});
}

}  // namespace

StoreResult<AttemptVerdict> SqliteStore::ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
                                                        std::int64_t windowMs) {
  // A write job: the single writer runs it whole, so no other attempt reads the counters
  // between this check and this count.
  return Write([&](SqliteConnection& db) {
    db.Execute("DELETE FROM sign_in_failures WHERE window_start_ms <= ? AND next_allowed_ms <= ?",
               {Value(nowMs - windowMs), Value(nowMs)});
    std::vector<std::optional<FailureCounter>> current;
    for (const auto& limit : limits) {
      current.push_back(ReadCounter(db, limit.key));
    }
    const AttemptVerdict verdict = DecideAttempt(limits, current, nowMs, windowMs);
    if (verdict.granted) {
      for (std::size_t i = 0; i < limits.size(); ++i) {
        WriteCounter(db, limits[i].key, WithFailure(limits[i], current[i], nowMs, windowMs));
      }
    }
    return verdict;
  });
}

StoreResult<void> SqliteStore::ReleaseAttempt(const std::vector<std::string>& keys, std::int64_t nowMs,
                                              std::int64_t windowMs) {
  TRY(Write([&](SqliteConnection& db) {
    for (const auto& key : keys) {
      if (auto counter = ReadCounter(db, key)) {
        WriteCounter(db, key, WithoutFailure(*counter, nowMs, windowMs));
      }
    }
    return 0;
  }));
  return {};
}

StoreResult<void> SqliteStore::ClearFailures(const std::string& key) {
  TRY(Write([&](SqliteConnection& db) {
    db.Execute("DELETE FROM sign_in_failures WHERE key = ?", {key});
    return 0;
  }));
  return {};
}

namespace {

Value BaseOf(const ObjectEntry& entry) { return entry.baseVersion ? Value(*entry.baseVersion) : Value(); }

// The object's state once the entry's first attempt missed; an expired tombstone is
// purged and counts as none.
ObjectState ReadObjectState(SqliteConnection& db, const std::string& entityId, const std::string& name,
                            std::int64_t tombstonesSinceMs) {
  const auto live =
      db.Query("SELECT version, updated_at_ms, data FROM objects WHERE entity_id = ? AND name = ?", {entityId, name});
  if (!live.empty()) {
    return {ObjectState::Kind::Live, AsInt(live[0], 0), AsInt(live[0], 1), AsText(live[0], 2)};
  }
  const auto tomb =
      db.Query("SELECT version, deleted_at_ms FROM tombstones WHERE entity_id = ? AND name = ?", {entityId, name});
  if (tomb.empty()) return {};
  if (AsInt(tomb[0], 1) < tombstonesSinceMs) {
    db.Execute("DELETE FROM tombstones WHERE entity_id = ? AND name = ?", {entityId, name});
    return {};
  }
  return {ObjectState::Kind::Tombstone, AsInt(tomb[0], 0), AsInt(tomb[0], 1), {}};
}

// One entry inside the store's transaction (ApplyEntries runs them all).
AppliedEntry ApplyEntry(SqliteConnection& db, const std::string& entityId,
                                                           const ObjectEntry& entry, std::int64_t nowMs,
                                                           std::int64_t tombstonesSinceMs, bool& created) {
  // The usual case first, one statement: the object is at the base (or no base is named).
  if (entry.deleteFlag) {
    const auto gone = db.Query(
        "DELETE FROM objects WHERE entity_id = ?1 AND name = ?2 AND (?3 IS NULL OR version = ?3) RETURNING version",
        {entityId, entry.name, BaseOf(entry)});
    if (!gone.empty()) {
      const std::int64_t version = AsInt(gone[0], 0) + 1;
      db.Execute(
          "INSERT INTO tombstones (entity_id, name, version, deleted_at_ms) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT (entity_id, name) DO UPDATE SET version = ?3, deleted_at_ms = ?4",
          {entityId, entry.name, Value(version), Value(nowMs)});
      return ObjectEntryResult{entry.name, true, "deleted", version};
    }
  } else {
    const auto replaced = db.Query(
        "UPDATE objects SET data = ?1, updated_at_ms = ?2, version = version + 1 "
        "WHERE entity_id = ?3 AND name = ?4 AND (?5 IS NULL OR version = ?5) RETURNING version",
        {entry.data.value_or(""), Value(nowMs), entityId, entry.name, BaseOf(entry)});
    if (!replaced.empty()) return ObjectEntryResult{entry.name, true, "replaced", AsInt(replaced[0], 0)};
  }
  const EntryDecision decision = DecideMissedEntry(entry, ReadObjectState(db, entityId, entry.name, tombstonesSinceMs));
  switch (decision.action) {
    case EntryDecision::Action::Refuse:
      return decision.conflict;
    case EntryDecision::Action::Create:
      db.Execute("DELETE FROM tombstones WHERE entity_id = ? AND name = ?", {entityId, entry.name});
      db.Execute("INSERT INTO objects (entity_id, name, data, updated_at_ms, version) VALUES (?, ?, ?, ?, ?)",
                 {entityId, entry.name, entry.data.value_or(""), Value(nowMs), Value(decision.version)});
      created = true;
      break;
    case EntryDecision::Action::Keep:
      break;
  }
  return ObjectEntryResult{entry.name, true, decision.message, decision.version};
}

}  // namespace

StoreResult<StoreObjectsOutcome> SqliteStore::StoreObjects(const std::string& entityId,
                                                           const std::vector<ObjectEntry>& entries,
                                                           std::size_t maxObjects, std::int64_t nowMs,
                                                           std::int64_t tombstonesSinceMs) {
  StoreObjectsOutcome refused;
  auto applied = TRY(WriteOrAbort([&](SqliteConnection& db) {
    return ApplyEntries(
        entries, maxObjects,
        [&](const ObjectEntry& entry, bool& created) {
          return ApplyEntry(db, entityId, entry, nowMs, tombstonesSinceMs, created);
        },
        [&] {
          const auto rows = db.Query("SELECT COUNT(*) FROM objects WHERE entity_id = ?", {entityId});
          return static_cast<std::size_t>(AsInt(rows.at(0), 0));
        },
        refused);
  }));
  return applied ? *applied : refused;
}

StoreResult<void> SqliteStore::PurgeTombstones(std::int64_t beforeMs) {
  TRY(Write([&](SqliteConnection& db) {
    db.Execute("DELETE FROM tombstones WHERE deleted_at_ms < ?", {Value(beforeMs)});
    return 0;
  }));
  return {};
}

StoreResult<std::vector<StoredObject>> SqliteStore::ReadObjects(const std::string& entityId) {
  return Read([&](SqliteConnection& db) {
    std::vector<StoredObject> objects;
    for (const auto& row : db.Query(
             "SELECT name, data, version, updated_at_ms FROM objects WHERE entity_id = ? ORDER BY seq", {entityId})) {
      objects.push_back({AsText(row, 0), AsText(row, 1), AsInt(row, 2), AsInt(row, 3)});
    }
    return objects;
  });
}

StoreResult<SessionObjects> SqliteStore::ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                                            const std::string& entityId) {
  // One statement is one read transaction: the session and the objects are of the same
  // snapshot. The session's row comes once with NULL object columns (its entity is
  // another, or holds none) or once per object.
  return Read([&](SqliteConnection& db) {
    SessionObjects read;
    // The texts go straight from SQLite into the answer, copied once.
    db.ForEachRow(
        "SELECT s.entity_id, o.name, o.data, o.version, o.updated_at_ms FROM sessions s "
        "LEFT JOIN objects o ON o.entity_id = s.entity_id AND s.entity_id = ?3 "
        "WHERE s.token_hash = ?1 AND s.expires_at_ms > ?2 ORDER BY o.seq",
        {std::string_view(tokenHash), nowMs, std::string_view(entityId)},
        [&read](const SqliteConnection::RowView& row) {
          if (!read.sessionEntity) {
            read.sessionEntity.emplace(row.Text(0));
          }
          if (!row.IsNull(1)) {
            read.objects.push_back({std::string(row.Text(1)), std::string(row.Text(2)), row.Int(3), row.Int(4)});
          }
        });
    return read;
  });
}

StoreResult<UpdateStatisticsOutcome> SqliteStore::UpdateStatistics(const std::string& entityId,
                                                                   const std::string& characterId,
                                                                   const StatisticValues& values, std::int64_t nowMs,
                                                                   const PerAccountLimits& limits) {
  UpdateStatisticsOutcome outcome = UpdateStatisticsOutcome::Updated;
  TRY(RunWrite([&](SqliteConnection& db) {
    const auto owner = db.Query("SELECT entity_id FROM characters WHERE character_id = ?", {characterId});
    if (owner.empty()) {
      // A look-alike in another letter case holds the folded id: the insert does nothing.
      db.Execute("INSERT INTO characters (character_id, entity_id, folded_id) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                 {characterId, entityId, FoldCharacterId(characterId)});
      if (db.Changes() == 0) {
        outcome = UpdateStatisticsOutcome::NotOwner;
        return false;
      }
      const auto owned = db.Query("SELECT COUNT(*) FROM characters WHERE entity_id = ?", {entityId});
      if (static_cast<std::size_t>(AsInt(owned.at(0), 0)) > limits.characters) {
        outcome = UpdateStatisticsOutcome::CharacterLimit;
        return false;
      }
    } else if (AsText(owner[0], 0) != entityId) {
      outcome = UpdateStatisticsOutcome::NotOwner;
      return false;
    }
    for (const auto& [name, value] : values) {
      // The update sequence moves only when the value changes, so that posting the same
      // value again keeps a character's place among equal values.
      db.Execute(
          "INSERT INTO statistics (character_id, name, value, update_seq, updated_at_ms) "
          "VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX(update_seq), 0) + 1 FROM statistics), ?4) "
          "ON CONFLICT (character_id, name) DO UPDATE SET "
          "update_seq = CASE WHEN value <> excluded.value THEN excluded.update_seq ELSE update_seq END, "
          "value = excluded.value, updated_at_ms = excluded.updated_at_ms",
          {characterId, name, Value(static_cast<std::int64_t>(value)), Value(nowMs)});
    }
    const auto names = db.Query(
        "SELECT COUNT(DISTINCT s.name) FROM statistics s JOIN characters c ON c.character_id = s.character_id "
        "WHERE c.entity_id = ?",
        {entityId});
    if (static_cast<std::size_t>(AsInt(names.at(0), 0)) > limits.statisticNames) {
      outcome = UpdateStatisticsOutcome::StatisticLimit;
      return false;
    }
    return true;
  }));
  return outcome;
}

StoreResult<std::vector<LeaderboardRow>> SqliteStore::ReadLeaderboard(const std::string& statistic, int startPosition,
                                                                      int maxCount) {
  return Read([&](SqliteConnection& db) {
    std::vector<LeaderboardRow> board;
    const auto rows = db.Query(
        "SELECT character_id, value FROM statistics WHERE name = ? ORDER BY value DESC, update_seq ASC "
        "LIMIT ? OFFSET ?",
        {statistic, Value(static_cast<std::int64_t>(maxCount)), Value(static_cast<std::int64_t>(startPosition))});
    int position = startPosition;
    for (const auto& row : rows) {
      board.push_back({position++, AsText(row, 0), static_cast<int>(AsInt(row, 1))});
    }
    return board;
  });
}

StoreResult<void> SqliteStore::Ping() {
  TRY(Read([](SqliteConnection& db) { return db.Query("SELECT 1").size(); }));
  return {};
}

StoreResult<std::string> SqliteStore::CheckIntegrity() {
  return Read([](SqliteConnection& db) {
    std::string problems;
    for (const auto& row : db.Query("PRAGMA integrity_check")) {
      const std::string line = AsText(row, 0);
      if (line != "ok") {
        problems += line + "\n";
      }
    }
    return problems;
  });
}

}  // namespace vornik::cloud
