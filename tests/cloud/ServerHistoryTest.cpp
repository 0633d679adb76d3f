// The change mark, the kept versions and their restore on the wire of real vornik-server
// processes: the exchanges of docs/api.md, and two instances on one PostgreSQL database
// that see each other's changes, versions and restores.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;

// The caller passes the whole database URL, so one helper serves both the SQLite test, which puts
// "sqlite:" before its file, and the PostgreSQL test.
std::vector<std::string> ServerArgs(const std::string& database) {
  return {"--db", database, "--hash-limits", "minimum", "--threads", "8"};
}

// Storing under a name that exists adds a version instead of failing. The whole answer is returned
// unchecked, so each caller must assert the status itself.
WireAnswer Put(int port, const WireSession& session, const std::string& name, const std::string& data) {
  return PostJson(port, "/v1/objects/store", StoreOneBody(session.entity, name, data).dump(), session.token);
}

// A deletion goes through the store path as an entry with a delete flag in place of data. It
// therefore counts as a change: it moves the mark and adds a version of its own.
WireAnswer Remove(int port, const WireSession& session, const std::string& name) {
  return PostJson(port, "/v1/objects/store",
                  json{{"entity", session.entity}, {"entries", {{{"name", name}, {"delete", true}}}}}.dump(),
                  session.token);
}

// An empty since leaves the key out of the body altogether, which is a different request from
// since 0. The first test sends both.
WireAnswer Changes(int port, const WireSession& session, std::optional<std::int64_t> since) {
  json body{{"entity", session.entity}};
  if (since) body["since"] = *since;
  return PostJson(port, "/v1/objects/changes", body.dump(), session.token);
}

WireAnswer History(int port, const WireSession& session, const std::string& name) {
  return PostJson(port, "/v1/objects/history", json{{"entity", session.entity}, {"name", name}}.dump(), session.token);
}

// The version is taken as a JSON value and moved into the body, so a plain number such as 1
// converts at the call.
WireAnswer Restore(int port, const WireSession& session, const std::string& name, json version) {
  return PostJson(port, "/v1/objects/restore",
                  json{{"entity", session.entity}, {"name", name}, {"version", std::move(version)}}.dump(),
                  session.token);
}

// The versions of a history answer, newest first.
std::vector<std::int64_t> VersionsOf(const WireAnswer& answer) {
  std::vector<std::int64_t> versions;
  // Using at() makes an answer without "versions" or "version" throw and fail the test, where
  // operator[] on this const body would have no defined result for a missing key.
  for (const auto& version : answer.body.at("versions")) versions.push_back(version.at("version"));
  return versions;
}

}  // namespace

TEST(ServerHistory, TheExchangesOfTheWireDescription) {
  TempDir dir;
  TestServerProcess server(ServerArgs("sqlite:" + dir.File("history.sqlite")), dir.File("log"));
  const int port = server.Port();
  auto anna = SignUpOnWire(port, "anna@example.org");

  auto empty = Changes(port, anna, std::nullopt);
  ASSERT_EQ(empty.status, 200) << empty.body.dump();
  // The inner parentheses are needed because the preprocessor does not see braces as grouping and
  // would split the macro's arguments at the commas. Comparing whole bodies also catches an extra
  // or missing key.
  EXPECT_EQ(empty.body,
            (json{{"mark", 0}, {"changed", json::array()}, {"deleted", json::array()}, {"complete", true}}));

  ASSERT_EQ(Put(port, anna, "AB1234", R"({"boxNames":[]})").status, 200);
  ASSERT_EQ(Put(port, anna, "OLD99", R"({"boxNames":["Nav"]})").status, 200);
  ASSERT_EQ(Put(port, anna, "AB1234", R"({"boxNames":["Nav","Fuel"]})").status, 200);
  // Three stores take the mark from 0 to 3, yet AB1234 is listed once, with its latest version 2.
  // Array order counts in the comparison: AB1234 is expected first although OLD99 was changed
  // before AB1234's last store.
  auto all = Changes(port, anna, 0);
  ASSERT_EQ(all.status, 200);
  EXPECT_EQ(all.body, (json{{"mark", 3},
                            {"changed", {{{"name", "AB1234"}, {"version", 2}}, {{"name", "OLD99"}, {"version", 1}}}},
                            {"deleted", json::array()},
                            {"complete", true}}));
  // Unchanged: the mark again, no names.
  EXPECT_EQ(Changes(port, anna, 3).body, (json{{"mark", 3}, {"changed", json::array()}, {"deleted", json::array()}}));
  ASSERT_EQ(Remove(port, anna, "OLD99").status, 200);
  // Deleted names come as bare strings, without a version. Unlike the answer to since 0, this one
  // must have no "complete" key, which the whole-body comparison enforces.
  EXPECT_EQ(Changes(port, anna, 3).body,
            (json{{"mark", 4}, {"changed", json::array()}, {"deleted", json::array({"OLD99"})}}));

  auto history = History(port, anna, "AB1234");
  ASSERT_EQ(history.status, 200) << history.body.dump();
  ASSERT_EQ(history.body["versions"].size(), 2u);
  const json& newest = history.body["versions"][0];
  EXPECT_EQ(newest["version"], 2);
  // The size is that of the stored data string itself, 27 bytes here, not of the request that
  // carried it.
  EXPECT_EQ(newest["bytes"], std::string(R"({"boxNames":["Nav","Fuel"]})").size());
  EXPECT_EQ(newest["deleted"], false);
  // The bound also checks the unit: a time in seconds would be about a thousand times too small to
  // pass.
  EXPECT_GT(newest["changedAtMs"].get<std::int64_t>(), 1'700'000'000'000);
  auto deletedHistory = History(port, anna, "OLD99");
  ASSERT_EQ(deletedHistory.status, 200);
  // The deletion is version 2 on top of the stored version 1. The entries below show it flagged as
  // deleted and with 0 bytes.
  EXPECT_EQ(VersionsOf(deletedHistory), (std::vector<std::int64_t>{2, 1}));
  EXPECT_EQ(deletedHistory.body["versions"][0]["deleted"], true);
  EXPECT_EQ(deletedHistory.body["versions"][0]["bytes"], 0);

  // A restore does not turn the version back: the content of version 1 becomes a new version 3 on
  // top of 1 and 2.
  auto restored = Restore(port, anna, "AB1234", 1);
  ASSERT_EQ(restored.status, 200) << restored.body.dump();
  EXPECT_EQ(restored.body, (json{{"message", "replaced"}, {"name", "AB1234"}, {"ok", true}, {"version", 3}}));
  // OLD99 is deleted at this point, so the message is "created" instead of "replaced". Its
  // numbering still goes on from the deletion's version 2 to 3.
  auto back = Restore(port, anna, "OLD99", 1);
  ASSERT_EQ(back.status, 200) << back.body.dump();
  EXPECT_EQ(back.body["message"], "created");
  EXPECT_EQ(back.body["version"], 3);
  // The two restores moved the mark from 4 to 6. OLD99 has left the deleted list because only its
  // present state is reported, not the deletion before it.
  EXPECT_EQ(Changes(port, anna, 4).body,
            (json{{"mark", 6},
                  {"changed", {{{"name", "AB1234"}, {"version", 3}}, {{"name", "OLD99"}, {"version", 3}}}},
                  {"deleted", json::array()}}));

  struct Refusal {
    const char* what;
    std::string path;
    json body;
    int status;
    std::string code;
  };
  // The rows rely on the state built above: version 2 of OLD99 is its deletion, which has no
  // content to bring back, and AB1234 has only versions 1 to 3, so 9 does not exist. The 1 is
  // widened to 64 bits before the shift because shifting a plain int by 53 is undefined.
  const std::vector<Refusal> refusals = {
      {"since below 0", "/v1/objects/changes", json{{"entity", anna.entity}, {"since", -1}}, 400, "invalid_request"},
      {"since not a number", "/v1/objects/changes", json{{"entity", anna.entity}, {"since", "3"}}, 400,
       "invalid_request"},
      {"since past the range", "/v1/objects/changes", json{{"entity", anna.entity}, {"since", std::int64_t{1} << 53}},
       400, "invalid_request"},
      {"history without a name", "/v1/objects/history", json{{"entity", anna.entity}}, 400, "invalid_request"},
      {"restore without a version", "/v1/objects/restore", json{{"entity", anna.entity}, {"name", "AB1234"}}, 400,
       "invalid_request"},
      {"restore of a deletion", "/v1/objects/restore", json{{"entity", anna.entity}, {"name", "OLD99"}, {"version", 2}},
       404, "version_not_found"},
      {"restore of a version never made", "/v1/objects/restore",
       json{{"entity", anna.entity}, {"name", "AB1234"}, {"version", 9}}, 404, "version_not_found"},
      {"another account's entity", "/v1/objects/changes",
       json{{"entity", {{"id", std::string(32, 'a')}, {"type", "account"}}}}, 403, "forbidden"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    auto answer = PostJson(port, r.path, r.body.dump(), anna.token);
    EXPECT_EQ(answer.status, r.status) << answer.body.dump();
    // The empty default turns an answer without a code into a readable mismatch instead of an
    // exception, so the remaining rows still run.
    EXPECT_EQ(answer.body.value("code", ""), r.code);
  }
  for (const char* path : {"/v1/objects/changes", "/v1/objects/history", "/v1/objects/restore"}) {
    SCOPED_TRACE(path);
    // With a token, this body would be refused by history with 400 for its missing name. Expecting
    // 401 shows that the missing token takes precedence over a faulty body.
    EXPECT_EQ(PostJson(port, path, json{{"entity", anna.entity}}.dump()).status, 401) << "no token";
  }
}

// Each device on its own instance, one database: what one changes or restores, the other
// learns from the change mark, and the history is the same through both.
TEST(ServerHistory, TwoInstancesOnOnePostgresShareTheMarkAndTheVersions) {
  ASSERT_POSTGRES_STARTED();
  TempDir dir;
  PostgresTestDatabase db;
  // Both processes get the same URL and differ only in port and log, so whatever one learns of the
  // other must come through the database.
  TestServerProcess first(ServerArgs(db.Url()), dir.File("first.log"));
  TestServerProcess second(ServerArgs(db.Url()), dir.File("second.log"));
  auto onFirst = SignUpOnWire(first.Port(), "shared@example.org");
  const WireSession onSecond = SignInOnWire(second.Port(), "shared@example.org");

  ASSERT_EQ(Put(first.Port(), onFirst, "P1", "[1]").status, 200);
  auto seen = Changes(second.Port(), onSecond, 0);
  ASSERT_EQ(seen.status, 200);
  // The mark is taken from the answer and later steps count from it: the store of "[2]" makes it
  // mark + 1 and the restore mark + 2.
  const std::int64_t mark = seen.body["mark"];
  EXPECT_EQ(Changes(second.Port(), onSecond, mark).body["changed"], json::array());

  ASSERT_EQ(Put(first.Port(), onFirst, "P1", "[2]").status, 200);
  auto moved = Changes(second.Port(), onSecond, mark);
  EXPECT_EQ(moved.body["changed"], (json{{{"name", "P1"}, {"version", 2}}}));

  // A restore through the other instance, seen here.
  auto restored = Restore(second.Port(), onSecond, "P1", 1);
  ASSERT_EQ(restored.status, 200) << restored.body.dump();
  EXPECT_EQ(restored.body["version"], 3);
  // Asking from mark + 1 leaves out the store of "[2]", which this device made itself, so version
  // 3 can only be the restore made through the other instance.
  auto learnt = Changes(first.Port(), onFirst, mark + 1);
  EXPECT_EQ(learnt.body["changed"], (json{{{"name", "P1"}, {"version", 3}}}));
  auto read = PostJson(first.Port(), "/v1/objects/read", json{{"entity", onFirst.entity}}.dump(), onFirst.token);
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.body["objects"].at(0)["data"], "[1]");

  // Stores through both instances at once: each change moves the mark by one, none lost.
  constexpr int perInstance = 10;
  std::vector<std::thread> writers;
  for (const auto* target : {&first, &second}) {
    // The target pointer is copied because the loop variable moves on while the thread runs. The
    // rest is captured by reference and outlives the threads, which are joined before the test
    // goes on.
    writers.emplace_back([&, target] {
      const WireSession& session = target == &first ? onFirst : onSecond;
      for (int i = 0; i < perInstance; ++i) {
        // The names F0 to F9 and S0 to S9 never collide, while both threads also write P1, so the
        // run mixes independent stores with contested ones.
        const std::string name = (target == &first ? "F" : "S") + std::to_string(i);
        EXPECT_EQ(Put(target->Port(), session, name, "[0]").status, 200);
        EXPECT_EQ(Put(target->Port(), session, "P1", "[" + std::to_string(i) + "]").status, 200);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  auto after = Changes(first.Port(), onFirst, mark + 2);
  ASSERT_EQ(after.status, 200);
  // Two instances make ten rounds of two stores each, 40 changes in all, so the mark must end at
  // mark + 42. A lower value would mean that two concurrent stores shared one step.
  EXPECT_EQ(after.body["mark"], mark + 2 + 4 * perInstance);
  // P1 was stored 20 times but is listed once, next to the 20 new names, which gives 21.
  EXPECT_EQ(after.body["changed"].size(), 1u + 2 * perInstance);

  // The history is the same through either instance: the last 20 of P1's versions.
  auto history = History(second.Port(), onSecond, "P1");
  ASSERT_EQ(history.status, 200);
  EXPECT_EQ(VersionsOf(history), VersionsOf(History(first.Port(), onFirst, "P1")));
  ASSERT_EQ(VersionsOf(history).size(), 20u);
  // P1 had 3 versions before the threads and gained 20, so the newest is 23 although only 20 are
  // kept. A lower number would mean that concurrent stores took the same version.
  EXPECT_EQ(VersionsOf(history).front(), 3 + 2 * perInstance);
}

}  // namespace vornik::cloud::testing
