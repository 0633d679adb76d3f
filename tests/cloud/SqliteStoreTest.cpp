#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "cloud/Clock.h"
#include "cloud/CloudService.h"
#include "cloud/SqliteSchema.h"
#include "cloud/SqliteStore.h"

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

  TempDir dir;
  ManualClock clock;
  ServiceSettings settings;
};

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(SqliteStoreTest, FileIsWalWithSchemaVersion) {
  { SqliteStore store({Path(), 1000, 1}); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(QueryText(db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryText(db, "PRAGMA user_version"), std::to_string(SqliteStore::SchemaVersion()));
  // A file from a newer program is refused rather than misread.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_THROW(SqliteStore({Path(), 1000, 1}), StoreIncompatible);
}

// Opening a file of this schema version writes nothing: the write-ahead log stays empty
// (its header is written with the first commit) and the file keeps its bytes.
TEST_F(SqliteStoreTest, AnUpToDateFileIsOpenedWithoutAWrite) {
  { SqliteStore store({Path(), 1000, 1}); }
  const std::string before = ReadAll(Path());
  SqliteStore store({Path(), 1000, 1});
  EXPECT_EQ(std::filesystem::file_size(Path() + "-wal"), 0u);
  EXPECT_EQ(ReadAll(Path()), before);
}

// Every read of an account's objects wants them in the order they were first stored; the
// file has an index that yields them in that order, so no read sorts rows.
TEST_F(SqliteStoreTest, AnAccountsObjectsComeInStoredOrderWithoutASort) {
  { SqliteStore store({Path(), 1000, 1}); }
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
  EXPECT_THROW(SqliteStore({Path(), 1000, 1}), StoreIncompatible);
  EXPECT_EQ(ReadAll(Path()), before);
  EXPECT_FALSE(std::filesystem::exists(Path() + "-wal"));
}

TEST_F(SqliteStoreTest, LockedDatabaseAnswersUnavailableAndRecovers) {
  SqliteStore store({Path(), 100, 1});
  std::vector<std::string> logLines;
  CloudService service(store, clock, settings, [&logLines](std::string_view line) { logLines.emplace_back(line); });
  ASSERT_TRUE(service.Register("lock@example.org", "1234567", false).Ok());
  auto session = service.SignIn("lock@example.org", "1234567", "");
  ASSERT_TRUE(session.Ok());
  ASSERT_TRUE(service.StoreObjects(session.value.sessionToken, session.value.entity, {{"A", "1", false}}).Ok());

  // Another process holds the write lock for longer than the busy timeout.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  logLines.clear();
  auto blocked = service.StoreObjects(session.value.sessionToken, session.value.entity, {{"B", "2", false}});
  ASSERT_FALSE(blocked.Ok());
  EXPECT_EQ(blocked.error->status, 503);
  EXPECT_EQ(blocked.error->code, "unavailable");
  EXPECT_GT(blocked.error->retryAfterSeconds, 0);
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(logLines[0].rfind("store unavailable: ", 0), 0u) << logLines[0];
  // Reads go on beside the writer lock (WAL).
  EXPECT_TRUE(service.ReadObjects(session.value.sessionToken, session.value.entity).Ok());

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  ASSERT_TRUE(service.StoreObjects(session.value.sessionToken, session.value.entity, {{"B", "2", false}}).Ok());
  auto read = service.ReadObjects(session.value.sessionToken, session.value.entity);
  ASSERT_TRUE(read.Ok());
  ASSERT_EQ(read.value.size(), 2u);
  EXPECT_EQ(read.value[0].name, "A");
  EXPECT_EQ(read.value[1].name, "B");
}

TEST_F(SqliteStoreTest, PasswordsAndTokensAreNotStoredInTheClear) {
  SqliteStore store({Path(), 1000, 1});
  CloudService service(store, clock, settings);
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
  EXPECT_NE(tokenHash, session.value.sessionToken);
  sqlite3_close(db);
}

TEST_F(SqliteStoreTest, WritesCommittedTogetherStayIndependent) {
  // Concurrent writes share transactions; one that aborts (over its object limit) must
  // take nobody else's write with it.
  settings.maxObjectsPerEntity = 1;
  SqliteStore store({Path(), 2000, 2});
  CloudService service(store, clock, settings);
  constexpr int accounts = 12;
  std::vector<SignInResult> sessions;
  for (int i = 0; i < accounts; ++i) {
    const std::string email = "batch" + std::to_string(i) + "@example.org";
    ASSERT_TRUE(service.Register(email, "1234567", false).Ok());
    sessions.push_back(service.SignIn(email, "1234567", "").value);
  }
  std::vector<int> outcomes(accounts * 20, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < accounts; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) {
        // Even accounts replace one object; odd ones try to add a second each round.
        const std::string name = (i % 2 == 0) ? "ONLY" : "N" + std::to_string(round);
        auto result = service.StoreObjects(sessions[i].sessionToken, sessions[i].entity,
                                           {{name, std::to_string(round), false}});
        outcomes[i * 20 + round] = result.Ok() ? 1 : result.error->status;
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (int i = 0; i < accounts; ++i) {
    auto read = service.ReadObjects(sessions[i].sessionToken, sessions[i].entity);
    ASSERT_TRUE(read.Ok());
    ASSERT_EQ(read.value.size(), 1u) << i;
    if (i % 2 == 0) {
      EXPECT_EQ(read.value[0].data, "19");
      for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(outcomes[i * 20 + round], 1);
      }
    } else {
      EXPECT_EQ(read.value[0].name, "N0");
      EXPECT_EQ(outcomes[i * 20], 1);
      for (int round = 1; round < 20; ++round) {
        EXPECT_EQ(outcomes[i * 20 + round], 409);
      }
    }
  }
  EXPECT_EQ(store.CheckIntegrity(), "");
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
        "INSERT INTO accounts VALUES ('" + own + "', 'account', 'a@x.org', 'h', 1);"
        "INSERT INTO accounts VALUES ('ffffffffffffffffffffffffffffffff', 'account', 'b@x.org', 'h', 1);"
        "INSERT INTO characters VALUES ('0123456789ABCDEF0123456789ABCDEF', 'ffffffffffffffffffffffffffffffff');"
        "INSERT INTO characters VALUES ('" + own + "', '" + own + "');"
        "INSERT INTO characters VALUES ('Racer', '" + own + "');"
        "INSERT INTO characters VALUES ('RACER', 'ffffffffffffffffffffffffffffffff');";
    ASSERT_EQ(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  SqliteStore store({Path(), 1000, 1});
  const PerAccountLimits limits;
  const auto post = [&](const std::string& entity, const std::string& character) {
    return store.UpdateStatistics(entity, character, {{"Score", 1}}, 1, limits);
  };
  EXPECT_EQ(post(own, own), UpdateStatisticsOutcome::Updated);
  EXPECT_EQ(post(own, "Racer"), UpdateStatisticsOutcome::Updated);
  EXPECT_EQ(post("ffffffffffffffffffffffffffffffff", "RACER"), UpdateStatisticsOutcome::Updated);
  EXPECT_EQ(post("ffffffffffffffffffffffffffffffff", "racer"), UpdateStatisticsOutcome::NotOwner);
  EXPECT_EQ(post(own, "rAcEr"), UpdateStatisticsOutcome::NotOwner);
  EXPECT_EQ(post("ffffffffffffffffffffffffffffffff", "0123456789abcdef0123456789ABCDEF"),
            UpdateStatisticsOutcome::NotOwner);
  EXPECT_EQ(store.CheckIntegrity(), "");
}

}  // namespace
}  // namespace vornik::cloud::testing
