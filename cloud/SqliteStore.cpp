#include "cloud/SqliteStore.h"

#include <sqlite3.h>

#include <cstdio>

#include "cloud/PrivateFiles.h"
#include "cloud/FailureCounter.h"
#include "cloud/SqliteSchema.h"
#include "cloud/Validation.h"

namespace vornik::cloud {

using Value = SqliteConnection::Value;

namespace {

// SQLite makes a new database file with mode 0644 less the umask, and gives its -wal,
// -shm and journal files the mode of the database file. So the file is made here first,
// owner-only, and SQLite takes it up as an empty database. Answers whether it was made.
bool PrepareDatabaseFile(const std::string& path) {
  try {
    return CreatePrivateFileIfMissing(path);
  } catch (const std::exception& failure) {
    throw StoreUnavailable(std::string("SQLite: ") + failure.what());
  }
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

void RefuseNewerSchema(int version) {
  const auto known = static_cast<int>(SqliteMigrations().size());
  if (version > known) {
    throw StoreIncompatible("the database has schema version " + std::to_string(version) +
                            ", newer than this program knows (" + std::to_string(known) + ")");
  }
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

SqliteStore::SqliteStore(SqliteStoreOptions options) : options_(std::move(options)) {
  const bool made = PrepareDatabaseFile(options_.path);
  const int version = ReadSchemaVersion(options_.path);
  RefuseNewerSchema(version);
  if (!made && version >= 0) WarnIfOthersCanRead(options_.path, options_.log);
  auto writer = std::make_unique<SqliteConnection>(options_.path, options_.busyTimeoutMs);
  if (options_.maxPages > 0) {
    // Only the writer grows the file; PRAGMA takes no bound parameters, the number is ours.
    writer->ExecuteScript("PRAGMA max_page_count = " + std::to_string(options_.maxPages));
  }
  writer_ = std::make_unique<SqliteWriter>(std::move(writer));
  Migrate();
  const std::size_t readers = std::max<std::size_t>(1, options_.readers);
  for (std::size_t i = 0; i < readers; ++i) {
    idleReaders_.push_back(std::make_unique<SqliteConnection>(options_.path, options_.busyTimeoutMs));
  }
}

SqliteStore::~SqliteStore() = default;

int SqliteStore::SchemaVersion() { return static_cast<int>(SqliteMigrations().size()); }

template <class Work>
auto SqliteStore::Write(Work&& work) {
  std::optional<decltype(work(std::declval<SqliteConnection&>()))> result;
  writer_->Run([&](SqliteConnection& db) {
    result.emplace(work(db));
    return true;
  });
  return std::move(*result);
}

template <class Work>
auto SqliteStore::WriteOrAbort(Work&& work) {
  decltype(work(std::declval<SqliteConnection&>())) result;
  writer_->Run([&](SqliteConnection& db) {
    result = work(db);
    return result.has_value();
  });
  return result;
}

template <class Work>
auto SqliteStore::Read(Work&& work) {
  ReaderLease lease(*this);
  return work(lease.Connection());
}

void SqliteStore::Migrate() {
  Write([](SqliteConnection& db) {
    const auto rows = db.Query("PRAGMA user_version");
    const int current = rows.empty() ? 0 : static_cast<int>(AsInt(rows.front(), 0));
    const auto& migrations = SqliteMigrations();
    if (current > static_cast<int>(migrations.size())) {
      throw StoreIncompatible("the database has schema version " + std::to_string(current) +
                             ", newer than this program knows (" + std::to_string(migrations.size()) + ")");
    }
    // A file that is up to date is not written: setting the version it already has would
    // still commit a page, and every start of the app would wait for its sync.
    if (current == static_cast<int>(migrations.size())) return 0;
    for (std::size_t k = static_cast<std::size_t>(current); k < migrations.size(); ++k) {
      db.ExecuteScript(migrations[k]);
    }
    // PRAGMA takes no bound parameters; the version is this program's own constant.
    db.ExecuteScript("PRAGMA user_version = " + std::to_string(migrations.size()));
    return 0;
  });
}

CreateAccountOutcome SqliteStore::CreateAccount(const NewAccount& account) {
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

std::optional<AccountRecord> SqliteStore::FindAccount(const std::string& normalisedEmail) {
  return Read([&](SqliteConnection& db) -> std::optional<AccountRecord> {
    const auto rows =
        db.Query("SELECT entity_id, entity_type, password_hash FROM accounts WHERE email = ?", {normalisedEmail});
    if (rows.empty()) {
      return std::nullopt;
    }
    return AccountRecord{AsText(rows[0], 0), AsText(rows[0], 1), AsText(rows[0], 2)};
  });
}

void SqliteStore::ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                      const std::string& newHash) {
  Write([&](SqliteConnection& db) {
    db.Execute("UPDATE accounts SET password_hash = ? WHERE entity_id = ? AND password_hash = ?",
               {newHash, entityId, oldHash});
    return 0;
  });
}

void SqliteStore::CreateSession(const std::string& tokenHash, const std::string& entityId, std::int64_t expiresAtMs,
                                std::size_t maxSessions) {
  Write([&](SqliteConnection& db) {
    db.Execute("INSERT INTO sessions (token_hash, entity_id, expires_at_ms) VALUES (?, ?, ?)",
               {tokenHash, entityId, Value(expiresAtMs)});
    // The rowid grows with every session made, so the newest ones have the largest.
    db.Execute(
        "DELETE FROM sessions WHERE entity_id = ?1 AND rowid NOT IN "
        "(SELECT rowid FROM sessions WHERE entity_id = ?1 ORDER BY rowid DESC LIMIT ?2)",
        {entityId, Value(static_cast<std::int64_t>(maxSessions))});
    return 0;
  });
}

namespace {

std::optional<std::string> FindSessionOn(SqliteConnection& db, const SessionCheck& session) {
  const auto rows = db.Query("SELECT entity_id FROM sessions WHERE token_hash = ? AND expires_at_ms > ?",
                             {session.tokenHash, Value(session.nowMs)});
  if (rows.empty()) {
    return std::nullopt;
  }
  return AsText(rows[0], 0);
}

}  // namespace

std::optional<std::string> SqliteStore::FindSession(const std::string& tokenHash, std::int64_t nowMs) {
  return Read([&](SqliteConnection& db) { return FindSessionOn(db, {tokenHash, nowMs}); });
}

void SqliteStore::DeleteExpiredSessions(std::int64_t nowMs) {
  Write([&](SqliteConnection& db) {
    db.Execute("DELETE FROM sessions WHERE expires_at_ms <= ?", {Value(nowMs)});
    return 0;
  });
}

void SqliteStore::CreateDeviceMark(const std::string& markHash, const std::string& entityId, std::size_t maxMarks) {
  Write([&](SqliteConnection& db) {
    db.Execute("INSERT OR IGNORE INTO device_marks (mark_hash, entity_id) VALUES (?, ?)", {markHash, entityId});
    db.Execute(
        "DELETE FROM device_marks WHERE entity_id = ?1 AND rowid NOT IN "
        "(SELECT rowid FROM device_marks WHERE entity_id = ?1 ORDER BY rowid DESC LIMIT ?2)",
        {entityId, Value(static_cast<std::int64_t>(maxMarks))});
    return 0;
  });
}

std::optional<std::string> SqliteStore::FindDeviceMark(const std::string& markHash) {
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

AttemptVerdict SqliteStore::ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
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

void SqliteStore::ReleaseAttempt(const std::vector<std::string>& keys, std::int64_t nowMs, std::int64_t windowMs) {
  Write([&](SqliteConnection& db) {
    for (const auto& key : keys) {
      if (auto counter = ReadCounter(db, key)) {
        WriteCounter(db, key, WithoutFailure(*counter, nowMs, windowMs));
      }
    }
    return 0;
  });
}

void SqliteStore::ClearFailures(const std::string& key) {
  Write([&](SqliteConnection& db) {
    db.Execute("DELETE FROM sign_in_failures WHERE key = ?", {key});
    return 0;
  });
}

namespace {

// The entries applied in order on the write connection; nothing when the entity would
// hold more than `maxObjects` (the caller rolls the changes back).
std::optional<StoreObjectsOutcome> ApplyObjects(SqliteConnection& db, const std::string& entityId,
                                                const std::vector<ObjectEntry>& entries, std::size_t maxObjects,
                                                std::int64_t nowMs) {
  StoreObjectsOutcome outcome;
  bool created = false;
  for (const auto& entry : entries) {
    if (entry.deleteFlag) {
      db.Execute("DELETE FROM objects WHERE entity_id = ? AND name = ?", {entityId, entry.name});
      const bool deleted = db.Changes() > 0;
      outcome.results.push_back({entry.name, true, deleted ? "deleted" : "not found"});
      continue;
    }
    db.Execute("UPDATE objects SET data = ?, updated_at_ms = ? WHERE entity_id = ? AND name = ?",
               {entry.data.value_or(""), Value(nowMs), entityId, entry.name});
    if (db.Changes() > 0) {
      outcome.results.push_back({entry.name, true, "replaced"});
      continue;
    }
    db.Execute("INSERT INTO objects (entity_id, name, data, updated_at_ms) VALUES (?, ?, ?, ?)",
               {entityId, entry.name, entry.data.value_or(""), Value(nowMs)});
    outcome.results.push_back({entry.name, true, "created"});
    created = true;
  }
  if (created) {
    const auto rows = db.Query("SELECT COUNT(*) FROM objects WHERE entity_id = ?", {entityId});
    if (static_cast<std::size_t>(AsInt(rows.at(0), 0)) > maxObjects) {
      return std::nullopt;
    }
  }
  return outcome;
}

const StoreObjectsOutcome kOverLimit{true, {}};

}  // namespace

StoreObjectsOutcome SqliteStore::StoreObjects(const std::string& entityId, const std::vector<ObjectEntry>& entries,
                                              std::size_t maxObjects, std::int64_t nowMs) {
  auto applied = WriteOrAbort(
      [&](SqliteConnection& db) { return ApplyObjects(db, entityId, entries, maxObjects, nowMs); });
  return applied ? *applied : kOverLimit;
}

void SqliteStore::StoreSessionObjects(const SessionCheck& session, const std::string& entityId,
                                      std::vector<ObjectEntry> entries, std::size_t maxObjects,
                                      StoreCompletion<SessionStoreOutcome> done) {
  // The job and its completion share what the job finds; only the writer's thread
  // touches it, first in the job, then in the completion.
  auto outcome = std::make_shared<SessionStoreOutcome>();
  writer_->Submit(
      [outcome, session, entityId, entries = std::move(entries), maxObjects](SqliteConnection& db) {
        outcome->sessionEntity = FindSessionOn(db, session);
        if (outcome->sessionEntity != entityId) {
          return true;  // nothing written
        }
        auto applied = ApplyObjects(db, entityId, entries, maxObjects, session.nowMs);
        outcome->stored = applied ? std::move(*applied) : kOverLimit;
        return applied.has_value();
      },
      [outcome, done = std::move(done)](std::exception_ptr failure) {
        failure ? done(std::move(failure), {}) : done(nullptr, std::move(*outcome));
      });
}

std::vector<StoredObject> SqliteStore::ReadObjects(const std::string& entityId) {
  return Read([&](SqliteConnection& db) {
    std::vector<StoredObject> objects;
    for (const auto& row : db.Query("SELECT name, data FROM objects WHERE entity_id = ? ORDER BY seq", {entityId})) {
      objects.push_back({AsText(row, 0), AsText(row, 1)});
    }
    return objects;
  });
}

SessionObjects SqliteStore::ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                               const std::string& entityId) {
  // One statement is one read transaction: the session and the objects are of the same
  // snapshot. The session's row comes once with NULL object columns (its entity is
  // another, or holds none) or once per object.
  return Read([&](SqliteConnection& db) {
    SessionObjects read;
    // The texts go straight from SQLite into the answer, copied once.
    db.ForEachRow(
        "SELECT s.entity_id, o.name, o.data FROM sessions s "
        "LEFT JOIN objects o ON o.entity_id = s.entity_id AND s.entity_id = ?3 "
        "WHERE s.token_hash = ?1 AND s.expires_at_ms > ?2 ORDER BY o.seq",
        {std::string_view(tokenHash), nowMs, std::string_view(entityId)},
        [&read](const SqliteConnection::RowView& row) {
          if (!read.sessionEntity) {
            read.sessionEntity.emplace(row.Text(0));
          }
          if (!row.IsNull(1)) {
            read.objects.push_back({std::string(row.Text(1)), std::string(row.Text(2))});
          }
        });
    return read;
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
    if (db.Changes() == 0) {
      return UpdateStatisticsOutcome::NotOwner;
    }
    const auto owned = db.Query("SELECT COUNT(*) FROM characters WHERE entity_id = ?", {entityId});
    if (static_cast<std::size_t>(AsInt(owned.at(0), 0)) > limits.characters) {
      return UpdateStatisticsOutcome::CharacterLimit;
    }
  } else if (AsText(owner[0], 0) != entityId) {
    return UpdateStatisticsOutcome::NotOwner;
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
    return UpdateStatisticsOutcome::StatisticLimit;
  }
  return UpdateStatisticsOutcome::Updated;
}

}  // namespace

UpdateStatisticsOutcome SqliteStore::UpdateStatistics(const std::string& entityId, const std::string& characterId,
                                                      const StatisticValues& values, std::int64_t nowMs,
                                                      const PerAccountLimits& limits) {
  UpdateStatisticsOutcome outcome = UpdateStatisticsOutcome::Updated;
  writer_->Run([&](SqliteConnection& db) {
    outcome = ApplyStatistics(db, entityId, characterId, values, nowMs, limits);
    return outcome == UpdateStatisticsOutcome::Updated;
  });
  return outcome;
}

void SqliteStore::UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId,
                                          StatisticValues values, const PerAccountLimits& limits,
                                          StoreCompletion<SessionStatisticsOutcome> done) {
  auto outcome = std::make_shared<SessionStatisticsOutcome>();  // as in StoreSessionObjects
  writer_->Submit(
      [outcome, session, characterId, values = std::move(values), limits](SqliteConnection& db) {
        outcome->sessionEntity = FindSessionOn(db, session);
        if (!outcome->sessionEntity) {
          return true;  // nothing written
        }
        outcome->updated = ApplyStatistics(db, *outcome->sessionEntity, characterId, values, session.nowMs, limits);
        return outcome->updated == UpdateStatisticsOutcome::Updated;
      },
      [outcome, done = std::move(done)](std::exception_ptr failure) {
        failure ? done(std::move(failure), {}) : done(nullptr, std::move(*outcome));
      });
}

std::vector<LeaderboardRow> SqliteStore::ReadLeaderboard(const std::string& statistic, int startPosition,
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

void SqliteStore::Ping() {
  Read([](SqliteConnection& db) { return db.Query("SELECT 1").size(); });
}

std::string SqliteStore::CheckIntegrity() {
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
