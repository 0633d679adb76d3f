#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cloud/Clock.h"
#include "cloud/CloudService.h"
#include "cloud/SqliteSchema.h"
#include "cloud/SqliteStore.h"
#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

std::string QueryText(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
  std::string text;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  return text;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  SqliteStoreTest() { settings.hashLimits = PasswordHashLimits::Minimum(); }
  std::string Path() const { return dir.File("store.sqlite"); }
  // The store on Path(); nothing (and a failure) when it does not open.
  std::unique_ptr<SqliteStore> Open(int busyTimeoutMs, std::size_t readers) const {
    auto opened = SqliteStore::Open({Path(), busyTimeoutMs, readers});
    EXPECT_TRUE(opened.Ok()) << (opened.Ok() ? "" : opened.Error().message);
    return opened.Ok() ? std::move(opened).Value() : nullptr;
  }
  // Opening Path() fails with a newer schema.
  void ExpectNewerSchemaRefused() const {
    auto refused = SqliteStore::Open({Path(), 1000, 1});
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().kind, StoreError::Kind::Incompatible);
    EXPECT_EQ(refused.Error().message.rfind("the database has schema version 99, newer than this program knows", 0), 0u)
        << refused.Error().message;
  }

  TempDir dir;
  ManualClock clock;
  ServiceSettings settings;
};

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(SqliteStoreTest, FileIsWalWithSchemaVersion) {
  { ASSERT_TRUE(Open(1000, 1)); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(QueryText(db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryText(db, "PRAGMA user_version"), std::to_string(SqliteStore::SchemaVersion()));
  // A file from a newer program is refused rather than misread.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ExpectNewerSchemaRefused();
}

// Opening a file of this schema version writes nothing: the write-ahead log stays empty
// (its header is written with the first commit) and the file keeps its bytes.
TEST_F(SqliteStoreTest, AnUpToDateFileIsOpenedWithoutAWrite) {
  { ASSERT_TRUE(Open(1000, 1)); }
  const std::string before = ReadAll(Path());
  const auto store = Open(1000, 1);
  ASSERT_TRUE(store);
  EXPECT_EQ(std::filesystem::file_size(Path() + "-wal"), 0u);
  EXPECT_EQ(ReadAll(Path()), before);
}

// Every read of an account's objects wants them in the order they were first stored; the
// file has an index that yields them in that order, so no read sorts rows.
TEST_F(SqliteStoreTest, AnAccountsObjectsComeInStoredOrderWithoutASort) {
  { ASSERT_TRUE(Open(1000, 1)); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* plan = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "EXPLAIN QUERY PLAN SELECT s.entity_id, o.name, o.data FROM sessions s "
                               "LEFT JOIN objects o ON o.entity_id = s.entity_id AND s.entity_id = ?3 "
                               "WHERE s.token_hash = ?1 AND s.expires_at_ms > ?2 ORDER BY o.seq",
                               -1, &plan, nullptr),
            SQLITE_OK);
  std::string steps;
  while (sqlite3_step(plan) == SQLITE_ROW) {
    steps += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    steps += '\n';
  }
  sqlite3_finalize(plan);
  sqlite3_close(db);
  EXPECT_NE(steps.find("USING INDEX objects_entity"), std::string::npos) << steps;
  EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
}

TEST_F(SqliteStoreTest, NewerSchemaIsRefusedWithTheFileLeftAsItWas) {
  // A newer program's file in the rollback journal: opening it for writing would turn it
  // into WAL, so the refusal has to come before.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE future (x); INSERT INTO future VALUES (1); PRAGMA user_version = 99",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string before = ReadAll(Path());
  ExpectNewerSchemaRefused();
  EXPECT_EQ(ReadAll(Path()), before);
  EXPECT_FALSE(std::filesystem::exists(Path() + "-wal"));
}

TEST_F(SqliteStoreTest, LockedDatabaseAnswersUnavailableAndRecovers) {
  const auto store = Open(100, 1);
  ASSERT_TRUE(store);
  std::vector<std::string> logLines;
  CloudService service(*store, clock, settings, [&logLines](std::string_view line) { logLines.emplace_back(line); });
  ASSERT_TRUE(service.Register("lock@example.org", "1234567", false).Ok());
  auto session = service.SignIn("lock@example.org", "1234567", "");
  ASSERT_TRUE(session.Ok());
  ASSERT_TRUE(service.StoreObjects(session.Value().sessionToken, session.Value().entity, {{"A", "1", false}}).Ok());

  // Another process holds the write lock for longer than the busy timeout.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  logLines.clear();
  auto blocked = service.StoreObjects(session.Value().sessionToken, session.Value().entity, {{"B", "2", false}});
  ASSERT_FALSE(blocked.Ok());
  EXPECT_EQ(blocked.Error().status, 503);
  EXPECT_EQ(blocked.Error().code, "unavailable");
  EXPECT_GT(blocked.Error().retryAfterSeconds, 0);
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(logLines[0].rfind("store unavailable: ", 0), 0u) << logLines[0];
  // Reads go on beside the writer lock (WAL).
  EXPECT_TRUE(service.ReadObjects(session.Value().sessionToken, session.Value().entity).Ok());

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  ASSERT_TRUE(service.StoreObjects(session.Value().sessionToken, session.Value().entity, {{"B", "2", false}}).Ok());
  auto read = service.ReadObjects(session.Value().sessionToken, session.Value().entity);
  ASSERT_TRUE(read.Ok());
  ASSERT_EQ(read.Value().size(), 2u);
  EXPECT_EQ(read.Value()[0].name, "A");
  EXPECT_EQ(read.Value()[1].name, "B");
}

TEST_F(SqliteStoreTest, PasswordsAndTokensAreNotStoredInTheClear) {
  const auto store = Open(1000, 1);
  ASSERT_TRUE(store);
  CloudService service(*store, clock, settings);
  ASSERT_TRUE(service.Register("clear@example.org", "plain secret", false).Ok());
  auto session = service.SignIn("clear@example.org", "plain secret", "");
  ASSERT_TRUE(session.Ok());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  const std::string hash = QueryText(db, "SELECT password_hash FROM accounts");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("plain secret"), std::string::npos);
  const std::string tokenHash = QueryText(db, "SELECT token_hash FROM sessions");
  EXPECT_EQ(tokenHash.size(), 64u);
  EXPECT_NE(tokenHash, session.Value().sessionToken);
  sqlite3_close(db);
}

TEST_F(SqliteStoreTest, WritesCommittedTogetherStayIndependent) {
  // Concurrent writes share transactions; one that aborts (over its object limit) must
  // take nobody else's write with it.
  settings.maxObjectsPerEntity = 1;
  const auto store = Open(2000, 2);
  ASSERT_TRUE(store);
  CloudService service(*store, clock, settings);
  constexpr int accounts = 12;
  std::vector<SignInResult> sessions;
  for (int i = 0; i < accounts; ++i) {
    const std::string email = "batch" + std::to_string(i) + "@example.org";
    ASSERT_TRUE(service.Register(email, "1234567", false).Ok());
    sessions.push_back(service.SignIn(email, "1234567", "").Value());
  }
  std::vector<int> outcomes(accounts * 20, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < accounts; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) {
        // Even accounts replace one object; odd ones try to add a second each round.
        const std::string name = (i % 2 == 0) ? "ONLY" : "N" + std::to_string(round);
        auto result =
            service.StoreObjects(sessions[i].sessionToken, sessions[i].entity, {{name, std::to_string(round), false}});
        outcomes[i * 20 + round] = result.Ok() ? 1 : result.Error().status;
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (int i = 0; i < accounts; ++i) {
    auto read = service.ReadObjects(sessions[i].sessionToken, sessions[i].entity);
    ASSERT_TRUE(read.Ok());
    ASSERT_EQ(read.Value().size(), 1u) << i;
    if (i % 2 == 0) {
      EXPECT_EQ(read.Value()[0].data, "19");
      for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(outcomes[i * 20 + round], 1);
      }
    } else {
      EXPECT_EQ(read.Value()[0].name, "N0");
      EXPECT_EQ(outcomes[i * 20], 1);
      for (int round = 1; round < 20; ++round) {
        EXPECT_EQ(outcomes[i * 20 + round], 409);
      }
    }
  }
  EXPECT_EQ(store->CheckIntegrity().Value(), "");
}

// A file of the first schema version whose characters include look-alikes (ids that
// differ only in letter case, one of them an account's own id in upper case). After the
// migration every owner keeps what it had, and no new look-alike can be claimed.
TEST_F(SqliteStoreTest, MigrationReservesExistingCharacterIdsByFoldedCase) {
  const std::string own = "0123456789abcdef0123456789abcdef";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, SqliteMigrations().at(0).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string rows =
        "PRAGMA user_version = 1;"
        "INSERT INTO accounts VALUES ('" +
        own +
        "', 'account', 'a@x.org', 'h', 1);"
        "INSERT INTO accounts VALUES ('ffffffffffffffffffffffffffffffff', 'account', 'b@x.org', 'h', 1);"
        "INSERT INTO characters VALUES ('0123456789ABCDEF0123456789ABCDEF', 'ffffffffffffffffffffffffffffffff');"
        "INSERT INTO characters VALUES ('" +
        own + "', '" + own +
        "');"
        "INSERT INTO characters VALUES ('Racer', '" +
        own +
        "');"
        "INSERT INTO characters VALUES ('RACER', 'ffffffffffffffffffffffffffffffff');";
    ASSERT_EQ(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  const auto store = Open(1000, 1);
  ASSERT_TRUE(store);
  const PerAccountLimits limits;
  const auto post = [&](const std::string& entity, const std::string& character) {
    return store->UpdateStatistics(entity, character, {{"Score", 1}}, 1, limits).Value();
  };
  EXPECT_EQ(post(own, own), UpdateStatisticsOutcome::Updated);
  EXPECT_EQ(post(own, "Racer"), UpdateStatisticsOutcome::Updated);
  EXPECT_EQ(post("ffffffffffffffffffffffffffffffff", "RACER"), UpdateStatisticsOutcome::Updated);
  EXPECT_EQ(post("ffffffffffffffffffffffffffffffff", "racer"), UpdateStatisticsOutcome::NotOwner);
  EXPECT_EQ(post(own, "rAcEr"), UpdateStatisticsOutcome::NotOwner);
  EXPECT_EQ(post("ffffffffffffffffffffffffffffffff", "0123456789abcdef0123456789ABCDEF"),
            UpdateStatisticsOutcome::NotOwner);
  EXPECT_EQ(store->CheckIntegrity().Value(), "");
}

// A file from before object versions: its objects come out at version 1 with the time
// of their last store, kept as the first version of their history, and a store on base
// 1 goes on from there.
TEST_F(SqliteStoreTest, MigrationGivesStoredObjectsTheirFirstVersion) {
  const std::string own = "0123456789abcdef0123456789abcdef";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(sqlite3_exec(db, SqliteMigrations().at(k).c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << k;
    }
    const std::string rows =
        "PRAGMA user_version = 4;"
        "INSERT INTO accounts VALUES ('" +
        own +
        "', 'account', 'a@x.org', 'h', 1);"
        "INSERT INTO objects (entity_id, name, data, updated_at_ms) VALUES ('" +
        own + "', 'OLD1', '[1]', 1234);";
    ASSERT_EQ(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  const auto store = Open(1000, 1);
  ASSERT_TRUE(store);
  const auto objects = store->ReadObjects(own).Value();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].version, 1);
  EXPECT_EQ(objects[0].changedAtMs, 1234);
  const auto stale = store->StoreObjects(own, {{"OLD1", "[2]", false, 2}}, 10, 2000, 0).Value();
  ASSERT_EQ(stale.conflicts.size(), 1u);
  const auto stored = store->StoreObjects(own, {{"OLD1", "[2]", false, 1}}, 10, 2000, 0).Value();
  ASSERT_TRUE(stored.conflicts.empty());
  EXPECT_EQ(stored.results.at(0).version, 2);
  const std::vector<ObjectVersionInfo> history = {{2, 2000, 3, false}, {1, 1234, 3, false}};
  EXPECT_EQ(store->ReadHistory(own, "OLD1").Value(), history);
  EXPECT_EQ(store->ReadVersionData(own, "OLD1", 1).Value(), "[1]");
  EXPECT_EQ(store->CheckIntegrity().Value(), "");
}

}  // namespace
}  // namespace vornik::cloud::testing
