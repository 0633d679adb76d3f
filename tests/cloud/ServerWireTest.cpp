#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "cloud/PasswordHasher.h"
#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;

// The 48 threads leave room for the 32 writers of the concurrency tests, each of which keeps its
// connection open. The object limit equals the loop bound in WriteBurst::Write, so no writer can
// run into it. Minimum hash limits keep the many sign-ups cheap.
std::vector<std::string> ServerArgs(const std::string& database) {
  return {"--db", database, "--hash-limits", "minimum", "--threads", "48", "--max-objects-per-entity", "100000"};
}

// Checks the form the error tests expect: the status, a JSON object, the code and a non-empty
// message. The object check is fatal because value() throws on anything else, but it only leaves
// this function; the calling test goes on.
void ExpectErrorShape(const WireAnswer& answer, int status, const std::string& code, const std::string& label) {
  EXPECT_EQ(answer.status, status) << label << ": " << answer.body.dump();
  ASSERT_TRUE(answer.body.is_object()) << label;
  EXPECT_EQ(answer.body.value("code", ""), code) << label;
  EXPECT_TRUE(answer.body.contains("message") && answer.body["message"].is_string() &&
              !answer.body["message"].get<std::string>().empty())
      << label;
}

// One server on its own SQLite file for each test. Port asks the current process each time, so it
// stays right when a test replaces the server.
class ServerWire : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<TestServerProcess>(ServerArgs("sqlite:" + dir.File("wire.sqlite")), dir.File("log"));
  }
  int Port() const { return server->Port(); }

  // Destroyed after the server, which is declared below it and has its database and log in this
  // directory.
  TempDir dir;
  std::unique_ptr<TestServerProcess> server;
};

// Sends a table of bad requests to one server. Two accounts are needed to tell 401 from 403: Ben's
// token is valid, so a refusal with it is about whose data is asked for and not about the sign-in.
TEST_F(ServerWire, EveryErrorIsJsonWithCodeAndMessage) {
  auto anna = SignUpOnWire(Port(), "anna@example.org");
  auto ben = SignUpOnWire(Port(), "ben@example.org");
  const json annasRead{{"entity", anna.entity}};
  struct Case {
    std::string label;
    std::string method;
    std::string path;
    std::string body;
    std::string token;
    int status;
    std::string code;
  };
  // Some rows hinge on a detail. The large body is 4 * 1024 * 1024 = 4194304 spaces and must give
  // 413, not the 400 of a body that is not JSON. The rows with Ben's own id and the type
  // "character" show that the id alone does not open an entity. The duplicate account differs from
  // Anna's address only in upper case.
  const std::vector<Case> cases = {
      {"unknown route", "POST", "/v1/nothing", "{}", "", 404, "not_found"},
      {"wrong method", "GET", "/v1/objects/read", "", "", 404, "not_found"},
      {"not JSON", "POST", "/v1/sign-in", "{email", "", 400, "invalid_request"},
      {"not an object", "POST", "/v1/sign-in", "[]", "", 400, "invalid_request"},
      {"missing field", "POST", "/v1/register", R"({"email":"x@y.z"})", "", 400, "invalid_request"},
      {"wrong type", "POST", "/v1/leaderboard/read", R"({"statistic":"Score","startPosition":"0","maxCount":10})",
       anna.token, 400, "invalid_request"},
      {"short password", "POST", "/v1/register", R"({"email":"x@y.z","password":"123456"})", "", 400,
       "invalid_request"},
      {"body too large", "POST", "/v1/register", std::string(4 * 1024 * 1024, ' '), "", 413, "too_large"},
      {"no token", "POST", "/v1/objects/read", annasRead.dump(), "", 401, "unauthenticated"},
      {"forged token", "POST", "/v1/objects/read", annasRead.dump(), std::string(64, 'f'), 401, "unauthenticated"},
      {"garbage token", "POST", "/v1/objects/read", annasRead.dump(), "zz!not-a-token", 401, "unauthenticated"},
      {"control character in a header", "POST", "/v1/objects/read", annasRead.dump(), "\x01zz", 400, "invalid_request"},
      {"another's objects", "POST", "/v1/objects/read", annasRead.dump(), ben.token, 403, "forbidden"},
      {"another's store", "POST", "/v1/objects/store", StoreOneBody(anna.entity, "AB1", "{}").dump(), ben.token, 403,
       "forbidden"},
      {"own id, other type, read", "POST", "/v1/objects/read",
       json{{"entity", {{"id", ben.entity["id"]}, {"type", "character"}}}}.dump(), ben.token, 403, "forbidden"},
      {"own id, other type, store", "POST", "/v1/objects/store",
       StoreOneBody({{"id", ben.entity["id"]}, {"type", "character"}}, "AB1", "{}").dump(), ben.token, 403,
       "forbidden"},
      {"another's character", "POST", "/v1/characters/statistics",
       json{{"characterId", anna.entity["id"]}, {"statistics", {{"Score", 1}}}}.dump(), ben.token, 403, "forbidden"},
      {"wrong password", "POST", "/v1/sign-in", R"({"email":"anna@example.org","password":"nope nope"})", "", 401,
       "wrong_credentials"},
      {"duplicate account", "POST", "/v1/register", R"({"email":"ANNA@example.org","password":"1234567"})", "", 409,
       "account_exists"},
  };
  // Used directly instead of PostJson because the table also has a GET and the Content-Type header
  // is checked.
  httplib::Client client("127.0.0.1", Port());
  for (const auto& c : cases) {
    httplib::Headers headers;
    // A row without a token sends no Authorization header at all, which is a different case from
    // sending a bad one.
    if (!c.token.empty()) {
      headers.emplace("Authorization", "Bearer " + c.token);
    }
    auto result =
        c.method == "GET" ? client.Get(c.path, headers) : client.Post(c.path, headers, c.body, "application/json");
    ASSERT_TRUE(result) << c.label;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << c.label;
    // Parsing without exceptions turns a body that is not JSON into a discarded value, which then
    // fails the object check under the row's label.
    ExpectErrorShape({result->status, json::parse(result->body, nullptr, false), ""}, c.status, c.code, c.label);
  }
}

// Walks through store, read, statistics and leaderboard with recognisable values, then searches
// the server's log for them. The password, the token, the layout marker and the address must not
// be there.
TEST_F(ServerWire, AppFlowAndLogWithoutSecrets) {
  const std::string password = "very secret words";
  auto anna = SignUpOnWire(Port(), "Anna@Example.org", password);
  ASSERT_EQ(anna.token.size(), 64u);
  const std::string layout = R"({"secretLayoutMarker":[1,2,3]})";
  const json store{
      {"entity", anna.entity},
      {"entries", json::array({json{{"name", "B77"}, {"data", layout}}, json{{"name", "A11"}, {"data", "{}"}},
                               json{{"name", "C00"}, {"delete", true}}})}};
  auto stored = PostJson(Port(), "/v1/objects/store", store.dump(), anna.token);
  ASSERT_EQ(stored.status, 200) << stored.body.dump();
  EXPECT_EQ(stored.body["results"].size(), 3u);
  // Deleting a name that was never stored does not fail the request; its result only says so, in
  // the position of its entry.
  EXPECT_EQ(stored.body["results"][2]["message"], "not found");

  auto read = PostJson(Port(), "/v1/objects/read", json{{"entity", anna.entity}}.dump(), anna.token);
  ASSERT_EQ(read.status, 200);
  ASSERT_EQ(read.body["objects"].size(), 2u);
  // B77 comes before A11, in the order they were stored and not sorted by name.
  EXPECT_EQ(read.body["objects"][0]["name"], "B77");
  EXPECT_EQ(read.body["objects"][0]["data"], layout);

  auto posted = PostJson(Port(), "/v1/characters/statistics", R"({"characterId":"//TODO","statistics":{"Score":100}})",
                         anna.token);
  EXPECT_EQ(posted.status, 200);
  auto board =
      PostJson(Port(), "/v1/leaderboard/read", R"({"statistic":"Score","startPosition":0,"maxCount":10})", anna.token);
  ASSERT_EQ(board.status, 200);
  EXPECT_EQ(board.body["entries"], json::parse(R"([{"position":0,"characterId":"//TODO","value":100}])"));

  // The board's read came last; the lines of the requests before it are out before its.
  const std::string log = server->LogOnceItHas("request POST /v1/leaderboard/read 200 ");
  // These two lines must be present, so the searches below cannot succeed merely because the log
  // is empty.
  EXPECT_NE(log.find("request POST /v1/objects/store 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("request POST /v1/sign-in 200 "), std::string::npos) << log;
  EXPECT_EQ(log.find(password), std::string::npos);
  EXPECT_EQ(log.find(anna.token), std::string::npos);
  EXPECT_EQ(log.find("secretLayoutMarker"), std::string::npos);
  EXPECT_EQ(log.find("anna@example.org"), std::string::npos);
}

TEST_F(ServerWire, FailedSignInsGet429WithRetryAfter) {
  SignUpOnWire(Port(), "limit@example.org");
  const std::string wrong = R"({"email":"limit@example.org","password":"wrong password"})";
  // Five failures are still answered as wrong passwords; the attempt after them is the first to be
  // limited.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(PostJson(Port(), "/v1/sign-in", wrong).status, 401);
  }
  // The sixth attempt carries another password than the five before. It must be turned away for
  // the number of failures alone, whatever the password is worth.
  auto limited = PostJson(Port(), "/v1/sign-in", R"({"email":"limit@example.org","password":"correct horse"})");
  ExpectErrorShape(limited, 429, "too_many_attempts", "after five failures");
  EXPECT_FALSE(limited.retryAfter.empty());
}

// Holds SQLite's write lock from outside while a store is sent. The store must end in a 503 with
// Retry-After and a log line, and the same process must accept the same store once the lock is
// gone.
TEST_F(ServerWire, LockedDatabaseAnswers503AndTheServerRecovers) {
  // Ends the fixture's server before another one is started on the same file.
  server.reset();
  auto args = ServerArgs("sqlite:" + dir.File("wire.sqlite"));
  // With 200 ms the blocked store gives up soon, well before the HTTP client stops waiting.
  args.insert(args.end(), {"--busy-timeout-ms", "200"});
  server = std::make_unique<TestServerProcess>(args, dir.File("log"));
  auto s = SignUpOnWire(Port(), "lock@example.org");
  ASSERT_EQ(PostJson(Port(), "/v1/objects/store", StoreOneBody(s.entity, "P1", "1").dump(), s.token).status, 200);

  // A second connection takes the write lock. It waits for the lock as long as the
  // server may hold it (a generous bound) rather than failing at once: the lock is then
  // held, whatever the server was doing when the test came here.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("wire.sqlite").c_str(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 60'000);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  // The lock is held until the answer is in, so the server's write meets it and gives up
  // after its own busy timeout; the client waits far longer than that.
  auto blocked = PostJson(Port(), "/v1/objects/store", StoreOneBody(s.entity, "P2", "2").dump(), s.token);
  ExpectErrorShape(blocked, 503, "unavailable", "while locked");
  EXPECT_FALSE(blocked.retryAfter.empty());
  const std::string log = server->LogOnceItHas("store unavailable: ");
  EXPECT_NE(log.find("store unavailable: "), std::string::npos) << log;
  // Gives the lock back. Nothing was written in this transaction, so the database is as the server
  // left it.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  ASSERT_EQ(sqlite3_close(other), SQLITE_OK);

  ASSERT_EQ(PostJson(Port(), "/v1/objects/store", StoreOneBody(s.entity, "P2", "2").dump(), s.token).status, 200);
  auto read = PostJson(Port(), "/v1/objects/read", json{{"entity", s.entity}}.dump(), s.token);
  ASSERT_EQ(read.status, 200);
  // P1 from before the lock and P2 from the repeated store.
  EXPECT_EQ(read.body["objects"].size(), 2u);
}

// Wrong combinations of flags must end the process, and the output must tell the user what is
// missing: TLS for an address beyond loopback, the key for a certificate given alone, and the
// accepted form for an unknown database URL.
TEST(ServerFlags, PlainHttpOffLoopbackAndHalfTlsAreRefused) {
  TempDir dir;
  const std::string db = "sqlite:" + dir.File("flags.sqlite");
  std::string output;
  EXPECT_EQ(RunServerToExit({"--db", db, "--listen", "0.0.0.0", "--port", "0"}, &output), 2);
  EXPECT_NE(output.find("needs TLS"), std::string::npos) << output;
  EXPECT_EQ(RunServerToExit({"--db", db, "--tls-cert", dir.File("cert.pem"), "--port", "0"}, &output), 2);
  EXPECT_NE(output.find("--tls-key"), std::string::npos) << output;
  EXPECT_NE(RunServerToExit({"--db", "mysql://nowhere", "--port", "0"}, &output), 0);
  EXPECT_NE(output.find("sqlite:PATH"), std::string::npos) << output;
}

// Reads an account's hash straight from the database file, as no request in these tests returns
// it. Opened read-only, since a server may be running on the same file. A file that cannot be
// opened, a failed query and an unknown address all give an empty string.
std::string StoredHash(const std::string& path, const std::string& email) {
  sqlite3* db = nullptr;
  std::string hash;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts WHERE email = ?", -1, &query, nullptr) ==
        SQLITE_OK) {
      // Parameters are numbered from 1, while the result columns below are numbered from 0.
      // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
      sqlite3_bind_text(query, 1, email.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(query) == SQLITE_ROW) {
        // Copied into the string at once, because the pointer is no longer valid after the
        // statement is finalized.
        hash = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
      }
    }
    // Must come before the close, which refuses while a statement is open. It does nothing for a
    // null statement, so a failed prepare needs no branch of its own.
    sqlite3_finalize(query);
  }
  // Outside the branch, because a failed open can still leave a handle that has to be closed.
  sqlite3_close(db);
  return hash;
}

// --hash-limits raised between two runs: the first sign-in on the new setting stores a
// hash of the new cost, and the password still signs in with it.
TEST(ServerHashCost, ASignInAfterRaisingTheCostReplacesTheHash) {
  TempDir dir;
  const std::string path = dir.File("cost.sqlite");
  const std::string email = "cost@example.org";
  const std::string password = "correct horse";
  const json credentials{{"email", email}, {"password", password}};
  {
    // The scope ends this server before the second one starts on the same file with the higher
    // cost.
    TestServerProcess server({"--db", "sqlite:" + path, "--hash-limits", "minimum"}, dir.File("log"));
    SignUpOnWire(server.Port(), email, password);
  }
  const std::string weak = StoredHash(path, email);
  const auto weakCost = ReadHashCost(weak);
  ASSERT_TRUE(weakCost) << weak;
  // The hash gives its memory in KiB and the limit is in bytes, hence the factor of 1024.
  EXPECT_EQ(weakCost->memKiB * 1024, PasswordHashLimits::Minimum().memLimit);

  TestServerProcess server({"--db", "sqlite:" + path, "--hash-limits", "interactive"}, dir.File("log"));
  // A stored hash cannot be turned into a costlier one without the password, so the sign-in, which
  // brings the password, is the moment to replace it.
  const auto first = PostJson(server.Port(), "/v1/sign-in", credentials.dump());
  ASSERT_EQ(first.status, 200) << first.body.dump();
  const std::string strong = StoredHash(path, email);
  const auto strongCost = ReadHashCost(strong);
  ASSERT_TRUE(strongCost) << strong;
  EXPECT_EQ(strongCost->memKiB * 1024, PasswordHashLimits::Interactive().memLimit);
  EXPECT_EQ(strongCost->ops, PasswordHashLimits::Interactive().opsLimit);

  const auto second = PostJson(server.Port(), "/v1/sign-in", credentials.dump());
  ASSERT_EQ(second.status, 200) << second.body.dump();
  // The hash already has the configured cost, so a further sign-in must leave it unchanged.
  EXPECT_EQ(StoredHash(path, email), strong);
  auto read = PostJson(server.Port(), "/v1/objects/read", json{{"entity", second.body["entity"]}}.dump(),
                       second.body.value("sessionToken", ""));
  EXPECT_EQ(read.status, 200) << read.body.dump();
  // The replaced hash must still refuse a wrong password, not just accept the right one.
  const auto wrong = PostJson(server.Port(), "/v1/sign-in", json{{"email", email}, {"password", "wrong horse"}}.dump());
  EXPECT_EQ(wrong.status, 401);
  // Once the last sign-in's line is out, so is everything logged before it.
  const std::string log = server.LogOnceItHas("request POST /v1/sign-in 401 ");
  EXPECT_NE(log.find("request POST /v1/sign-in 401 "), std::string::npos) << log;
  EXPECT_EQ(log.find(password), std::string::npos);
}

// Writers that each own an account and store fresh objects until told to stop; every
// write the server acknowledged is remembered.
class WriteBurst {
 public:
  // Signs up the accounts one after another and gives every vector its final size before the first
  // thread starts. The threads index into these vectors without a lock, so one that still grew
  // could move its elements under them.
  WriteBurst(int port, int clients, const std::string& prefix) {
    for (int c = 0; c < clients; ++c) {
      sessions_.push_back(SignUpOnWire(port, prefix + std::to_string(c) + "@example.org"));
    }
    acknowledged_.resize(sessions_.size());
    for (std::size_t c = 0; c < sessions_.size(); ++c) {
      counts_.push_back(std::make_unique<std::atomic<std::size_t>>(0));
    }
    for (std::size_t c = 0; c < sessions_.size(); ++c) {
      threads_.emplace_back([this, port, c] { Write(port, c); });
    }
  }
  // Joins the threads even when a test leaves early on a failed assertion; destroying a
  // std::thread that is still joinable would terminate the program.
  ~WriteBurst() { Stop(); }

  // Lets each writer finish the request it is in and waits for it. May be called again, as the
  // destructor does after an explicit call, because threads already joined are skipped. After it
  // returns nothing changes the recorded writes any more.
  void Stop() {
    stop_ = true;
    for (auto& thread : threads_) {
      if (thread.joinable()) {
        thread.join();
      }
    }
  }
  std::size_t Acknowledged() const { return total_.load(); }
  std::size_t Failed() const { return failed_.load(); }
  // Waits until every client has had `writes` writes acknowledged, or a failed write
  // ended one; false after `limit`.
  bool WaitForEachClient(std::size_t writes, std::chrono::seconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::size_t reached = 0;
      for (const auto& count : counts_) {
        reached += count->load() >= writes ? 1 : 0;
      }
      // A failure ends the wait early, since that writer may never reach its number. The answer
      // still depends only on the counts, so it is true if all had reached theirs by then.
      if (reached == counts_.size() || failed_.load() > 0) {
        return reached == counts_.size();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Waits until `writes` writes in all have been acknowledged; false after `limit`.
  bool WaitForTotal(std::size_t writes, std::chrono::seconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (total_.load() < writes && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more after the loop, so a write acknowledged just as the time ran out still
    // counts.
    return total_.load() >= writes;
  }

  // Every acknowledged object is present with its data.
  void Verify(int port) const {
    for (std::size_t c = 0; c < sessions_.size(); ++c) {
      auto read = PostJson(port, "/v1/objects/read", json{{"entity", sessions_[c].entity}}.dump(), sessions_[c].token);
      ASSERT_EQ(read.status, 200) << read.body.dump();
      std::map<std::string, std::string> present;
      for (const auto& object : read.body["objects"]) {
        present[object["name"]] = object["data"];
      }
      // Goes through the acknowledged writes, not the objects present. An additional object is no
      // error: a write can be stored and its answer lost when the server is killed.
      for (const auto& [name, data] : acknowledged_[c]) {
        auto found = present.find(name);
        ASSERT_NE(found, present.end()) << "acknowledged write lost: client " << c << " " << name;
        EXPECT_EQ(found->second, data);
      }
    }
  }

 private:
  // Runs on the thread of client c, with an HTTP connection of its own. It stores S0, S1, S2 and
  // so on until it is stopped, gets no answer or reaches the loop's bound.
  void Write(int port, std::size_t c) {
    httplib::Client client("127.0.0.1", port);
    // Also limits how long Stop can wait for a request whose answer does not come.
    client.set_read_timeout(30, 0);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    httplib::Headers headers{{"Authorization", "Bearer " + sessions_[c].token}};
    for (int i = 0; !stop_ && i < 100000; ++i) {
      const std::string name = "S" + std::to_string(i);
      // The client and the running number make each value distinct, so Verify would notice data
      // that ended up under the wrong name or account.
      const std::string data = json{{"client", c}, {"i", i}, {"pad", std::string(200, 'p')}}.dump();
      auto result = client.Post("/v1/objects/store", headers, StoreOneBody(sessions_[c].entity, name, data).dump(),
                                "application/json");
      if (result && result->status == 200) {
        // Recorded only after a 200, and before the counters go up: a write that is counted is
        // already in the list.
        acknowledged_[c].emplace_back(name, data);
        ++*counts_[c];
        ++total_;
      } else {
        // An answer with another status counts as failed and the writer goes on with the next
        // name; only a missing answer ends it.
        ++failed_;
        if (!result) {
          return;  // the server is gone
        }
      }
    }
  }

  std::vector<WireSession> sessions_;
  // Name and data of each acknowledged write, by client. Only thread c appends to element c, so
  // the writers need no lock.
  std::vector<std::vector<std::pair<std::string, std::string>>> acknowledged_;
  // Held by pointer because an atomic cannot be moved, which a growing vector requires.
  std::vector<std::unique_ptr<std::atomic<std::size_t>>> counts_;  // acknowledged, per client
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> total_{0};
  std::atomic<std::size_t> failed_{0};
};

// The part shared by the SQLite and PostgreSQL tests. The burst is declared after the server and
// so destroyed before it: its threads are joined while the server still runs.
void RunConcurrentClients(const std::string& database, const TempDir& dir) {
  TestServerProcess server(ServerArgs(database), dir.File("log"));
  WriteBurst burst(server.Port(), 32, "writer");
  // All 32 write at once until each has had ten writes acknowledged (bounded at 120 s).
  const bool everyClientWrote = burst.WaitForEachClient(10, std::chrono::seconds(120));
  // The writers must have ended before the counters are judged and Verify reads their lists.
  burst.Stop();
  ::testing::Test::RecordProperty("acknowledged", static_cast<int>(burst.Acknowledged()));
  // Not fatal, so that Verify still runs and shows whether acknowledged writes were lost as well.
  EXPECT_TRUE(everyClientWrote) << burst.Acknowledged() << " writes acknowledged, " << burst.Failed() << " failed";
  EXPECT_EQ(burst.Failed(), 0u);
  burst.Verify(server.Port());
}

TEST(ServerConcurrency, ThirtyTwoClientsOnSqliteLoseNoAcknowledgedWrite) {
  TempDir dir;
  RunConcurrentClients("sqlite:" + dir.File("many.sqlite"), dir);
}

TEST(ServerConcurrency, ThirtyTwoClientsOnPostgresLoseNoAcknowledgedWrite) {
  ASSERT_POSTGRES_STARTED();
  TempDir dir;
  // Lives in the test and not in the shared function, so the database outlasts the server that
  // uses it.
  PostgresTestDatabase db;
  RunConcurrentClients(db.Url(), dir);
}

// Kills the server while eight clients write, starts a new one on the same file and looks for each
// acknowledged write. At the end the file itself is checked with no server running.
TEST(ServerCrash, SigkillDuringWriteBurstKeepsEveryAcknowledgedWrite) {
  TempDir dir;
  const std::string path = dir.File("crash.sqlite");
  auto server = std::make_unique<TestServerProcess>(ServerArgs("sqlite:" + path), dir.File("log"));
  {
    WriteBurst burst(server->Port(), 8, "crash");
    // Killed in the middle of the burst: once 300 writes are acknowledged (bounded).
    const bool midBurst = burst.WaitForTotal(300, std::chrono::seconds(120));
    // The kill comes before Stop on purpose: the writers are still sending, so it can hit requests
    // under way. Stopping them first would leave the server idle. Each writer then ends at its
    // first missing answer.
    server->Kill(SIGKILL);
    burst.Stop();
    ::testing::Test::RecordProperty("acknowledged", static_cast<int>(burst.Acknowledged()));
    ASSERT_TRUE(midBurst) << "only " << burst.Acknowledged() << " writes acknowledged before the kill";

    // The same file, a new process; the sessions live in the database and still hold.
    server = std::make_unique<TestServerProcess>(ServerArgs("sqlite:" + path), dir.File("log"));
    // Uses the new server's port but the tokens from before the kill.
    burst.Verify(server->Port());
  }
  // The second server is ended too before the file is opened here.
  server.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  // integrity_check gives a single row with the text "ok" when it finds nothing wrong, and
  // otherwise rows that describe the damage.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

}  // namespace
}  // namespace vornik::cloud::testing
