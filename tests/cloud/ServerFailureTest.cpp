// vornik-server when its database fails under it: a SQLite file that is full or
// read-only, a PostgreSQL server that goes down. Each answer is then 503 `unavailable`
// with a JSON body and Retry-After, the process stays up, nothing acknowledged is lost,
// and the server recovers by itself when the database does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <httplib.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <sstream>

#include "PostgresCutProxy.h"
#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

std::vector<std::string> ServerArgs(const std::string& database) {
  return {"--db", database, "--hash-limits", "minimum", "--max-objects-per-entity", "1000"};
}

void ExpectUnavailable(const WireAnswer& answer, const std::string& label) {
  EXPECT_EQ(answer.status, 503) << label << ": " << answer.body.dump();
  ASSERT_TRUE(answer.body.is_object()) << label << ": " << answer.body.dump();
  EXPECT_EQ(answer.body.value("code", ""), "unavailable") << label;
  EXPECT_FALSE(answer.body.value("message", "").empty()) << label;
  EXPECT_FALSE(answer.retryAfter.empty()) << label;
}

WireAnswer Health(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30, 0);
  auto result = client.Get("/v1/health");
  WireAnswer answer;
  if (result) {
    answer.status = result->status;
    answer.body = json::parse(result->body, nullptr, false);
    answer.retryAfter = result->get_header_value("Retry-After");
  }
  return answer;
}

int HealthStatus(int port) { return Health(port).status; }

// The operators read why a request was refused from the server's log: a line that says
// the store failed, what failed and the database's own reason, all on that one line.
void ExpectStoreFailureLogged(const std::string& log, const std::string& reason) {
  std::istringstream lines(log);
  bool named = false;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.empty() || (line.front() != ' ' && line.front() != '\t')) << "a line broken in two: " << line;
    if (line.starts_with("store unavailable: ") && line.find(reason) != std::string::npos) named = true;
  }
  EXPECT_TRUE(named) << "no line \"store unavailable: ...\" names \"" << reason << "\":\n" << log;
}

// While the database is away, health says so and names it.
void ExpectDatabaseMissing(const WireAnswer& health, const std::string& label) {
  ExpectUnavailable(health, label);
  EXPECT_EQ(health.body.value("status", ""), "unavailable") << label << ": " << health.body.dump();
  EXPECT_EQ(health.body.value("missing", json()), json::array({"database"})) << label << ": " << health.body.dump();
}

// One request of the app, with the answer it gets from a healthy server.
struct Call {
  std::string label;
  std::string path;
  json body;
  bool withToken;
  int okStatus;
  bool writes;  // needs to change the database
};

// Every route that touches the database; `tag` keeps names of new things apart.
std::vector<Call> AppCalls(const WireSession& s, const std::string& email, const std::string& tag) {
  return {
      {"read objects", "/v1/objects/read", {{"entity", s.entity}}, true, 200, false},
      {"read leaderboard",
       "/v1/leaderboard/read",
       {{"statistic", "Score"}, {"startPosition", 0}, {"maxCount", 10}},
       true,
       200,
       false},
      {"store object", "/v1/objects/store", StoreOneBody(s.entity, "N" + tag, R"({"tag":")" + tag + "\"}"), true, 200,
       true},
      {"post statistics",
       "/v1/characters/statistics",
       {{"characterId", s.entity["id"]}, {"statistics", {{"Score", tag.size()}}}},
       true,
       200,
       true},
      {"sign in", "/v1/sign-in", {{"email", email}, {"password", "correct horse"}}, false, 200, true},
      {"register",
       "/v1/register",
       {{"email", "new" + tag + "@example.org"}, {"password", "correct horse"}},
       false,
       201,
       true},
  };
}

WireAnswer Send(int port, const Call& call, const WireSession& s) {
  return PostJson(port, call.path, call.body.dump(), call.withToken ? s.token : "");
}

std::map<std::string, std::string> ReadObjects(int port, const WireSession& s) {
  std::map<std::string, std::string> objects;
  auto read = PostJson(port, "/v1/objects/read", json{{"entity", s.entity}}.dump(), s.token);
  EXPECT_EQ(read.status, 200) << read.body.dump();
  for (const auto& object : read.body.value("objects", json::array())) {
    objects[object["name"]] = object["data"];
  }
  return objects;
}

void ExpectIntact(const std::map<std::string, std::string>& acknowledged,
                  const std::map<std::string, std::string>& present, const std::string& when) {
  for (const auto& [name, data] : acknowledged) {
    auto found = present.find(name);
    ASSERT_NE(found, present.end()) << when << ": acknowledged object lost: " << name;
    EXPECT_EQ(found->second, data) << when << ": " << name;
  }
}

std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return answer;
}

// Object data of about `bytes` bytes: a JSON string, as the service stores JSON text.
std::string BulkyData(std::size_t bytes, int seed) {
  return json(std::string(bytes, static_cast<char>('a' + seed % 26))).dump();
}

TEST(ServerFailure, SqliteFullRefusesGrowthWith503ServesReadsAndRecoversWhenSpaceIsFreed) {
  TempDir dir;
  const std::string path = dir.File("full.sqlite");
  auto args = ServerArgs("sqlite:" + path);
  // 112 pages of 4 KiB: the schema, one account and a handful of large objects, each
  // held twice (the object and its kept version).
  args.insert(args.end(), {"--max-db-pages", "112"});
  TestServerProcess server(args, dir.File("log"));
  const auto s = SignUpOnWire(server.Port(), "full@example.org");

  std::map<std::string, std::string> acknowledged;
  WireAnswer refused;
  for (int i = 0; i < 40 && refused.status == 0; ++i) {
    const std::string name = "Big" + std::to_string(i);
    const std::string data = BulkyData(40000, i);
    auto answer = PostJson(server.Port(), "/v1/objects/store", StoreOneBody(s.entity, name, data).dump(), s.token);
    if (answer.status == 200) {
      acknowledged[name] = data;
    } else {
      refused = answer;
    }
  }
  ASSERT_GE(acknowledged.size(), 2u) << "the cap left no room for large objects";
  ExpectUnavailable(refused, "store past the cap");
  ExpectStoreFailureLogged(server.LogOnceItHas("SQLite step failed: database or disk is full"),
                           "SQLite step failed: database or disk is full");
  // It stays full: the same write is refused again, and nothing of it was applied.
  const std::string extra = BulkyData(40000, 99);
  const std::string extraBody = StoreOneBody(s.entity, "Extra", extra).dump();
  ExpectUnavailable(PostJson(server.Port(), "/v1/objects/store", extraBody, s.token), "store while full");
  EXPECT_EQ(HealthStatus(server.Port()), 200);
  auto present = ReadObjects(server.Port(), s);
  ExpectIntact(acknowledged, present, "while full");
  EXPECT_EQ(present.size(), acknowledged.size());
  EXPECT_TRUE(server.Running());

  // Deleting needs no new pages; the freed ones take the next write without a restart.
  const json deletion{
      {"entity", s.entity},
      {"entries", json::array({json{{"name", "Big0"}, {"delete", true}}, json{{"name", "Big1"}, {"delete", true}}})}};
  auto deleted = PostJson(server.Port(), "/v1/objects/store", deletion.dump(), s.token);
  ASSERT_EQ(deleted.status, 200) << deleted.body.dump();
  acknowledged.erase("Big0");
  acknowledged.erase("Big1");
  auto stored = PostJson(server.Port(), "/v1/objects/store", extraBody, s.token);
  ASSERT_EQ(stored.status, 200) << stored.body.dump();
  acknowledged["Extra"] = extra;
  present = ReadObjects(server.Port(), s);
  ExpectIntact(acknowledged, present, "after making room");
  EXPECT_EQ(present.size(), acknowledged.size());
  EXPECT_EQ(IntegrityOf(path), "ok");
}

// A write that waits for the database (another process holds its write lock) keeps the
// only store thread; reads run on threads of their own and are answered meanwhile.
TEST(ServerPools, ReadsAreAnsweredWhileAWriteWaitsForTheDatabase) {
  TempDir dir;
  const std::string path = dir.File("pools.sqlite");
  TestServerProcess server(
      {"--db", "sqlite:" + path, "--hash-limits", "minimum", "--threads", "1", "--busy-timeout-ms", "20000"},
      dir.File("server.log"));
  const int port = server.Port();
  const auto s = SignUpOnWire(port, "pools@example.org");
  const auto store = [&](const std::string& name) {
    return PostJson(port, "/v1/objects/store", StoreOneBody(s.entity, name, "{}").dump(), s.token);
  };
  ASSERT_EQ(store("A").status, 200);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto waiting = std::async(std::launch::async, [&] { return store("B"); });
  std::this_thread::sleep_for(500ms);  // for the store to reach the lock and wait there

  const auto read = PostJson(port, "/v1/objects/read", nlohmann::json{{"entity", s.entity}}.dump(), s.token);
  EXPECT_EQ(read.status, 200) << read.body.dump();
  EXPECT_EQ(read.body["objects"].size(), 1u) << read.body.dump();
  EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout) << "the read waited for the write";

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(waiting.get().status, 200);
}

TEST(ServerFlags, PageCapIsForSqliteOnly) {
  std::string output;
  EXPECT_EQ(
      RunServerToExit({"--db", "postgresql://nobody@localhost/none", "--max-db-pages", "10", "--port", "0"}, &output),
      2);
  EXPECT_NE(output.find("SQLite databases only"), std::string::npos) << output;
  EXPECT_NE(RunServerToExit({"--max-db-pages", "-1", "--port", "0"}, &output), 0);
}

// Sets or clears the immutable attribute (chattr +i) of files: writes through the
// descriptors the server already holds fail with EPERM, for root as well.
class ImmutableFiles {
 public:
  explicit ImmutableFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  ~ImmutableFiles() { Set(false); }
  ImmutableFiles(const ImmutableFiles&) = delete;
  ImmutableFiles& operator=(const ImmutableFiles&) = delete;

  // Answers why it failed, or an empty text.
  std::string Set(bool on) {
    for (const auto& path : paths_) {
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd < 0) {
        return path + ": " + std::strerror(errno);
      }
      int flags = 0;
      int code = ioctl(fd, FS_IOC_GETFLAGS, &flags);
      if (code == 0) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        code = ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      const int error = errno;
      close(fd);
      if (code != 0) {
        return path + ": " + std::strerror(error);
      }
    }
    return {};
  }

 private:
  std::vector<std::string> paths_;
};

TEST(ServerFailure, SqliteReadOnlyFilesAnswer503ForWritesServeReadsAndRecover) {
  TempDir dir;
  const std::string path = dir.File("readonly.sqlite");
  TestServerProcess server(ServerArgs("sqlite:" + path), dir.File("log"));
  const std::string email = "readonly@example.org";
  const auto s = SignUpOnWire(server.Port(), email);
  std::map<std::string, std::string> acknowledged{{"P1", R"({"before":1})"}};
  ASSERT_EQ(
      PostJson(server.Port(), "/v1/objects/store", StoreOneBody(s.entity, "P1", acknowledged["P1"]).dump(), s.token)
          .status,
      200);

  // The database and its write-ahead log (where every commit goes first). chmod would
  // not do: root ignores it, and it binds only files opened later.
  ImmutableFiles files({path, path + "-wal"});
  const std::string failure = files.Set(true);
  ASSERT_TRUE(failure.empty()) << "cannot make the database read-only with the immutable attribute (" << failure
                               << "); this test needs root or CAP_LINUX_IMMUTABLE and a filesystem that has it "
                                  "(ext4, xfs, btrfs, tmpfs)";
  for (const auto& call : AppCalls(s, email, "ro")) {
    const auto answer = Send(server.Port(), call, s);
    if (call.writes) {
      ExpectUnavailable(answer, "read-only: " + call.label);
    } else {
      EXPECT_EQ(answer.status, call.okStatus) << "read-only: " << call.label << ": " << answer.body.dump();
    }
  }
  EXPECT_EQ(HealthStatus(server.Port()), 200);
  EXPECT_TRUE(server.Running());
  ExpectStoreFailureLogged(server.LogOnceItHas("SQLite step failed: disk I/O error"),
                           "SQLite step failed: disk I/O error");

  ASSERT_TRUE(files.Set(false).empty());
  for (const auto& call : AppCalls(s, email, "rw")) {
    const auto answer = Send(server.Port(), call, s);
    EXPECT_EQ(answer.status, call.okStatus) << "writable again: " << call.label << ": " << answer.body.dump();
  }
  acknowledged["Nrw"] = R"({"tag":"rw"})";
  const auto present = ReadObjects(server.Port(), s);
  ExpectIntact(acknowledged, present, "writable again");
  EXPECT_EQ(present.count("Nro"), 0u) << "a write refused while read-only was applied";
  EXPECT_EQ(IntegrityOf(path), "ok");
}

TEST(ServerFailure, PostgresDownAnswers503AndThePoolReconnectsWhenItIsBack) {
  TempDir dir;
  std::unique_ptr<PrivatePostgres> postgres;
  try {
    postgres = std::make_unique<PrivatePostgres>(dir.File("pg"));
  } catch (const std::exception& e) {
    FAIL() << "this test starts a PostgreSQL server of its own: " << e.what();
  }
  TestServerProcess server(ServerArgs(postgres->Url()), dir.File("log"));
  const std::string email = "down@example.org";
  const auto s = SignUpOnWire(server.Port(), email);
  std::map<std::string, std::string> acknowledged;
  for (const auto& call : AppCalls(s, email, "before")) {
    const auto answer = Send(server.Port(), call, s);
    ASSERT_EQ(answer.status, call.okStatus) << "before: " << call.label << ": " << answer.body.dump();
  }
  acknowledged["Nbefore"] = R"({"tag":"before"})";

  postgres->Stop();
  // Twice: the first round finds the pooled connections closed, the second finds that
  // no new one can be opened.
  for (const std::string round : {"down1", "down2"}) {
    for (const auto& call : AppCalls(s, email, round)) {
      ExpectUnavailable(Send(server.Port(), call, s), round + ": " + call.label);
    }
    ExpectDatabaseMissing(Health(server.Port()), round + ": health");
  }
  ASSERT_TRUE(server.Running()) << server.Log();
  ExpectStoreFailureLogged(server.LogOnceItHas("PostgreSQL connect failed: connection to server on socket"),
                           "PostgreSQL connect failed: connection to server on socket");

  postgres->Start();
  for (const auto& call : AppCalls(s, email, "back")) {
    const auto answer = Send(server.Port(), call, s);
    EXPECT_EQ(answer.status, call.okStatus) << "back: " << call.label << ": " << answer.body.dump();
  }
  acknowledged["Nback"] = R"({"tag":"back"})";
  const auto healthy = Health(server.Port());
  EXPECT_EQ(healthy.status, 200);
  EXPECT_EQ(healthy.body, json({{"status", "ok"}}));

  // A restart that no request saw: the first request after it must not fail on the
  // connection the old server closed.
  postgres->Stop();
  postgres->Start();
  for (const auto& call : AppCalls(s, email, "restarted")) {
    const auto answer = Send(server.Port(), call, s);
    EXPECT_EQ(answer.status, call.okStatus) << "restarted: " << call.label << ": " << answer.body.dump();
  }
  acknowledged["Nrestarted"] = R"({"tag":"restarted"})";

  const auto present = ReadObjects(server.Port(), s);
  ExpectIntact(acknowledged, present, "after the outages");
  EXPECT_EQ(present.size(), acknowledged.size());
  EXPECT_TRUE(server.Running());
}

// The connection breaks while a write is being committed, once after the server has
// committed it and once before: either way the answer is 503 `outcome_unknown` (the
// server cannot tell which), and repeating the very same request makes the outcome the
// one that was asked for, with exactly one object or none.
TEST(ServerFailure, ABrokenCommitIsOutcomeUnknownAndRepeatingTheRequestIsSafe) {
  ASSERT_POSTGRES_STARTED();
  struct Case {
    std::string label;
    PostgresCutProxy::Cut cut;
    bool deletes;
    bool presentBeforeRepeat;
    std::string repeatMessage;
    bool presentAtTheEnd;
  };
  using Cut = PostgresCutProxy::Cut;
  const std::vector<Case> cases = {
      {"store committed", Cut::AfterCommit, false, true, "replaced", true},
      {"store not committed", Cut::BeforeCommit, false, false, "created", true},
      {"delete committed", Cut::AfterCommit, true, false, "not found", false},
      {"delete not committed", Cut::BeforeCommit, true, true, "deleted", false},
  };
  TempDir dir;
  PostgresTestDatabase db;
  PostgresCutProxy proxy(TestPostgresSocket(), dir.Path().string());
  TestServerProcess server(ServerArgs(proxy.Url(db.Url().substr(db.Url().rfind('/') + 1))), dir.File("log"));
  const auto s = SignUpOnWire(server.Port(), "commit@example.org");

  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "P" + std::to_string(n++);
    const std::string data = R"({"case":")" + c.label + "\"}";
    const std::string storeBody = StoreOneBody(s.entity, name, data).dump();
    const std::string deleteBody =
        json{{"entity", s.entity}, {"entries", json::array({json{{"name", name}, {"delete", true}}})}}.dump();
    if (c.deletes) {
      ASSERT_EQ(PostJson(server.Port(), "/v1/objects/store", storeBody, s.token).status, 200) << c.label;
    }
    const std::string& body = c.deletes ? deleteBody : storeBody;

    const int cutsBefore = proxy.Cuts();
    proxy.Arm(c.cut);
    const auto cut = PostJson(server.Port(), "/v1/objects/store", body, s.token);
    ASSERT_EQ(proxy.Cuts(), cutsBefore + 1) << c.label << ": the relay saw no COMMIT";
    EXPECT_EQ(cut.status, 503) << c.label << ": " << cut.body.dump();
    EXPECT_EQ(cut.body.value("code", ""), "outcome_unknown") << c.label << ": " << cut.body.dump();
    EXPECT_NE(cut.body.value("message", "").find("repeating the request is safe"), std::string::npos) << c.label;
    EXPECT_FALSE(cut.retryAfter.empty()) << c.label;
    EXPECT_EQ(ReadObjects(server.Port(), s).count(name), c.presentBeforeRepeat ? 1u : 0u) << c.label;

    const auto repeated = PostJson(server.Port(), "/v1/objects/store", body, s.token);
    ASSERT_EQ(repeated.status, 200) << c.label << ": " << repeated.body.dump();
    EXPECT_EQ(repeated.body["results"][0]["message"], c.repeatMessage) << c.label;
    const auto objects = ReadObjects(server.Port(), s);
    EXPECT_EQ(objects.count(name), c.presentAtTheEnd ? 1u : 0u) << c.label;
    if (c.presentAtTheEnd && objects.count(name) == 1) {
      EXPECT_EQ(objects.at(name), data) << c.label;
    }
  }
  // Exactly one object stands per store case, and none of the deleted ones.
  const auto read = PostJson(server.Port(), "/v1/objects/read", json{{"entity", s.entity}}.dump(), s.token);
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.body["objects"].size(), 2u) << read.body.dump();
  EXPECT_TRUE(server.Running());
}

}  // namespace
}  // namespace vornik::cloud::testing
