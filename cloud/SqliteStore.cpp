/*
 * Keeps accounts, sessions, versioned objects, statistics and sign-in counters in one SQLite file.
 * Changes run as jobs on a single writer connection, and a job's return value says whether they
 * stay; reads lease a connection from a pool. Start must finish the migration on the writer before
 * it opens the readers. The session writes check the session and do their work in one job, then
 * report through a completion. Free functions that take a connection hold the shared SQL and leave
 * transactions to their callers, which lets the waiting and the session variants use the same
 * code.
 */
#include "cloud/SqliteStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include "cloud/FailureCounter.h"
#include "cloud/Limits.h"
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
  // An empty log is skipped like a mode of 0. The mode prints in the form chmod takes, such as
  // 0644, and the buffer has room for the octal digits of a 32-bit number.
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
  // An empty file, such as the one just made, answers 0, which is not the -1 of an unreadable one.
  // The handle is closed on failure too, since a failed open can leave one behind; finalize and
  // close both accept null.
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

// With seven migrations known, a file at version 8 is refused and one at 7 or lower passes. The -1
// of an unreadable file passes as well, so that the writer's open gives the error.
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
  // Waits without a time limit until a connection is idle. A thread that holds a lease must not
  // ask for a second one: with a pool of one it would wait for itself. The connection returned
  // last is taken first, so its cached statements are used again.
  explicit ReaderLease(SqliteStore& store) : store_(store) {
    std::unique_lock lock(store_.readersMutex_);
    store_.readerFree_.wait(lock, [this] { return !store_.idleReaders_.empty(); });
    connection_ = std::move(store_.idleReaders_.back());
    store_.idleReaders_.pop_back();
  }
  // The connection goes back under the lock, and the wake-up comes after the lock is released, so
  // the woken thread does not at once wait for the mutex. One returned connection can serve one
  // waiter, so one is woken.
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
  // The destructor hands the connection back through this reference, so the store must outlive
  // every lease.
  SqliteStore& store_;
  std::unique_ptr<SqliteConnection> connection_;
};

SqliteStore::SqliteStore(SqliteStoreOptions options) : options_(std::move(options)) {}

StoreResult<std::unique_ptr<SqliteStore>> SqliteStore::Open(SqliteStoreOptions options) {
  // The constructor only stores the options; what can fail is in Start. When Start fails, the
  // half-started store is destroyed here and the caller gets the error alone.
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
    auto writer = std::make_unique<SqliteConnection>(options_.path, options_.busyTimeoutMs);
    // A limit of 0 or less leaves SQLite's own. A write that would pass the limit ends in
    // SQLITE_FULL, which the connection reports as StoreError::Kind::Full.
    if (options_.maxPages > 0) {
      // Only the writer grows the file; PRAGMA takes no bound parameters, the number is ours.
      writer->ExecuteScript("PRAGMA max_page_count = " + std::to_string(options_.maxPages));
    }
    writer_ = std::make_unique<SqliteWriter>(std::move(writer));
  }));
  TRY(Migrate());
  return CatchStoreFailure([this] {
    // At least one reader, even when the options ask for 0: a lease on an empty pool would wait
    // forever.
    const std::size_t readers = std::max<std::size_t>(1, options_.readers);
    for (std::size_t i = 0; i < readers; ++i) {
      idleReaders_.push_back(std::make_unique<SqliteConnection>(options_.path, options_.busyTimeoutMs));
    }
  });
}

SqliteStore::~SqliteStore() = default;

int SqliteStore::SchemaVersion() { return static_cast<int>(SqliteMigrations().size()); }

template <class Work>
auto SqliteStore::Write(Work&& work) -> WorkResult<Work> {
  // The job can only answer a bool, so the work's result leaves through this variable; it is
  // optional so that the result type needs no default constructor. Whatever the work returns, its
  // changes stay: an outcome such as Duplicate is no reason to undo them. Only an exception is.
  // The variable is read after Run has succeeded, so it is filled by then.
  std::optional<std::invoke_result_t<Work&, SqliteConnection&>> result;
  TRY(writer_->Run([&](SqliteConnection& db) {
    result.emplace(work(db));
    return true;
  }));
  return std::move(*result);
}

template <class Work>
auto SqliteStore::WriteOrAbort(Work&& work) -> WorkResult<Work> {
  // Here the work's result decides: one without a value makes the job answer false, and its
  // changes are dropped. The caller still gets a success that holds the empty result, as an abort
  // is no store failure. The result type must offer has_value and a default constructor.
  std::invoke_result_t<Work&, SqliteConnection&> result;
  TRY(writer_->Run([&](SqliteConnection& db) {
    result = work(db);
    return result.has_value();
  }));
  return result;
}

template <class Work>
auto SqliteStore::Read(Work&& work) -> WorkResult<Work> {
  // The lease lives inside the catching function, so a failed read has returned its connection
  // before the failure becomes a result. The work's result must own its data, because another
  // thread may use the connection right after. Without a Begin in the work, each statement sees
  // its own snapshot.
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
    // Entry k leads from version k to k + 1: a file at 5 runs entries 5 and 6 and is then marked
    // 7, while a new file at 0 runs them all. The scripts and the version number belong to one
    // job, so that the number never speaks for scripts that did not stay.
    for (std::size_t k = static_cast<std::size_t>(current); k < migrations.size(); ++k) {
      db.ExecuteScript(migrations[k]);
    }
    // PRAGMA takes no bound parameters; the version is this program's own constant.
    db.ExecuteScript("PRAGMA user_version = " + std::to_string(migrations.size()));
    return current;
  }));
  // Checked again, because another process may have migrated the file between the look in Start
  // and this job.
  return RefuseNewerSchema(found);
}

StoreResult<CreateAccountOutcome> SqliteStore::CreateAccount(const NewAccount& account) {
  return Write([&](SqliteConnection& db) {
    bool duplicate = false;
    // The flag covers both keys, a taken email and a taken entity id. The failed insert has left
    // no row, so the early return below has nothing to undo.
    db.Query(
        "INSERT INTO accounts (entity_id, entity_type, email, password_hash, created_at_ms) VALUES (?, ?, ?, ?, ?)",
        {account.entityId, account.entityType, account.normalisedEmail, account.passwordHash,
         Value(account.createdAtMs)},
        &duplicate);
    if (duplicate) {
      return CreateAccountOutcome::Duplicate;
    }
    // Every account owns a character with its own id from the start, so statistics can be posted
    // for it without a claim. The row refers to the account and therefore comes second.
    db.Execute("INSERT INTO characters (character_id, entity_id, folded_id) VALUES (?, ?, ?)",
               {account.entityId, account.entityId, FoldCharacterId(account.entityId)});
    return CreateAccountOutcome::Created;
  });
}

StoreResult<std::optional<AccountRecord>> SqliteStore::FindAccount(const std::string& normalisedEmail) {
  return Read([&](SqliteConnection& db) -> std::optional<AccountRecord> {
    // The email is compared as it stands, so the caller must pass the same normalised form that
    // CreateAccount was given.
    const auto rows =
        db.Query("SELECT entity_id, entity_type, password_hash FROM accounts WHERE email = ?", {normalisedEmail});
    if (rows.empty()) {
      return std::nullopt;
    }
    return AccountRecord{AsText(rows[0], 0), AsText(rows[0], 1), AsText(rows[0], 2), normalisedEmail};
  });
}

StoreResult<void> SqliteStore::ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                                   const std::string& newHash) {
  TRY(Write([&](SqliteConnection& db) {
    // The old hash in the condition makes this a compare-and-swap: if the password was changed
    // after the caller read the old hash, no row matches and the newer hash stays. Both cases are
    // reported as success.
    db.Execute("UPDATE accounts SET password_hash = ? WHERE entity_id = ? AND password_hash = ?",
               {newHash, entityId, oldHash});
    // Write carries a value out of the job, and an optional cannot hold void, so jobs with nothing
    // to tell return 0.
    return 0;
  }));
  return {};
}

StoreResult<void> SqliteStore::CreateSession(const NewSession& session, std::size_t maxSessions) {
  TRY(Write([&](SqliteConnection& db) {
    // The new session is inserted before the trim and so counts toward the limit. With maxSessions
    // 3 and the rowids 1, 2, 5 and 9, where 9 is the new one, the newest three stay and 1 is
    // deleted.
    db.Execute(
        "INSERT INTO sessions (token_hash, entity_id, expires_at_ms, remembered, created_at_ms, last_used_ms) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {session.tokenHash, session.entityId, Value(session.expiresAtMs), Value(std::int64_t{session.remembered}),
         Value(session.createdAtMs), Value(session.createdAtMs)});
    // The rowid grows with every session made, so the newest ones have the largest.
    db.Execute(
        "DELETE FROM sessions WHERE entity_id = ?1 AND rowid NOT IN "
        "(SELECT rowid FROM sessions WHERE entity_id = ?1 ORDER BY rowid DESC LIMIT ?2)",
        {session.entityId, Value(static_cast<std::int64_t>(maxSessions))});
    return 0;
  }));
  return {};
}

namespace {

// The expiry itself is already too late: a session that expires at 1000 is live at 999 and gone at
// 1000. DeleteExpiredSessions uses the opposite condition, so it never removes a session that this
// still finds. An expired row that is not yet deleted looks the same as an unknown token.
std::optional<SessionRecord> LiveSession(SqliteConnection& db, const std::string& tokenHash, std::int64_t nowMs) {
  const auto rows = db.Query(
      "SELECT entity_id, expires_at_ms, remembered FROM sessions WHERE token_hash = ? AND "
      "expires_at_ms > ?",
      {tokenHash, Value(nowMs)});
  if (rows.empty()) {
    return std::nullopt;
  }
  return SessionRecord{AsText(rows[0], 0), AsInt(rows[0], 1), AsInt(rows[0], 2) != 0};
}

}  // namespace

StoreResult<std::optional<SessionRecord>> SqliteStore::FindSession(const std::string& tokenHash, std::int64_t nowMs) {
  return Read([&](SqliteConnection& db) { return LiveSession(db, tokenHash, nowMs); });
}

namespace {

std::optional<SessionRecord> TouchOn(SqliteConnection& db, const std::string& tokenHash, std::int64_t nowMs,
                                     std::int64_t rememberedExpiresAtMs) {
  // An expired session does not match and cannot be revived by a touch. Only a remembered one gets
  // the new expiry; another records its use and keeps the end it has. The row is then read back,
  // so the caller sees the expiry now in force.
  db.Execute(
      "UPDATE sessions SET last_used_ms = ?2, "
      "expires_at_ms = CASE WHEN remembered <> 0 THEN ?3 ELSE expires_at_ms END "
      "WHERE token_hash = ?1 AND expires_at_ms > ?2",
      {tokenHash, Value(nowMs), Value(rememberedExpiresAtMs)});
  return LiveSession(db, tokenHash, nowMs);
}

// The entity of the session a session write is made for, touched when the check says so,
// on the write connection.
std::optional<std::string> CheckedSessionOn(SqliteConnection& db, const SessionCheck& session) {
  // Looks first and writes only when the check asks for it, so most of the work for a session that
  // needs no touch is one read. The answer is empty for an unknown or expired token.
  auto found = LiveSession(db, session.tokenHash, session.nowMs);
  if (found && session.Touches(*found)) {
    found = TouchOn(db, session.tokenHash, session.nowMs, session.rememberedExpiresAtMs);
  }
  return found ? std::optional(std::move(found->entityId)) : std::nullopt;
}

// Keeps or rolls back what a session write changed after its look-up of the session,
// which stays.
void KeepWrite(SqliteConnection& db, bool keep) {
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE follows in both
  // cases. The savepoint is set after the session was touched, which is why a refused write does
  // not undo the touch.
  if (!keep) {
    db.Execute("ROLLBACK TO session_write");
  }
  db.Execute("RELEASE session_write");
}

}  // namespace

StoreResult<std::optional<SessionRecord>> SqliteStore::TouchSession(const std::string& tokenHash, std::int64_t nowMs,
                                                                    std::int64_t rememberedExpiresAtMs) {
  return Write([&](SqliteConnection& db) { return TouchOn(db, tokenHash, nowMs, rememberedExpiresAtMs); });
}

StoreResult<void> SqliteStore::DeleteSession(const std::string& tokenHash) {
  // An unknown token deletes nothing and is a success, so signing out twice is no error.
  TRY(Write([&](SqliteConnection& db) {
    db.Execute("DELETE FROM sessions WHERE token_hash = ?", {tokenHash});
    return 0;
  }));
  return {};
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
    // A mark that is already stored keeps its row, its owner and its rowid, so storing it again
    // does not make it newer for the trim below. IGNORE does not cover foreign keys: an entity
    // without an account still fails.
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

// No row and a row with a count of 0 are different answers; the decision and the counting take the
// missing counter as an empty optional.
std::optional<FailureCounter> ReadCounter(SqliteConnection& db, const std::string& key) {
  const auto rows =
      db.Query("SELECT window_start_ms, count, next_allowed_ms FROM sign_in_failures WHERE key = ?", {key});
  if (rows.empty()) {
    return std::nullopt;
  }
  return FailureCounter{AsInt(rows[0], 0), static_cast<int>(AsInt(rows[0], 1)), AsInt(rows[0], 2)};
}

// The numbered parameters serve the insert and the update alike, so each value is bound once. An
// existing counter is replaced as a whole; nothing is added to it here.
void WriteCounter(SqliteConnection& db, const std::string& key, const FailureCounter& counter) {
  db.Execute(
      "INSERT INTO sign_in_failures (key, window_start_ms, count, next_allowed_ms) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT (key) DO UPDATE SET window_start_ms = ?2, count = ?3, next_allowed_ms = ?4",
      {key, Value(counter.windowStartMs), Value(static_cast<std::int64_t>(counter.count)),
       Value(counter.nextAllowedMs)});
}

}  // namespace

StoreResult<AttemptVerdict> SqliteStore::ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
                                                        std::int64_t windowMs) {
  // A write job: the single writer runs it whole, so no other attempt reads the counters
  // between this check and this count.
  return Write([&](SqliteConnection& db) {
    // A counter goes only when its window is over and its slow-down has passed. At 100000 with a
    // window of 60000, a counter begun at 40000 goes if its next attempt was allowed at 90000, and
    // stays if that is at 120000.
    db.Execute("DELETE FROM sign_in_failures WHERE window_start_ms <= ? AND next_allowed_ms <= ?",
               {Value(nowMs - windowMs), Value(nowMs)});
    // The entry at i belongs to limits[i], and is empty when no counter is stored. All counters
    // are read before anything is decided, so a refusal by one limit leaves the others uncounted.
    std::vector<std::optional<FailureCounter>> current;
    for (const auto& limit : limits) {
      current.push_back(ReadCounter(db, limit.key));
    }
    const AttemptVerdict verdict = DecideAttempt(limits, current, nowMs, windowMs);
    // A granted attempt is counted as a failure right away, before its result is known, so
    // attempts made at the same time cannot all pass on the same count. ReleaseAttempt takes the
    // count back.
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
      // A counter that was purged or cleared since the attempt was reserved is not made again.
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

// No base becomes NULL, which the statements in ApplyEntry read as "any version".
Value BaseOf(const ObjectEntry& entry) { return entry.baseVersion ? Value(*entry.baseVersion) : Value(); }

// Tombstones (`which`: a condition on tombstones `t`) leave with their kept versions; each
// account remembers the highest change mark among its forgotten ones, so that a device
// asking for changes from before it learns the whole list of objects instead.
void ForgetTombstones(SqliteConnection& db, const std::string& which, const std::vector<Value>& params) {
  // The order of the three statements matters: this one reads the history and the tombstones, the
  // next still needs the tombstones, and they go last. If an account's forgotten mark is 4 and the
  // tombstones leaving have marks 6 and 9, it becomes 9; kept versions of 100, 50 and 0 bytes take
  // 150 off its bytes and 3 off its rows. `which` is pasted in three times, so its parameters must
  // be numbered, and it must be this program's own text with the values in `params`.
  db.Execute(
      "UPDATE accounts SET forgotten_mark = MAX(forgotten_mark, COALESCE((SELECT MAX(t.change_mark) "
      "FROM tombstones t WHERE t.entity_id = accounts.entity_id AND " +
          which +
          "), 0)), "
          "(history_bytes, history_rows) = (SELECT history_bytes - COALESCE(SUM(h.bytes), 0), history_rows - COUNT(*) "
          "FROM object_history h JOIN tombstones t ON t.entity_id = h.entity_id AND t.name = h.name "
          "WHERE h.entity_id = accounts.entity_id AND " +
          which +
          ") "
          "WHERE entity_id IN (SELECT t.entity_id FROM tombstones t WHERE " +
          which + ")",
      params);
  db.Execute(
      "DELETE FROM object_history WHERE EXISTS (SELECT 1 FROM tombstones t WHERE t.entity_id = "
      "object_history.entity_id AND t.name = object_history.name AND " +
          which + ")",
      params);
  db.Execute("DELETE FROM tombstones AS t WHERE " + which, params);
}

// The object's state once the entry's first attempt missed; an expired tombstone is
// purged and counts as none.
ObjectState ReadObjectState(SqliteConnection& db, const std::string& entityId, const std::string& name,
                            std::int64_t tombstonesSinceMs) {
  const auto live =
      db.Query("SELECT version, updated_at_ms, data FROM objects WHERE entity_id = ? AND name = ?", {entityId, name});
  // A name is either live or a tombstone: a deletion moves it to the tombstones, and a creation
  // removes it from there. A live object therefore settles the question.
  if (!live.empty()) {
    return {ObjectState::Kind::Live, AsInt(live[0], 0), AsInt(live[0], 1), AsText(live[0], 2)};
  }
  const auto tomb =
      db.Query("SELECT version, deleted_at_ms FROM tombstones WHERE entity_id = ? AND name = ?", {entityId, name});
  if (tomb.empty()) return {};
  // A tombstone made exactly at the limit still counts. PurgeTombstones draws the line at the same
  // place.
  if (AsInt(tomb[0], 1) < tombstonesSinceMs) {
    ForgetTombstones(db, "t.entity_id = ?1 AND t.name = ?2", {entityId, name});
    return {};
  }
  return {ObjectState::Kind::Tombstone, AsInt(tomb[0], 0), AsInt(tomb[0], 1), {}};
}

void KeepVersion(SqliteConnection& db, const std::string& entityId, const std::string& name, std::int64_t version,
                 std::int64_t nowMs, const std::optional<std::string>& data, StoreChanges& changes) {
  // No data means the version is a deletion: it is stored as NULL with 0 bytes. Otherwise the size
  // is the text's length in bytes, not characters, as in the migration that filled this table.
  // `changes` is told of the version so that TrimHistory knows which names to look at.
  const std::int64_t bytes = data ? static_cast<std::int64_t>(data->size()) : 0;
  db.Execute(
      "INSERT INTO object_history (entity_id, name, version, changed_at_ms, data, bytes) VALUES (?1, ?2, ?3, ?4, ?5, "
      "?6)",
      {entityId, name, Value(version), Value(nowMs), data ? Value(*data) : Value(), Value(bytes)});
  changes.Kept(name, version, bytes);
}

// One entry inside the store's transaction (ApplyEntries runs them all).
AppliedEntry ApplyEntry(SqliteConnection& db, const std::string& entityId, const ObjectEntry& entry, std::int64_t nowMs,
                        std::int64_t tombstonesSinceMs, StoreChanges& changes) {
  const Value mark(changes.mark);
  // The usual case first, one statement: the object is at the base (or no base is named).
  if (entry.deleteFlag) {
    // The version check and the deletion are one statement, and RETURNING tells whether it hit. At
    // most one row comes back, since entity and name are unique together; none means that the
    // object is missing or at another version.
    const auto gone = db.Query(
        "DELETE FROM objects WHERE entity_id = ?1 AND name = ?2 AND (?3 IS NULL OR version = ?3) RETURNING version",
        {entityId, entry.name, BaseOf(entry)});
    if (!gone.empty()) {
      // A deletion counts as a version of its own: an object deleted at version 4 leaves a
      // tombstone at 5, and a row for version 5 in the history.
      const std::int64_t version = AsInt(gone[0], 0) + 1;
      db.Execute(
          "INSERT INTO tombstones (entity_id, name, version, deleted_at_ms, change_mark) VALUES (?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT (entity_id, name) DO UPDATE SET version = ?3, deleted_at_ms = ?4, change_mark = ?5",
          {entityId, entry.name, Value(version), Value(nowMs), mark});
      KeepVersion(db, entityId, entry.name, version, nowMs, std::nullopt, changes);
      return ObjectEntryResult{entry.name, true, "deleted", version};
    }
  } else {
    // RETURNING gives the values after the update: an entry based on version 3 that hits gets 4
    // back, and that is the number kept in the history and reported.
    const auto replaced = db.Query(
        "UPDATE objects SET data = ?1, updated_at_ms = ?2, version = version + 1, change_mark = ?6 "
        "WHERE entity_id = ?3 AND name = ?4 AND (?5 IS NULL OR version = ?5) RETURNING version",
        {entry.data.value_or(""), Value(nowMs), entityId, entry.name, BaseOf(entry), mark});
    if (!replaced.empty()) {
      KeepVersion(db, entityId, entry.name, AsInt(replaced[0], 0), nowMs, entry.data, changes);
      return ObjectEntryResult{entry.name, true, "replaced", AsInt(replaced[0], 0)};
    }
  }
  // Reached only when the statement above changed nothing: there is no live object, or its version
  // is not the entry's base. The extra reads are paid for in this case alone.
  const EntryDecision decision = DecideMissedEntry(entry, ReadObjectState(db, entityId, entry.name, tombstonesSinceMs));
  switch (decision.action) {
    case EntryDecision::Action::Refuse:
      return decision.conflict;
    case EntryDecision::Action::Create:
      // The tombstone is removed first, which keeps the rule that a name is never both live and
      // deleted. The new row gets a new `seq`, so an object that is created again comes last in
      // the list, not at its old place.
      db.Execute("DELETE FROM tombstones WHERE entity_id = ? AND name = ?", {entityId, entry.name});
      db.Execute(
          "INSERT INTO objects (entity_id, name, data, updated_at_ms, version, change_mark) VALUES (?, ?, ?, ?, ?, ?)",
          {entityId, entry.name, entry.data.value_or(""), Value(nowMs), Value(decision.version), mark});
      KeepVersion(db, entityId, entry.name, decision.version, nowMs, entry.data, changes);
      changes.created = true;
      break;
    // Nothing is written and no version is added; the entry still succeeds, with the message and
    // version of the decision.
    case EntryDecision::Action::Keep:
      break;
  }
  return ObjectEntryResult{entry.name, true, decision.message, decision.version};
}

// Each changed object keeps its last HistoryVersionsMax versions, and the account's
// versions together at most HistoryRowsPerAccount and HistoryBytesPerAccount bytes: the
// oldest go first, never a live object's current one.
void TrimHistory(SqliteConnection& db, const std::string& entityId, StoreChanges& changes) {
  const auto versionsKept = static_cast<std::int64_t>(limits::HistoryVersionsMax);
  // Only names changed in this call are looked at, since others cannot have grown. If the limit
  // were 10, an object now at version 12 would lose versions up to 2 and keep 3 to 12. RETURNING
  // gives the size of each dropped row, so that the account's totals can follow.
  for (const auto& [name, version] : changes.newest) {
    for (const auto& row : db.Query("DELETE FROM object_history WHERE entity_id = ? AND name = ? AND version <= ? "
                                    "RETURNING bytes",
                                    {entityId, name, Value(version - versionsKept)})) {
      changes.Dropped(AsInt(row, 0));
    }
  }
  // Works through the account's oldest versions in batches of 32, across all of its objects, until
  // neither limit is passed. When only the bytes are over, the query leaves out versions of 0
  // bytes, as dropping them would gain nothing.
  while (changes.OverBudget()) {
    // A deletion's version holds no bytes: it goes only for the count.
    const auto oldest = db.Query(
        "SELECT h.name, h.version, h.bytes FROM object_history h WHERE h.entity_id = ?1 AND (h.bytes > 0 OR ?2) "
        "AND NOT EXISTS (SELECT 1 FROM objects o WHERE o.entity_id = h.entity_id AND o.name = h.name AND o.version = "
        "h.version) ORDER BY h.changed_at_ms, h.version LIMIT 32",
        {entityId, Value(std::int64_t{changes.RowsOver()})});
    // What is left may not be dropped, such as the current versions of live objects, so the
    // account can stay over its budget. Without this return the loop would not end.
    if (oldest.empty()) return;
    for (const auto& row : oldest) {
      // Asked again for each row, because an earlier drop in the same batch may already have been
      // enough.
      if (!changes.DropHelps(AsInt(row, 2))) continue;
      db.Execute("DELETE FROM object_history WHERE entity_id = ? AND name = ? AND version = ?",
                 {entityId, AsText(row, 0), Value(AsInt(row, 1))});
      changes.Dropped(AsInt(row, 2));
    }
  }
}

}  // namespace

namespace {

// The entries applied in order on the write connection, and whether the changes stay:
// not when an entry conflicts or the entity would hold more than `maxObjects` (the
// caller rolls them back).
struct AppliedObjects {
  StoreObjectsOutcome outcome;
  bool keep = false;
};

AppliedObjects ApplyObjects(SqliteConnection& db, const std::string& entityId, const std::vector<ObjectEntry>& entries,
                            std::size_t maxObjects, std::int64_t nowMs, std::int64_t tombstonesSinceMs) {
  StoreChanges changes;
  const auto account =
      db.Query("SELECT change_mark, history_bytes, history_rows FROM accounts WHERE entity_id = ?", {entityId});
  if (!account.empty()) {
    // All entries of one call share one new mark. If the account is at 41, each object and
    // tombstone changed here gets 42, and a device that asks for changes since 41 finds them all.
    changes.mark = AsInt(account[0], 0) + 1;
    changes.historyBytes = AsInt(account[0], 1);
    changes.historyRows = AsInt(account[0], 2);
  }
  AppliedObjects applied;
  auto outcome = ApplyEntries(
      entries, maxObjects,
      [&](const ObjectEntry& entry, bool& created) {
        AppliedEntry one = ApplyEntry(db, entityId, entry, nowMs, tombstonesSinceMs, changes);
        created = changes.created;
        return one;
      },
      [&] {
        // Counted on the same connection, so the entries applied so far are included even though
        // they are not committed yet.
        const auto rows = db.Query("SELECT COUNT(*) FROM objects WHERE entity_id = ?", {entityId});
        return static_cast<std::size_t>(AsInt(rows.at(0), 0));
      },
      applied.outcome);
  // Without an outcome here, the answer for the caller is the one ApplyEntries put into
  // applied.outcome, and `keep` stays false.
  if (outcome) {
    // A call that added no version leaves the account's mark alone, so a device that asks for
    // changes later still sees the mark it knows and is spared a needless read.
    if (!changes.newest.empty()) {
      TrimHistory(db, entityId, changes);
      db.Execute("UPDATE accounts SET change_mark = ?, history_bytes = ?, history_rows = ? WHERE entity_id = ?",
                 {Value(changes.mark), Value(changes.historyBytes), Value(changes.historyRows), entityId});
    }
    applied.outcome = std::move(*outcome);
    applied.keep = true;
  }
  return applied;
}

// The completion of a session write: the job and it share what the job found, which
// only the writer's thread touches, first in the job, then here.
template <class Outcome>
SqliteWriter::Done Completing(std::shared_ptr<Outcome> outcome, StoreCompletion<Outcome> done) {
  // The outcome becomes the answer only once the commit has succeeded. If that failed, what the
  // job found is dropped and the caller gets the error, since nothing of it was stored. `done` is
  // called once on either path.
  return [outcome = std::move(outcome), done = std::move(done)](StoreResult<void> committed) {
    if (!committed.Ok()) {
      return done(Unexpected(std::move(committed).Error()));
    }
    done(std::move(*outcome));
  };
}

}  // namespace

StoreResult<StoreObjectsOutcome> SqliteStore::StoreObjects(const std::string& entityId,
                                                           const std::vector<ObjectEntry>& entries,
                                                           std::size_t maxObjects, std::int64_t nowMs,
                                                           std::int64_t tombstonesSinceMs) {
  // Declared outside the job so that it survives a rollback: on a conflict nothing is stored, but
  // the caller still learns which entries were refused. Run must therefore have finished the job
  // before this function goes on.
  AppliedObjects applied;
  TRY(writer_->Run([&](SqliteConnection& db) {
    applied = ApplyObjects(db, entityId, entries, maxObjects, nowMs, tombstonesSinceMs);
    return applied.keep;
  }));
  return std::move(applied.outcome);
}

void SqliteStore::StoreSessionObjects(const SessionCheck& session, const std::string& entityId,
                                      std::vector<ObjectEntry> entries, std::size_t maxObjects,
                                      std::int64_t tombstonesSinceMs, StoreCompletion<SessionStoreOutcome> done) {
  auto outcome = std::make_shared<SessionStoreOutcome>();
  // Submit does not wait for the job, so the job owns copies of everything it needs and refers to
  // nothing of the caller's. The outcome is shared with the completion, which reads it after the
  // job.
  writer_->Submit(
      [outcome, session, entityId, entries = std::move(entries), maxObjects, tombstonesSinceMs](SqliteConnection& db) {
        outcome->sessionEntity = CheckedSessionOn(db, session);
        // An empty optional also differs from the id, so this covers a missing or expired session
        // as well as one of another entity. Answering true keeps a touch made by the look-up;
        // `stored` is left as it was, and the caller tells the cases apart by sessionEntity.
        if (outcome->sessionEntity != entityId) {
          return true;  // nothing more written
        }
        // Set after the touch, so that a conflict undoes the changes to the objects and nothing
        // before them.
        db.Execute("SAVEPOINT session_write");
        AppliedObjects applied = ApplyObjects(db, entityId, entries, maxObjects, session.nowMs, tombstonesSinceMs);
        KeepWrite(db, applied.keep);
        outcome->stored = std::move(applied.outcome);
        return true;
      },
      Completing(outcome, std::move(done)));
}

StoreResult<void> SqliteStore::PurgeTombstones(std::int64_t beforeMs) {
  TRY(Write([&](SqliteConnection& db) {
    ForgetTombstones(db, "t.deleted_at_ms < ?1", {Value(beforeMs)});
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
        "SELECT s.entity_id, s.expires_at_ms, s.remembered, o.name, o.data, o.version, o.updated_at_ms "
        "FROM sessions s LEFT JOIN objects o ON o.entity_id = s.entity_id AND s.entity_id = ?3 "
        "WHERE s.token_hash = ?1 AND s.expires_at_ms > ?2 ORDER BY o.seq",
        {std::string_view(tokenHash), nowMs, std::string_view(entityId)},
        [&read](const SqliteConnection::RowView& row) {
          // The session's columns are the same in every row, so the first one fills it. No row at
          // all means there is no live session, and it stays empty.
          if (!read.session) {
            read.session.emplace(SessionRecord{std::string(row.Text(0)), row.Int(1), row.Int(2) != 0});
          }
          // An object's name is never NULL in its table, so NULL here means that the join found no
          // object.
          if (!row.IsNull(3)) {
            read.objects.push_back({std::string(row.Text(3)), std::string(row.Text(4)), row.Int(5), row.Int(6)});
          }
        });
    return read;
  });
}

StoreResult<SessionChanges> SqliteStore::ReadSessionChanges(const std::string& tokenHash, std::int64_t nowMs,
                                                            const std::string& entityId, std::int64_t sinceMark) {
  return Read([&](SqliteConnection& db) {
    SessionChanges read;
    std::optional<std::int64_t> forgotten;
    // The session and the entity's marks in one statement: an unchanged entity costs no more.
    db.ForEachRow(
        "SELECT s.entity_id, s.expires_at_ms, s.remembered, a.change_mark, a.forgotten_mark "
        "FROM sessions s LEFT JOIN accounts a ON a.entity_id = s.entity_id AND s.entity_id = ?3 "
        "WHERE s.token_hash = ?1 AND s.expires_at_ms > ?2",
        {std::string_view(tokenHash), nowMs, std::string_view(entityId)}, [&](const SqliteConnection::RowView& row) {
          // Token and entity id are primary keys, so at most one row comes.
          read.session.emplace(SessionRecord{std::string(row.Text(0)), row.Int(1), row.Int(2) != 0});
          // The mark is NOT NULL in its table, so NULL means that the session belongs to another
          // entity. `forgotten` then stays empty and no object is read below, while the caller
          // still sees whose session it is.
          if (!row.IsNull(3)) {
            read.changes.mark = row.Int(3);
            forgotten = row.Int(4);
          }
        });
    if (!forgotten || (sinceMark > 0 && sinceMark == read.changes.mark)) {
      return read;
    }
    // With the account at mark 20 and a forgotten mark of 8, a device at 8 to 19 gets only what
    // changed since. One at 5 gets the whole list, because a deletion it never heard of can no
    // longer be named. So does one at 25, a mark this account has not reached, and one at 0, which
    // has seen nothing yet.
    read.changes.complete = sinceMark <= 0 || sinceMark < *forgotten || sinceMark > read.changes.mark;
    // For the whole list the bound must lie below every mark: objects stored before marks existed,
    // and not changed since, have mark 0, and "> 0" would leave them out.
    const std::int64_t after = read.changes.complete ? std::numeric_limits<std::int64_t>::min() : sinceMark;
    db.ForEachRow("SELECT name, version FROM objects WHERE entity_id = ? AND change_mark > ? ORDER BY seq",
                  {std::string_view(entityId), after}, [&](const SqliteConnection::RowView& row) {
                    read.changes.changed.push_back({std::string(row.Text(0)), row.Int(1)});
                  });
    db.ForEachRow("SELECT name FROM tombstones WHERE entity_id = ? AND change_mark > ? ORDER BY name",
                  {std::string_view(entityId), after},
                  [&](const SqliteConnection::RowView& row) { read.changes.deleted.emplace_back(row.Text(0)); });
    return read;
  });
}

StoreResult<std::vector<ObjectVersionInfo>> SqliteStore::ReadHistory(const std::string& entityId,
                                                                     const std::string& name) {
  return Read([&](SqliteConnection& db) {
    std::vector<ObjectVersionInfo> versions;
    // Newest first. Whether a version is a deletion is answered by the database, so the texts
    // themselves are not copied for a mere list.
    for (const auto& row : db.Query("SELECT version, changed_at_ms, bytes, data IS NULL FROM object_history "
                                    "WHERE entity_id = ? AND name = ? ORDER BY version DESC",
                                    {entityId, name})) {
      versions.push_back({AsInt(row, 0), AsInt(row, 1), AsInt(row, 2), AsInt(row, 3) != 0});
    }
    return versions;
  });
}

StoreResult<std::optional<std::string>> SqliteStore::ReadVersionData(const std::string& entityId,
                                                                     const std::string& name, std::int64_t version) {
  return Read([&](SqliteConnection& db) -> std::optional<std::string> {
    // The answer is empty both for a version that is not kept and for one that is a deletion. An
    // empty text is a value and is returned as such.
    const auto rows = db.Query(
        "SELECT data FROM object_history WHERE entity_id = ? AND name = ? AND version = ? AND data IS NOT NULL",
        {entityId, name, Value(version)});
    if (rows.empty()) return std::nullopt;
    return AsText(rows[0], 0);
  });
}

namespace {

// Claims the character and sets the values on the write connection; anything but
// Updated means the caller rolls the changes back.
UpdateStatisticsOutcome ApplyStatistics(SqliteConnection& db, const std::string& entityId,
                                        const std::string& characterId, const StatisticValues& values,
                                        std::int64_t nowMs, const PerAccountLimits& limits) {
  const auto owner = db.Query("SELECT entity_id FROM characters WHERE character_id = ?", {characterId});
  if (owner.empty()) {
    // A look-alike in another letter case holds the folded id: the insert does nothing.
    db.Execute("INSERT INTO characters (character_id, entity_id, folded_id) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
               {characterId, entityId, FoldCharacterId(characterId)});
    // Changes speaks of the last statement that changed rows on this connection, so it must be
    // read before any other write.
    if (db.Changes() == 0) {
      return UpdateStatisticsOutcome::NotOwner;
    }
    // Counted after the insert, so the new character is included: with a limit of 3, a fourth
    // claim counts 4 and is refused, and the caller's rollback removes it again.
    const auto owned = db.Query("SELECT COUNT(*) FROM characters WHERE entity_id = ?", {entityId});
    if (static_cast<std::size_t>(AsInt(owned.at(0), 0)) > limits.characters) {
      return UpdateStatisticsOutcome::CharacterLimit;
    }
  } else if (AsText(owner[0], 0) != entityId) {
    return UpdateStatisticsOutcome::NotOwner;
  }
  // A posted value replaces the stored one, be it higher or lower. If the highest sequence in the
  // table is 17, a changed value gets 18 and so stands behind the characters that reached the same
  // value earlier.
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
  // Counted after the values are set, because only then is it known which names were new. A name
  // used by several characters of the entity counts once.
  const auto names = db.Query(
      "SELECT COUNT(DISTINCT s.name) FROM statistics s JOIN characters c ON c.character_id = s.character_id "
      "WHERE c.entity_id = ?",
      {entityId});
  if (static_cast<std::size_t>(AsInt(names.at(0), 0)) > limits.statisticNames) {
    return UpdateStatisticsOutcome::StatisticLimit;
  }
  return UpdateStatisticsOutcome::Updated;
}

}  // namespace

StoreResult<UpdateStatisticsOutcome> SqliteStore::UpdateStatistics(const std::string& entityId,
                                                                   const std::string& characterId,
                                                                   const StatisticValues& values, std::int64_t nowMs,
                                                                   const PerAccountLimits& limits) {
  // Kept outside the job, so that the reason for a refusal reaches the caller although the job's
  // changes are rolled back.
  UpdateStatisticsOutcome outcome = UpdateStatisticsOutcome::Updated;
  TRY(writer_->Run([&](SqliteConnection& db) {
    outcome = ApplyStatistics(db, entityId, characterId, values, nowMs, limits);
    return outcome == UpdateStatisticsOutcome::Updated;
  }));
  return outcome;
}

void SqliteStore::UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId,
                                          StatisticValues values, const PerAccountLimits& limits,
                                          StoreCompletion<SessionStatisticsOutcome> done) {
  auto outcome = std::make_shared<SessionStatisticsOutcome>();
  writer_->Submit(
      [outcome, session, characterId, values = std::move(values), limits](SqliteConnection& db) {
        outcome->sessionEntity = CheckedSessionOn(db, session);
        // The entity comes from the session itself, not from the caller, so there is no id to
        // compare: any live session goes on, and ApplyStatistics then checks that its entity owns
        // the character.
        if (!outcome->sessionEntity) {
          return true;  // nothing written
        }
        db.Execute("SAVEPOINT session_write");
        outcome->updated = ApplyStatistics(db, *outcome->sessionEntity, characterId, values, session.nowMs, limits);
        // Only Updated keeps the changes. A refusal also takes back a character claimed on the
        // way, but not the session's touch. The job answers true in both cases, as the savepoint
        // has already done the undoing.
        KeepWrite(db, outcome->updated == UpdateStatisticsOutcome::Updated);
        return true;
      },
      Completing(outcome, std::move(done)));
}

StoreResult<std::vector<LeaderboardRow>> SqliteStore::ReadLeaderboard(const std::string& statistic, int startPosition,
                                                                      int maxCount) {
  return Read([&](SqliteConnection& db) {
    std::vector<LeaderboardRow> board;
    const auto rows = db.Query(
        "SELECT character_id, value FROM statistics WHERE name = ? ORDER BY value DESC, update_seq ASC "
        "LIMIT ? OFFSET ?",
        {statistic, Value(static_cast<std::int64_t>(maxCount)), Value(static_cast<std::int64_t>(startPosition))});
    // Positions count from 0 and go on from the requested start: a page that starts at 10 is
    // numbered 10, 11, 12. Equal values get different positions, the one reached first being
    // ahead.
    int position = startPosition;
    for (const auto& row : rows) {
      board.push_back({position++, AsText(row, 0), static_cast<int>(AsInt(row, 1))});
    }
    return board;
  });
}

StoreResult<void> SqliteStore::Ping() {
  // Shows that a reader can be leased and answers a statement. It waits like any read when all
  // readers are busy, and does not involve the writer.
  TRY(Read([](SqliteConnection& db) { return db.Query("SELECT 1").size(); }));
  return {};
}

StoreResult<std::string> SqliteStore::CheckIntegrity() {
  return Read([](SqliteConnection& db) {
    std::string problems;
    // A sound database answers with the single row "ok", so an empty result means that no problem
    // was found. Otherwise each finding is a line of its own.
    for (const auto& row : db.Query("PRAGMA integrity_check")) {
      const std::string line = AsText(row, 0);
      if (line != "ok") {
        problems += line + "\n";
      }
    }
    return problems;
  });
}

StoreResult<std::optional<AccountRecord>> SqliteStore::FindAccountOfEntity(const std::string& entityId) {
  return Read([&](SqliteConnection& db) -> std::optional<AccountRecord> {
    const auto rows =
        db.Query("SELECT entity_type, password_hash, email FROM accounts WHERE entity_id = ?", {entityId});
    if (rows.empty()) {
      return std::nullopt;
    }
    return AccountRecord{entityId, AsText(rows[0], 0), AsText(rows[0], 1), AsText(rows[0], 2)};
  });
}

namespace {

// The failure counters of an account (see FailureCounter.h): its address's from everyone
// (?1) and from each client (keys that begin with ?2), and its device marks' (?3 and
// the hash of each mark of the entity ?4). The parameters come from AccountCounterParams.
constexpr const char* AccountCounters =
    "key = ?1 OR substr(key, 1, length(?2)) = ?2 OR key IN (SELECT ?3 || mark_hash FROM device_marks WHERE entity_id = "
    "?4)";

// The order of the values must stay that of ?1 to ?4 in AccountCounters, since they are bound by
// position.
std::vector<Value> CounterValues(const std::string& normalEmail, const std::string& entityId) {
  std::vector<Value> values;
  for (auto& param : AccountCounterParams(normalEmail, entityId)) {
    values.emplace_back(std::move(param));
  }
  return values;
}

// The account must exist, as head.at(0) throws on an empty result. The caller checks this first,
// in the same transaction, so the account cannot vanish between the check and these reads.
AccountExport ReadAccountExport(SqliteConnection& db, const std::string& entityId) {
  AccountExport data;
  const std::vector<Value> entity{entityId};
  const auto head = db.Query("SELECT entity_type, email, created_at_ms FROM accounts WHERE entity_id = ?", entity);
  data.entityId = entityId;
  data.entityType = AsText(head.at(0), 0);
  data.normalisedEmail = AsText(head.at(0), 1);
  data.createdAtMs = AsInt(head.at(0), 2);
  for (const auto& row :
       db.Query("SELECT name, data, version, updated_at_ms FROM objects WHERE entity_id = ? ORDER BY seq", entity)) {
    data.objects.push_back({AsText(row, 0), AsText(row, 1), AsInt(row, 2), AsInt(row, 3)});
  }
  for (const auto& row :
       db.Query("SELECT name, version, deleted_at_ms FROM tombstones WHERE entity_id = ? ORDER BY name", entity)) {
    data.tombstones.push_back({AsText(row, 0), AsInt(row, 1), AsInt(row, 2)});
  }
  // A current version's data is the object's, listed once (under objects).
  for (const auto& row : db.Query("SELECT h.name, h.version, h.changed_at_ms, h.data IS NULL, o.name IS NOT NULL, "
                                  "CASE WHEN o.name IS NULL THEN h.data END FROM object_history h LEFT JOIN objects o "
                                  "ON o.entity_id = h.entity_id AND o.name = h.name AND o.version = h.version "
                                  "WHERE h.entity_id = ? ORDER BY h.name, h.version",
                                  entity)) {
    // The join finds an object only when its version is the same, so a match marks the current
    // version. The data column is then NULL, as it is for a deletion; the two flags tell these
    // apart.
    const bool current = AsInt(row, 4) != 0;
    data.history.push_back(
        {AsText(row, 0), AsInt(row, 1), AsInt(row, 2), AsInt(row, 3) != 0, current,
         std::holds_alternative<std::string>(row[5]) ? std::optional(AsText(row, 5)) : std::nullopt});
  }
  // The comparison is 0 for the character that has the account's own id and 1 for the others, so
  // the account's own comes first and the rest follow by id.
  for (const auto& row : db.Query("SELECT character_id FROM characters WHERE entity_id = ?1 "
                                  "ORDER BY character_id <> ?1, character_id",
                                  entity)) {
    data.characters.push_back(AsText(row, 0));
  }
  for (const auto& row : db.Query("SELECT s.character_id, s.name, s.value, s.updated_at_ms FROM statistics s "
                                  "JOIN characters c ON c.character_id = s.character_id WHERE c.entity_id = ? "
                                  "ORDER BY s.character_id, s.name",
                                  entity)) {
    data.statistics.push_back({AsText(row, 0), AsText(row, 1), static_cast<int>(AsInt(row, 2)), AsInt(row, 3)});
  }
  for (const auto& row : db.Query("SELECT created_at_ms, last_used_ms, expires_at_ms, remembered FROM sessions "
                                  "WHERE entity_id = ? ORDER BY rowid",
                                  entity)) {
    data.sessions.push_back({AsInt(row, 0), AsInt(row, 1), AsInt(row, 2), AsInt(row, 3) != 0});
  }
  data.deviceMarks = static_cast<std::size_t>(
      AsInt(db.Query("SELECT COUNT(*) FROM device_marks WHERE entity_id = ?", entity).at(0), 0));
  // Only the times and counts are exported, not the keys. The email read above is needed to find
  // the counters, because they are stored by key and not by entity.
  for (const auto& row : db.Query(std::string("SELECT window_start_ms, count FROM sign_in_failures WHERE ") +
                                      AccountCounters + " ORDER BY window_start_ms",
                                  CounterValues(data.normalisedEmail, data.entityId))) {
    data.signInFailures.push_back({AsInt(row, 0), static_cast<int>(AsInt(row, 1))});
  }
  return data;
}

}  // namespace

StoreResult<std::optional<AccountExport>> SqliteStore::ExportAccount(const std::string& entityId) {
  return Read([&](SqliteConnection& db) -> std::optional<AccountExport> {
    // One read transaction: every table as of one moment.
    db.Begin(false);
    try {
      std::optional<AccountExport> data;
      if (!db.Query("SELECT 1 FROM accounts WHERE entity_id = ?", {entityId}).empty()) {
        data = ReadAccountExport(db, entityId);
      }
      db.Commit();
      return data;
    } catch (...) {
      // The connection returns to the pool after this, so it must not carry an open transaction:
      // later readers would be held at this old snapshot, and the next export's BEGIN would fail.
      db.Rollback();
      throw;
    }
  });
}

StoreResult<bool> SqliteStore::DeleteAccount(const std::string& entityId, const std::string& passwordHash) {
  auto deleted = TRY(WriteOrAbort([&](SqliteConnection& db) -> std::optional<bool> {
    // The hash is part of the condition, so a password changed after the caller checked it makes
    // the deletion miss. The empty result then aborts the job.
    const auto rows =
        db.Query("SELECT email FROM accounts WHERE entity_id = ? AND password_hash = ?", {entityId, passwordHash});
    if (rows.empty()) {
      return std::nullopt;
    }
    // Comes first because its condition looks up the entity's device marks, which the loop below
    // deletes.
    db.Execute(std::string("DELETE FROM sign_in_failures WHERE ") + AccountCounters,
               CounterValues(AsText(rows[0], 0), entityId));
    // Statistics name only their character, so they must go while the characters still tell whose
    // they are.
    db.Execute("DELETE FROM statistics WHERE character_id IN (SELECT character_id FROM characters WHERE entity_id = ?)",
               {entityId});
    // The accounts row goes last: the other tables refer to it, and with foreign keys on SQLite
    // refuses to delete a row that is still referred to.
    for (const char* table :
         {"characters", "objects", "tombstones", "object_history", "sessions", "device_marks", "accounts"}) {
      // The table names are this function's own constants.
      db.Execute(std::string("DELETE FROM ") + table + " WHERE entity_id = ?", {entityId});
    }
    return true;
  }));
  // Empty means that no account matched the id and hash, and nothing was deleted.
  return deleted.value_or(false);
}

}  // namespace vornik::cloud
