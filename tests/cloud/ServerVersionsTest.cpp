// Versions, base versions and conflicts on the wire of real vornik-server processes: the
// exchanges of docs/api.md, two instances on one PostgreSQL database, and a SIGKILL while
// two clients store on each other's versions.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;

std::vector<std::string> ServerArgs(const std::string& database) {
  return {"--db", database, "--hash-limits", "minimum", "--threads", "8"};
}

json Entry(const std::string& name, const std::string& data, std::optional<std::int64_t> base = std::nullopt) {
  json entry{{"name", name}, {"data", data}};
  if (base) entry["baseVersion"] = *base;
  return entry;
}

WireAnswer Store(int port, const WireSession& session, json entries) {
  return PostJson(port, "/v1/objects/store", json{{"entity", session.entity}, {"entries", std::move(entries)}}.dump(),
                  session.token);
}

json ReadAll(int port, const WireSession& session) {
  auto answer = PostJson(port, "/v1/objects/read", json{{"entity", session.entity}}.dump(), session.token);
  EXPECT_EQ(answer.status, 200) << answer.body.dump();
  return answer.body;
}

// The member names and types of a body, with every value replaced by its type: the
// shape docs/api.md shows.
json Shape(const json& value) {
  if (value.is_object()) {
    json shape = json::object();
    for (const auto& [key, member] : value.items()) shape[key] = Shape(member);
    return shape;
  }
  if (value.is_array()) {
    json shape = json::array();
    for (const auto& item : value) shape.push_back(Shape(item));
    return shape;
  }
  return value.type_name();
}

TEST(ServerVersions, TheExchangesOfTheWireDescription) {
  TempDir dir;
  TestServerProcess server(ServerArgs("sqlite:" + dir.File("versions.sqlite")), dir.File("log"));
  const int port = server.Port();
  auto anna = SignUpOnWire(port, "anna@example.org");
  const std::string doc = R"({"boxNames":[]})";
  const std::string otherDoc = R"({"boxNames":["Nav"]})";

  struct Step {
    const char* what;
    json entries;
    int status;
    json expected;  // the whole answer, or (for errors) its code and conflicts
  };
  const std::vector<Step> steps = {
      {"created without a base", json::array({Entry("AB1234", doc), Entry("OLD99", doc)}), 200,
       json{{"results",
             {{{"message", "created"}, {"name", "AB1234"}, {"ok", true}, {"version", 1}},
              {{"message", "created"}, {"name", "OLD99"}, {"ok", true}, {"version", 1}}}}}},
      {"replaced at its base, deleted at its base",
       json::array({Entry("AB1234", otherDoc, 1), json{{"name", "OLD99"}, {"delete", true}, {"baseVersion", 1}}}), 200,
       json{{"results",
             {{{"message", "replaced"}, {"name", "AB1234"}, {"ok", true}, {"version", 2}},
              {{"message", "deleted"}, {"name", "OLD99"}, {"ok", true}, {"version", 2}}}}}},
      {"repeat of the store after a lost answer", json::array({Entry("AB1234", otherDoc, 1)}), 200,
       json{{"results", {{{"message", "replaced"}, {"name", "AB1234"}, {"ok", true}, {"version", 2}}}}}},
      {"stale base: nothing applied, the current object in the answer",
       json::array({Entry("NEW1", doc), Entry("AB1234", doc, 1)}), 409,
       json{{"code", "version_conflict"},
            {"conflicts", {{{"name", "AB1234"}, {"code", "version_conflict"}, {"version", 2}, {"data", otherDoc}}}}}},
      {"a late save of the deleted object", json::array({Entry("OLD99", doc, 1)}), 409,
       json{{"code", "deleted"}, {"conflicts", {{{"name", "OLD99"}, {"code", "deleted"}, {"version", 2}}}}}},
      {"stored again on the deletion's version", json::array({Entry("OLD99", doc, 2)}), 200,
       json{{"results", {{{"message", "created"}, {"name", "OLD99"}, {"ok", true}, {"version", 3}}}}}},
      {"baseVersion not a number", json::array({json{{"name", "AB1234"}, {"data", doc}, {"baseVersion", "2"}}}), 400,
       json{{"code", "invalid_request"}}},
      {"baseVersion past the range", json::array({Entry("AB1234", doc, std::int64_t{1} << 53)}), 400,
       json{{"code", "invalid_request"}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    auto answer = Store(port, anna, step.entries);
    ASSERT_EQ(answer.status, step.status) << answer.body.dump();
    if (step.status == 200) {
      EXPECT_EQ(answer.body, step.expected);
      continue;
    }
    EXPECT_EQ(answer.body.value("code", ""), step.expected["code"]);
    EXPECT_TRUE(answer.body["message"].is_string());
    if (!step.expected.contains("conflicts")) continue;
    ASSERT_TRUE(answer.body["conflicts"].is_array()) << answer.body.dump();
    json conflicts = answer.body["conflicts"];
    for (auto& conflict : conflicts) {
      EXPECT_TRUE(conflict["changedAtMs"].is_number_integer());
      EXPECT_GT(conflict["changedAtMs"].get<std::int64_t>(), 1'700'000'000'000);
      conflict.erase("changedAtMs");
    }
    EXPECT_EQ(conflicts, step.expected["conflicts"]);
  }

  // The read: every object with its version and the time of its change, members in the
  // order the description shows.
  const json read = ReadAll(port, anna);
  ASSERT_EQ(read["objects"].size(), 2u);
  EXPECT_EQ(Shape(read["objects"][0]),
            (json{{"changedAtMs", "number"}, {"data", "string"}, {"name", "string"}, {"version", "number"}}));
  EXPECT_EQ(read["objects"][0]["name"], "AB1234");
  EXPECT_EQ(read["objects"][0]["version"], 2);
  EXPECT_EQ(read["objects"][1]["name"], "OLD99");
  EXPECT_EQ(read["objects"][1]["version"], 3);
  EXPECT_EQ(read["objects"][1]["data"], doc);
}

// Each device on its own instance, one database: a store based on a version the other
// instance has replaced is refused all the same.
TEST(ServerVersions, TwoInstancesOnOnePostgresSeeEachOthersVersions) {
  ASSERT_POSTGRES_STARTED();
  TempDir dir;
  PostgresTestDatabase db;
  TestServerProcess first(ServerArgs(db.Url()), dir.File("first.log"));
  TestServerProcess second(ServerArgs(db.Url()), dir.File("second.log"));
  auto onFirst = SignUpOnWire(first.Port(), "shared@example.org");
  // The same account, signed in through the other instance.
  const WireSession onSecond = SignInOnWire(second.Port(), "shared@example.org");

  ASSERT_EQ(Store(first.Port(), onFirst, json::array({Entry("P1", "[1]")})).status, 200);
  const json seenBySecond = ReadAll(second.Port(), onSecond);
  ASSERT_EQ(seenBySecond["objects"].at(0)["version"], 1);

  auto firstEdit = Store(first.Port(), onFirst, json::array({Entry("P1", "[\"first\"]", 1)}));
  ASSERT_EQ(firstEdit.status, 200) << firstEdit.body.dump();
  auto secondEdit = Store(second.Port(), onSecond, json::array({Entry("P1", "[\"second\"]", 1)}));
  ASSERT_EQ(secondEdit.status, 409) << secondEdit.body.dump();
  EXPECT_EQ(secondEdit.body["code"], "version_conflict");
  EXPECT_EQ(secondEdit.body["conflicts"].at(0)["version"], 2);
  EXPECT_EQ(secondEdit.body["conflicts"].at(0)["data"], "[\"first\"]");

  // The first device deletes; the second one's save on the version it knew is refused.
  ASSERT_EQ(
      PostJson(first.Port(), "/v1/objects/store",
               json{{"entity", onFirst.entity}, {"entries", {{{"name", "P1"}, {"delete", true}, {"baseVersion", 2}}}}}
                   .dump(),
               onFirst.token)
          .status,
      200);
  auto lateSave = Store(second.Port(), onSecond, json::array({Entry("P1", "[\"second\"]", 2)}));
  ASSERT_EQ(lateSave.status, 409) << lateSave.body.dump();
  EXPECT_EQ(lateSave.body["code"], "deleted");
  EXPECT_TRUE(ReadAll(first.Port(), onFirst)["objects"].empty());
}

// Two clients keep storing one object, each on the version it last saw (refreshing it
// from a conflict's answer), while the server is killed. Every acknowledged store made
// a version of its own, one above its base; the object that survives is the newest
// acknowledged version or one made after it, never an older one: nothing acknowledged
// was silently overwritten.
void KillDuringConflictingStores(const std::string& database, TempDir& dir) {
  auto server = std::make_unique<TestServerProcess>(ServerArgs(database), dir.File("log"));
  const int port = server->Port();
  auto session = SignUpOnWire(port, "race@example.org");
  ASSERT_EQ(Store(port, session, json::array({Entry("P", "[0]")})).status, 200);

  std::mutex mutex;
  std::map<std::int64_t, std::string> acknowledged;  // version -> data
  int refused = 0;
  std::atomic<bool> stop{false};
  auto client = [&](int who) {
    std::int64_t base = 1;
    for (int n = 0; !stop; ++n) {
      const std::string data = "[" + std::to_string(who) + "," + std::to_string(n) + "]";
      auto answer = Store(port, session, json::array({Entry("P", data, base)}));
      std::lock_guard lock(mutex);
      if (answer.status == 200) {
        const std::int64_t version = answer.body["results"][0]["version"];
        EXPECT_EQ(version, base + 1) << data;
        EXPECT_TRUE(acknowledged.emplace(version, data).second) << "version " << version << " acknowledged twice";
        base = version;
      } else if (answer.status == 409) {
        ++refused;
        base = answer.body["conflicts"][0]["version"];
      } else if (answer.status == 0) {
        return;  // the server is gone
      }
    }
  };
  std::thread a(client, 1);
  std::thread b(client, 2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(mutex);
      if (acknowledged.size() >= 100 && refused >= 10) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  server->Kill(SIGKILL);
  stop = true;
  a.join();
  b.join();
  ASSERT_GE(acknowledged.size(), 100u) << "too few stores acknowledged before the kill";
  ASSERT_GE(refused, 10) << "the clients never met each other's versions";

  server = std::make_unique<TestServerProcess>(ServerArgs(database), dir.File("log"));
  const json read = ReadAll(server->Port(), session);
  ASSERT_EQ(read["objects"].size(), 1u);
  const std::int64_t survivor = read["objects"][0]["version"];
  const std::int64_t newest = acknowledged.rbegin()->first;
  ASSERT_GE(survivor, newest);
  if (survivor == newest) {
    EXPECT_EQ(read["objects"][0]["data"], acknowledged.rbegin()->second);
  }
}

TEST(ServerVersions, SigkillDuringConflictingStoresOnSqliteOverwritesNoAcknowledgedStore) {
  TempDir dir;
  KillDuringConflictingStores("sqlite:" + dir.File("conflicts.sqlite"), dir);
}

TEST(ServerVersions, SigkillDuringConflictingStoresOnPostgresOverwritesNoAcknowledgedStore) {
  ASSERT_POSTGRES_STARTED();
  TempDir dir;
  PostgresTestDatabase db;
  KillDuringConflictingStores(db.Url(), dir);
}

}  // namespace
}  // namespace vornik::cloud::testing
