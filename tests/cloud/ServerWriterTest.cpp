// The hand-off of writes to the SQLite writer thread, through a real vornik-server: each
// answer comes after its own commit and in the order of the requests, a write that fails
// or is refused inside a shared batch is answered to its requester alone and changes
// nothing, a write keeps its remembered session alive as any request does, and a stop
// with writes still queued answers or cuts them without losing one that was
// acknowledged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

std::vector<std::string> WriterArgs(const std::string& path, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--db", "sqlite:" + path, "--hash-limits", "minimum"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

httplib::Client KeptAlive(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30, 0);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  return client;
}

std::map<std::string, std::string> ObjectsOf(int port, const WireSession& session) {
  const auto read = PostJson(port, "/v1/objects/read", json{{"entity", session.entity}}.dump(), session.token);
  EXPECT_EQ(read.status, 200) << read.body.dump();
  std::map<std::string, std::string> objects;
  for (const auto& object : read.body["objects"]) {
    objects[object["name"]] = object["data"];
  }
  return objects;
}

std::string Request(const std::string& path, const std::string& body, const std::string& token) {
  return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nAuthorization: Bearer " + token +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Many clients replace one object again and again, and each reads it back at once: a
// store answered before its commit, or an answer given to the wrong request, shows as a
// read of another value. Requests sent together on one connection are answered in their
// order, each after the write before it.
TEST(ServerWriter, EachAnswerFollowsItsCommitAndKeepsTheOrder) {
  TempDir dir;
  TestServerProcess server(WriterArgs(dir.File("order.sqlite")), dir.File("log"));
  const int port = server.Port();
  constexpr int clientCount = 16;
  constexpr int rounds = 40;
  std::vector<WireSession> sessions;
  for (int c = 0; c < clientCount; ++c) {
    sessions.push_back(SignUpOnWire(port, "order" + std::to_string(c) + "@example.org"));
  }
  std::mutex failuresMutex;
  std::vector<std::string> failures;
  std::vector<std::thread> clients;
  for (int c = 0; c < clientCount; ++c) {
    clients.emplace_back([&, c] {
      auto client = KeptAlive(port);
      const WireSession& session = sessions[static_cast<std::size_t>(c)];
      const httplib::Headers headers{{"Authorization", "Bearer " + session.token}};
      const std::string readBody = json{{"entity", session.entity}}.dump();
      for (int round = 0; round < rounds; ++round) {
        const std::string data = json{{"client", c}, {"round", round}}.dump();
        auto stored = client.Post("/v1/objects/store", headers, StoreOneBody(session.entity, "N", data).dump(),
                                  "application/json");
        auto read = client.Post("/v1/objects/read", headers, readBody, "application/json");
        const bool good = stored && stored->status == 200 && read && read->status == 200 &&
                          json::parse(read->body)["objects"][0]["data"] == data;
        if (!good) {
          std::lock_guard lock(failuresMutex);
          failures.push_back("client " + std::to_string(c) + " round " + std::to_string(round) + ": " +
                             (read ? read->body : std::string("no answer")));
          return;
        }
      }
    });
  }
  for (auto& client : clients) {
    client.join();
  }
  EXPECT_TRUE(failures.empty()) << failures.front();

  // Three requests in one send: created, then replaced, then the second value read.
  const WireSession& first = sessions.front();
  RawConnection raw(port);
  ASSERT_TRUE(raw.Send(Request("/v1/objects/store", StoreOneBody(first.entity, "P", "1").dump(), first.token) +
                       Request("/v1/objects/store", StoreOneBody(first.entity, "P", "2").dump(), first.token) +
                       Request("/v1/objects/read", json{{"entity", first.entity}}.dump(), first.token)));
  std::vector<std::string> answers;
  for (int k = 0; k < 3; ++k) {
    const auto answer = raw.Read(10s);
    ASSERT_TRUE(answer.has_value()) << "answer " << k;
    ASSERT_EQ(answer->status, 200) << answer->body;
    answers.push_back(answer->body);
  }
  EXPECT_EQ(json::parse(answers[0])["results"][0]["message"], "created") << answers[0];
  EXPECT_EQ(json::parse(answers[1])["results"][0]["message"], "replaced") << answers[1];
  const auto objects = json::parse(answers[2])["objects"];
  const auto p = std::find_if(objects.begin(), objects.end(), [](const json& o) { return o["name"] == "P"; });
  ASSERT_NE(p, objects.end()) << answers[2];
  EXPECT_EQ((*p)["data"], "2");
}

// While writers keep the batches full, requests that fail inside them (over the object
// limit, a session that does not exist, another's character) are answered to their
// senders alone, none of their entries is applied, and every writer's write is.
TEST(ServerWriter, AFailedWriteIsAnsweredToItsSenderAloneAndChangesNothing) {
  TempDir dir;
  TestServerProcess server(WriterArgs(dir.File("fail.sqlite"), {"--max-objects-per-entity", "3"}), dir.File("log"));
  const int port = server.Port();
  const WireSession full = SignUpOnWire(port, "full@example.org");
  for (const char* name : {"A", "B", "C"}) {
    ASSERT_EQ(
        PostJson(port, "/v1/objects/store", StoreOneBody(full.entity, name, R"("kept")").dump(), full.token).status,
        200);
  }
  const WireSession owner = SignUpOnWire(port, "owner@example.org");
  ASSERT_EQ(PostJson(port, "/v1/characters/statistics",
                     json{{"characterId", "owned-one"}, {"statistics", {{"score", 1}}}}.dump(), owner.token)
                .status,
            200);

  constexpr int writerCount = 8;
  std::vector<WireSession> writers;
  for (int w = 0; w < writerCount; ++w) {
    writers.push_back(SignUpOnWire(port, "writer" + std::to_string(w) + "@example.org"));
  }
  std::atomic<bool> stop{false};
  std::atomic<int> writerFailures{0};
  std::vector<std::map<std::string, std::string>> acknowledged(writerCount);
  std::vector<std::thread> threads;
  for (int w = 0; w < writerCount; ++w) {
    threads.emplace_back([&, w] {
      auto client = KeptAlive(port);
      const WireSession& session = writers[static_cast<std::size_t>(w)];
      const httplib::Headers headers{{"Authorization", "Bearer " + session.token}};
      for (int i = 0; !stop; ++i) {
        // Two entries each, within the limit: one replaced again and again, one of three.
        const std::string data = std::to_string(i);
        const json body{{"entity", session.entity},
                        {"entries", json::array({{{"name", "R"}, {"data", data}},
                                                 {{"name", "S" + std::to_string(i % 2)}, {"data", data}}})}};
        auto stored = client.Post("/v1/objects/store", headers, body.dump(), "application/json");
        if (!stored || stored->status != 200) {
          ++writerFailures;
          return;
        }
        acknowledged[static_cast<std::size_t>(w)]["R"] = data;
        acknowledged[static_cast<std::size_t>(w)]["S" + std::to_string(i % 2)] = data;
      }
    });
  }

  struct Refused {
    std::string label;
    std::string path;
    json body;
    std::string token;
    int status;
    std::string code;
  };
  const std::string stranger(43, 'x');  // a token's shape, no session
  const std::vector<Refused> refused = {
      {"past the object limit", "/v1/objects/store",
       json{{"entity", full.entity},
            {"entries", json::array({{{"name", "A"}, {"data", "1"}}, {{"name", "D"}, {"data", "2"}}})}},
       full.token, 409, "object_limit"},
      {"no such session", "/v1/objects/store", StoreOneBody(full.entity, "A", "3"), stranger, 401, "unauthenticated"},
      {"another's character", "/v1/characters/statistics",
       json{{"characterId", "owned-one"}, {"statistics", {{"score", 99}}}}, full.token, 403, "forbidden"},
      {"statistics without a session", "/v1/characters/statistics",
       json{{"characterId", "owned-one"}, {"statistics", {{"score", 99}}}}, stranger, 401, "unauthenticated"},
  };
  for (int round = 0; round < 25; ++round) {
    for (const auto& c : refused) {
      const auto answer = PostJson(port, c.path, c.body.dump(), c.token);
      ASSERT_EQ(answer.status, c.status) << c.label << ": " << answer.body.dump();
      EXPECT_EQ(answer.body.value("code", ""), c.code) << c.label;
    }
  }
  stop = true;
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(writerFailures.load(), 0);
  EXPECT_EQ(ObjectsOf(port, full),
            (std::map<std::string, std::string>{{"A", R"("kept")"}, {"B", R"("kept")"}, {"C", R"("kept")"}}));
  const auto board = PostJson(port, "/v1/leaderboard/read",
                              json{{"statistic", "score"}, {"startPosition", 0}, {"maxCount", 10}}.dump(), owner.token);
  ASSERT_EQ(board.status, 200) << board.body.dump();
  EXPECT_EQ(board.body.dump().find("99"), std::string::npos) << board.body.dump();
  for (int w = 0; w < writerCount; ++w) {
    EXPECT_EQ(ObjectsOf(port, writers[static_cast<std::size_t>(w)]), acknowledged[static_cast<std::size_t>(w)])
        << "writer " << w;
  }
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Runs one statement on the database file beside the server; answers the first column of
// its first row, or -1.
std::int64_t OnDatabase(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::int64_t value = -1;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 10'000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

// A remembered session near its end is moved on by a store or statistics handed to the
// writer, in the write's own step, also when the write itself is refused.
TEST(ServerWriter, AWriteKeepsItsRememberedSessionAlive) {
  TempDir dir;
  const std::string path = dir.File("alive.sqlite");
  TestServerProcess server(WriterArgs(path, {"--remembered-session-days", "3", "--max-objects-per-entity", "1"}),
                           dir.File("log"));
  const int port = server.Port();
  const WireSession plain = SignUpOnWire(port, "alive@example.org");
  const auto remembered =
      PostJson(port, "/v1/sign-in",
               json{{"email", "alive@example.org"}, {"password", "correct horse"}, {"remember", true}}.dump());
  ASSERT_EQ(remembered.status, 200) << remembered.body.dump();
  const std::string token = remembered.body["sessionToken"];
  struct Case {
    std::string label;
    std::string path;
    json body;
    int status;
  };
  const std::vector<Case> cases = {
      {"a store", "/v1/objects/store", StoreOneBody(plain.entity, "A", "1"), 200},
      {"a store past the object limit", "/v1/objects/store", StoreOneBody(plain.entity, "B", "2"), 409},
      {"statistics", "/v1/characters/statistics", json{{"characterId", "alive-one"}, {"statistics", {{"score", 3}}}},
       200},
  };
  const std::int64_t day = 24LL * 3600 * 1000;
  for (const auto& c : cases) {
    ASSERT_NE(OnDatabase(path, "UPDATE sessions SET expires_at_ms = " + std::to_string(NowMs() + day) +
                                   " WHERE remembered <> 0 RETURNING expires_at_ms"),
              -1)
        << c.label;
    const auto answer = PostJson(port, c.path, c.body.dump(), token);
    EXPECT_EQ(answer.status, c.status) << c.label << ": " << answer.body.dump();
    const std::int64_t end = OnDatabase(path, "SELECT expires_at_ms FROM sessions WHERE remembered <> 0");
    EXPECT_NEAR(static_cast<double>(end), static_cast<double>(NowMs() + 3 * day), 60'000.0) << c.label;
  }
  // The ordinary session is never moved on.
  EXPECT_EQ(PostJson(port, "/v1/objects/store", StoreOneBody(plain.entity, "A", "4").dump(), plain.token).status, 200);
  EXPECT_LT(OnDatabase(path, "SELECT expires_at_ms FROM sessions WHERE remembered = 0"), NowMs() + 2 * day);
}

// Writers keep the writer's queue full when the server is told to stop. With the wait
// for requests in flight, every write is answered and the server ends well; without it
// (--stop-seconds 0) the writes still queued are cut. Either way the server ends, and
// every write it acknowledged is in the database when it starts again.
TEST(ServerWriter, AStopWithWritesQueuedLosesNoAcknowledgedWrite) {
  struct Case {
    std::string label;
    std::vector<std::string> flags;
    bool cutAllowed;
  };
  for (const auto& c : std::vector<Case>{{"waiting for requests in flight", {}, false},
                                         {"cutting them", {"--stop-seconds", "0"}, true}}) {
    TempDir dir;
    const std::string path = dir.File("stop.sqlite");
    auto server = std::make_unique<TestServerProcess>(WriterArgs(path, c.flags), dir.File("log"));
    const int port = server->Port();
    constexpr int writerCount = 32;
    std::vector<WireSession> writers;
    for (int w = 0; w < writerCount; ++w) {
      writers.push_back(SignUpOnWire(port, "stop" + std::to_string(w) + "@example.org"));
    }
    std::atomic<int> acknowledgedTotal{0};
    std::atomic<int> failedAnswers{0};
    std::vector<std::map<std::string, std::string>> acknowledged(writerCount);
    std::vector<std::thread> threads;
    for (int w = 0; w < writerCount; ++w) {
      threads.emplace_back([&, w] {
        auto client = KeptAlive(port);
        const WireSession& session = writers[static_cast<std::size_t>(w)];
        const httplib::Headers headers{{"Authorization", "Bearer " + session.token}};
        for (int i = 0;; ++i) {
          const std::string name = "W" + std::to_string(i);
          const std::string data = json(name).dump();
          auto stored = client.Post("/v1/objects/store", headers, StoreOneBody(session.entity, name, data).dump(),
                                    "application/json");
          if (!stored) {
            return;  // the server closed the connection
          }
          if (stored->status != 200) {
            ++failedAnswers;  // refused while stopping: not acknowledged
            continue;
          }
          acknowledged[static_cast<std::size_t>(w)][name] = data;
          ++acknowledgedTotal;
        }
      });
    }
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (acknowledgedTotal < 500 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(5ms);
    }
    const int beforeStop = acknowledgedTotal.load();
    const int exitCode = server->Kill(SIGTERM);
    for (auto& thread : threads) {
      thread.join();
    }
    ASSERT_GE(beforeStop, 500) << c.label;
    if (c.cutAllowed) {
      EXPECT_TRUE(exitCode == 0 || exitCode == 1) << c.label << ": " << exitCode;
    } else {
      EXPECT_EQ(exitCode, 0) << c.label << ": " << server->Log();
    }
    EXPECT_EQ(server->Log().find("internal error"), std::string::npos) << c.label;
    server.reset();

    TestServerProcess again(WriterArgs(path), dir.File("again.log"));
    for (int w = 0; w < writerCount; ++w) {
      const auto present = ObjectsOf(again.Port(), writers[static_cast<std::size_t>(w)]);
      for (const auto& [name, data] : acknowledged[static_cast<std::size_t>(w)]) {
        ASSERT_EQ(present.count(name), 1u) << c.label << ": acknowledged write lost, writer " << w << " " << name;
        EXPECT_EQ(present.at(name), data);
      }
    }
  }
}

}  // namespace
}  // namespace vornik::cloud::testing
