/*
 * Keeps accounts, sessions, objects, statistics and sign-in failures in PostgreSQL through a fixed
 * pool of connections. Store operations borrow a connection through Lease for as long as they run:
 * WithConnection lets each statement commit by itself, while Transaction undoes everything when
 * the work yields an empty optional or throws. The constructor fills the pool and then migrates
 * the schema, so the tables exist before the first operation. The pool in idle_ is guarded by
 * mutex_, but SQL runs outside that lock, so conflicts between concurrent calls, or between
 * servers, are settled by row locks, unique keys and single-statement upserts in the database.
 */
#include "cloud/PostgresStore.h"

namespace vornik::cloud {
namespace {

using Param = PostgresConnection::Param;

// Numbers travel as decimal text, like the other parameters; the server parses them into the type
// of the column.
Param Number(std::int64_t value) { return std::to_string(value); }

// Position in this list is the schema version: entry k takes a database from version k to k + 1.
// Append new scripts at the end; a database past an entry never runs it again, so editing,
// removing or reordering entries would leave existing databases with a different schema.
const std::vector<std::string>& PostgresMigrations() {
  static const std::vector<std::string> migrations = {
      R"sql(
CREATE TABLE accounts (
  entity_id     TEXT PRIMARY KEY,
  entity_type   TEXT NOT NULL,
  email         TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created_at_ms BIGINT NOT NULL
);
CREATE TABLE sessions (
  token_hash    TEXT PRIMARY KEY,
  entity_id     TEXT NOT NULL REFERENCES accounts(entity_id),
  expires_at_ms BIGINT NOT NULL
);
CREATE INDEX sessions_expiry ON sessions(expires_at_ms);
CREATE TABLE objects (
  seq           BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  entity_id     TEXT NOT NULL REFERENCES accounts(entity_id),
  name          TEXT NOT NULL,
  data          TEXT NOT NULL,
  updated_at_ms BIGINT NOT NULL,
  UNIQUE (entity_id, name)
);
CREATE TABLE characters (
  character_id TEXT PRIMARY KEY,
  entity_id    TEXT NOT NULL REFERENCES accounts(entity_id)
);
CREATE SEQUENCE statistic_update_seq;
CREATE TABLE statistics (
  character_id  TEXT NOT NULL REFERENCES characters(character_id),
  name          TEXT NOT NULL,
  value         INTEGER NOT NULL,
  update_seq    BIGINT NOT NULL,
  updated_at_ms BIGINT NOT NULL,
  PRIMARY KEY (character_id, name)
);
CREATE INDEX statistics_board ON statistics(name, value DESC, update_seq);
CREATE TABLE sign_in_failures (
  key             TEXT PRIMARY KEY,
  window_start_ms BIGINT NOT NULL,
  count           INTEGER NOT NULL
);
CREATE INDEX sign_in_failures_window ON sign_in_failures(window_start_ms);
)sql",
  };
  return migrations;
}

// Any fixed number; every vornik-server takes this advisory lock while it migrates.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7266373)";

}  // namespace

// Holds one pooled connection for the lifetime of the object and gives it back even when the work
// throws. Work that runs under a lease must not call another method of the store that takes one:
// with every connection lent out, it would wait for itself.
class PostgresStore::Lease {
 public:
  explicit Lease(PostgresStore& store) : store_(store) {
    std::unique_lock lock(store_.mutex_);
    // The wait releases the mutex while it sleeps. The predicate is checked again after each
    // wake-up, because another thread may have taken the returned connection first.
    store_.connectionFree_.wait(lock, [this] { return !store_.idle_.empty(); });
    connection_ = std::move(store_.idle_.back());
    store_.idle_.pop_back();
  }
  ~Lease() {
    {
      std::lock_guard lock(store_.mutex_);
      store_.idle_.push_back(std::move(connection_));
    }
    // Notified after the mutex is released, so the woken thread can lock it at once. One
    // connection came back, so one waiter is enough.
    store_.connectionFree_.notify_one();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  PostgresConnection& Connection() { return *connection_; }

 private:
  PostgresStore& store_;
  std::unique_ptr<PostgresConnection> connection_;
};

// Leases refer to the store and return their connection to it, so all calls must have ended before
// the store is destroyed.
PostgresStore::PostgresStore(PostgresStoreOptions options) : options_(std::move(options)) {
  // With a configured count of 0 the pool would stay empty and the first Lease, taken by Migrate,
  // would wait forever; hence at least one.
  const std::size_t count = std::max<std::size_t>(1, options_.connections);
  for (std::size_t i = 0; i < count; ++i) {
    idle_.push_back(std::make_unique<PostgresConnection>(options_.uri));
  }
  Migrate();
}

PostgresStore::~PostgresStore() = default;

// The version this program brings a database to, not one read from a database.
int PostgresStore::SchemaVersion() { return static_cast<int>(PostgresMigrations().size()); }

// The deduced return type is known only once the body has been seen, so this template and
// Transaction stand above the methods that call them. The result outlives the lease and must not
// refer to the connection.
template <class Work>
auto PostgresStore::WithConnection(Work&& work) {
  Lease lease(*this);
  return work(lease.Connection());
}

// The work must return something testable as a bool, in practice an optional. What counts is
// whether it holds a value, not the value itself: an optional holding 0 still commits.
template <class Work>
auto PostgresStore::Transaction(Work&& work) {
  Lease lease(*this);
  PostgresConnection& db = lease.Connection();
  db.Simple("BEGIN");
  try {
    auto result = work(db);
    if (result) {
      db.Commit();
    } else {
      db.Rollback();
    }
    return result;
  } catch (...) {
    // Also reached when the commit itself throws. The rollback ends the transaction before the
    // lease hands the connection to the next caller, who would otherwise continue inside it.
    db.Rollback();
    throw;
  }
}

// PostgreSQL rolls back schema changes like any others, so a script that fails halfway leaves the
// database at its former version. For example, an empty database reads as version 0, runs entry 0
// and records 1; at the next start the loop begins at 1 and runs nothing.
void PostgresStore::Migrate() {
  Transaction([](PostgresConnection& db) -> std::optional<int> {
    // Taken before the version is read, so that a second server waits here and then sees the
    // version the first one committed instead of running the same scripts. The lock ends with the
    // transaction.
    db.Run(kMigrationLock);
    db.Simple("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const auto rows = db.Run("SELECT version FROM schema_version").rows;
    const int current = rows.empty() ? 0 : std::stoi(rows[0][0]);
    const auto& migrations = PostgresMigrations();
    // An older program must not work on tables it does not know. The exception rolls back and
    // leaves through the constructor, so no store comes into being.
    if (current > static_cast<int>(migrations.size())) {
      throw StoreIncompatible("the database has schema version " + std::to_string(current) +
                             ", newer than this program knows (" + std::to_string(migrations.size()) + ")");
    }
    for (std::size_t k = static_cast<std::size_t>(current); k < migrations.size(); ++k) {
      db.Simple(migrations[k]);
    }
    // Delete and insert leave exactly one row, which the read of rows[0] above relies on.
    db.Run("DELETE FROM schema_version");
    db.Run("INSERT INTO schema_version (version) VALUES ($1)", {Number(static_cast<std::int64_t>(migrations.size()))});
    // Any value makes the optional non-empty and so commits.
    return 0;
  });
}

// Creates the account together with a first character that carries the account's own id. Both rows
// appear or neither does, and the account goes first because the character refers to it.
CreateAccountOutcome PostgresStore::CreateAccount(const NewAccount& account) {
  auto outcome = Transaction([&](PostgresConnection& db) -> std::optional<CreateAccountOutcome> {
    const auto inserted = db.Run(
        "INSERT INTO accounts (entity_id, entity_type, email, password_hash, created_at_ms) "
        "VALUES ($1, $2, $3, $4, $5)",
        {account.entityId, account.entityType, account.normalisedEmail, account.passwordHash,
         Number(account.createdAtMs)},
        true);
    // A failed statement makes PostgreSQL refuse further ones in the same transaction, so the only
    // way on is the rollback that the empty optional causes. A clash of entity_id ends here just
    // as a clash of email does.
    if (inserted.uniqueViolation) {
      return std::nullopt;
    }
    db.Run("INSERT INTO characters (character_id, entity_id) VALUES ($1, $2)", {account.entityId, account.entityId});
    return CreateAccountOutcome::Created;
  });
  return outcome ? *outcome : CreateAccountOutcome::Duplicate;
}

std::optional<AccountRecord> PostgresStore::FindAccount(const std::string& normalisedEmail) {
  return WithConnection([&](PostgresConnection& db) -> std::optional<AccountRecord> {
    const auto rows =
        db.Run("SELECT entity_id, entity_type, password_hash FROM accounts WHERE email = $1", {normalisedEmail}).rows;
    if (rows.empty()) {
      return std::nullopt;
    }
    return AccountRecord{rows[0][0], rows[0][1], rows[0][2]};
  });
}

// The old hash in the condition makes this a compare-and-swap: if the password was changed since
// the caller read it, no row matches and the newer hash stays. The caller is not told which of the
// two happened.
void PostgresStore::ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                        const std::string& newHash) {
  WithConnection([&](PostgresConnection& db) {
    return db.Run("UPDATE accounts SET password_hash = $1 WHERE entity_id = $2 AND password_hash = $3",
                  {newHash, entityId, oldHash});
  });
}

void PostgresStore::CreateSession(const std::string& tokenHash, const std::string& entityId,
                                  std::int64_t expiresAtMs) {
  WithConnection([&](PostgresConnection& db) {
    return db.Run("INSERT INTO sessions (token_hash, entity_id, expires_at_ms) VALUES ($1, $2, $3)",
                  {tokenHash, entityId, Number(expiresAtMs)});
  });
}

// A session is valid strictly before its expiry: one that expires at 5000 is found at 4999 but not
// at 5000, when DeleteExpiredSessions may remove it. Expired rows that still exist are therefore
// never returned.
std::optional<std::string> PostgresStore::FindSession(const std::string& tokenHash, std::int64_t nowMs) {
  return WithConnection([&](PostgresConnection& db) -> std::optional<std::string> {
    const auto rows =
        db.Run("SELECT entity_id FROM sessions WHERE token_hash = $1 AND expires_at_ms > $2", {tokenHash, Number(nowMs)})
            .rows;
    if (rows.empty()) {
      return std::nullopt;
    }
    return rows[0][0];
  });
}

void PostgresStore::DeleteExpiredSessions(std::int64_t nowMs) {
  WithConnection(
      [&](PostgresConnection& db) { return db.Run("DELETE FROM sessions WHERE expires_at_ms <= $1", {Number(nowMs)}); });
}

// A row whose window has run out counts as 0 even while it is still stored, so the answer does not
// depend on when old rows are removed.
int PostgresStore::CountFailures(const std::string& key, std::int64_t nowMs, std::int64_t windowMs) {
  return WithConnection([&](PostgresConnection& db) {
    const auto rows = db.Run("SELECT count FROM sign_in_failures WHERE key = $1 AND window_start_ms > $2",
                             {key, Number(nowMs - windowMs)})
                          .rows;
    return rows.empty() ? 0 : std::stoi(rows[0][0]);
  });
}

// Records one failure and returns the count in the current window. The window is fixed: it starts
// with its first failure and later ones do not extend it.
int PostgresStore::AddFailure(const std::string& key, std::int64_t nowMs, std::int64_t windowMs) {
  return WithConnection([&](PostgresConnection& db) {
    const Param windowOpen = Number(nowMs - windowMs);
    // Clears the ended windows of other keys, so the table does not keep them. The row of this key
    // is left to the upsert below, which restarts it if needed.
    db.Run("DELETE FROM sign_in_failures WHERE window_start_ms <= $1 AND key <> $2", {windowOpen, key});
    // One statement both reads and raises the count, so simultaneous failures of a key are all
    // counted. With nowMs 1000000 and windowMs 900000 the limit is 100000: a row started at 200000
    // with count 3 becomes 4 and keeps its start, while one started at 50000 becomes count 1 with
    // start 1000000. Both CASE expressions see the row as it was before the update.
    const auto rows = db.Run(
                            "INSERT INTO sign_in_failures AS f (key, window_start_ms, count) VALUES ($1, $2, 1) "
                            "ON CONFLICT (key) DO UPDATE SET "
                            "count = CASE WHEN f.window_start_ms > $3 THEN f.count + 1 ELSE 1 END, "
                            "window_start_ms = CASE WHEN f.window_start_ms > $3 THEN f.window_start_ms ELSE $2 END "
                            "RETURNING count",
                            {key, Number(nowMs), windowOpen})
                          .rows;
    return rows.empty() ? 0 : std::stoi(rows[0][0]);
  });
}

void PostgresStore::ClearFailures(const std::string& key) {
  WithConnection([&](PostgresConnection& db) { return db.Run("DELETE FROM sign_in_failures WHERE key = $1", {key}); });
}

// Applies the entries in order, all or none. A name that occurs twice is handled twice, the second
// time on what the first left behind.
StoreObjectsOutcome PostgresStore::StoreObjects(const std::string& entityId, const std::vector<ObjectEntry>& entries,
                                                std::size_t maxObjects, std::int64_t nowMs) {
  auto applied = Transaction([&](PostgresConnection& db) -> std::optional<StoreObjectsOutcome> {
    // One store request of an entity at a time, so that created/replaced and the object
    // limit are decided on what the entity really holds.
    db.Run("SELECT 1 FROM accounts WHERE entity_id = $1 FOR UPDATE", {entityId});
    StoreObjectsOutcome outcome;
    bool created = false;
    for (const auto& entry : entries) {
      if (entry.deleteFlag) {
        const auto deleted = db.Run("DELETE FROM objects WHERE entity_id = $1 AND name = $2", {entityId, entry.name});
        // Deleting a name that does not exist is a success too; only the text tells the cases
        // apart.
        outcome.results.push_back({entry.name, true, deleted.changed > 0 ? "deleted" : "not found"});
        continue;
      }
      // The update leaves seq alone, so a replaced object keeps its place in ReadObjects. One
      // deleted and created again gets a new seq and moves to the end.
      const auto updated = db.Run("UPDATE objects SET data = $1, updated_at_ms = $2 WHERE entity_id = $3 AND name = $4",
                                  {entry.data.value_or(""), Number(nowMs), entityId, entry.name});
      if (updated.changed > 0) {
        outcome.results.push_back({entry.name, true, "replaced"});
        continue;
      }
      db.Run("INSERT INTO objects (entity_id, name, data, updated_at_ms) VALUES ($1, $2, $3, $4)",
             {entityId, entry.name, entry.data.value_or(""), Number(nowMs)});
      outcome.results.push_back({entry.name, true, "created"});
      created = true;
    }
    // The limit is checked on the final state, so a request may delete one object and create
    // another at exactly maxObjects. Without a creation the count cannot have grown, so an entity
    // already above the limit can still replace and delete. Going over it rolls back the whole
    // request, deletions included.
    if (created) {
      const auto rows = db.Run("SELECT COUNT(*) FROM objects WHERE entity_id = $1", {entityId}).rows;
      if (std::stoull(rows.at(0).at(0)) > maxObjects) {
        return std::nullopt;
      }
    }
    return outcome;
  });
  // The limit is the one case that leaves the optional empty, so this outcome stands for it and
  // carries no results per entry.
  return applied ? *applied : StoreObjectsOutcome{true, {}};
}

std::vector<StoredObject> PostgresStore::ReadObjects(const std::string& entityId) {
  return WithConnection([&](PostgresConnection& db) {
    std::vector<StoredObject> objects;
    for (auto& row : db.Run("SELECT name, data FROM objects WHERE entity_id = $1 ORDER BY seq", {entityId}).rows) {
      objects.push_back({std::move(row[0]), std::move(row[1])});
    }
    return objects;
  });
}

// The first account to name a character id becomes its owner. The insert does nothing when the id
// exists, and the select then shows whose it is, so two accounts claiming a new id at once cannot
// both pass.
UpdateStatisticsOutcome PostgresStore::UpdateStatistics(const std::string& entityId, const std::string& characterId,
                                                        const StatisticValues& values, std::int64_t nowMs) {
  auto outcome = Transaction([&](PostgresConnection& db) -> std::optional<UpdateStatisticsOutcome> {
    db.Run("INSERT INTO characters (character_id, entity_id) VALUES ($1, $2) ON CONFLICT (character_id) DO NOTHING",
           {characterId, entityId});
    const auto owner = db.Run("SELECT entity_id FROM characters WHERE character_id = $1", {characterId}).rows;
    if (owner.empty() || owner[0][0] != entityId) {
      return std::nullopt;
    }
    for (const auto& [name, value] : values) {
      // The update sequence moves only when the value changes (see the SQLite store).
      db.Run(
          "INSERT INTO statistics AS s (character_id, name, value, update_seq, updated_at_ms) "
          "VALUES ($1, $2, $3, nextval('statistic_update_seq'), $4) "
          "ON CONFLICT (character_id, name) DO UPDATE SET "
          "update_seq = CASE WHEN s.value <> excluded.value THEN excluded.update_seq ELSE s.update_seq END, "
          "value = excluded.value, updated_at_ms = excluded.updated_at_ms",
          {characterId, name, Number(value), Number(nowMs)});
    }
    return UpdateStatisticsOutcome::Updated;
  });
  return outcome ? *outcome : UpdateStatisticsOutcome::NotOwner;
}

// Positions count from 0 and equal the offset: a start of 20 with a maxCount of 10 yields
// positions 20 to 29, or fewer near the end. A start beyond the last row gives an empty board.
std::vector<LeaderboardRow> PostgresStore::ReadLeaderboard(const std::string& statistic, int startPosition,
                                                           int maxCount) {
  return WithConnection([&](PostgresConnection& db) {
    std::vector<LeaderboardRow> board;
    const auto rows = db.Run(
                            "SELECT character_id, value FROM statistics WHERE name = $1 "
                            "ORDER BY value DESC, update_seq ASC LIMIT $2 OFFSET $3",
                            {statistic, Number(maxCount), Number(startPosition)})
                          .rows;
    int position = startPosition;
    for (const auto& row : rows) {
      board.push_back({position++, row[0], std::stoi(row[1])});
    }
    return board;
  });
}

void PostgresStore::Ping() {
  WithConnection([](PostgresConnection& db) { return db.Run("SELECT 1"); });
}

std::string PostgresStore::CheckIntegrity() {
  // PostgreSQL guards its own pages; what this store can check is that its tables agree.
  return WithConnection([](PostgresConnection& db) {
    // The left join keeps objects that have no matching account, with a null in the account's
    // column; those are counted. The count arrives as text, hence the comparison with "0".
    const auto rows = db.Run(
                            "SELECT COUNT(*) FROM objects o LEFT JOIN accounts a ON a.entity_id = o.entity_id "
                            "WHERE a.entity_id IS NULL")
                          .rows;
    return rows.at(0).at(0) == "0" ? std::string() : std::string("objects without an account\n");
  });
}

}  // namespace vornik::cloud
