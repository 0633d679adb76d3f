// Object versions, base versions and tombstones, on each store (the suite is instantiated
// for SQLite and PostgreSQL by their test programs).
#include <optional>
#include <string>
#include <vector>

#include "cloud/Limits.h"
#include "ServiceBehaviourSuite.h"

namespace vornik::cloud::testing {
namespace {

using Entries = std::vector<ObjectEntry>;

ObjectEntry Put(const std::string& name, const std::string& data, std::optional<std::int64_t> base = std::nullopt) {
  return {name, data, false, base};
}

ObjectEntry Delete(const std::string& name, std::optional<std::int64_t> base = std::nullopt) {
  return {name, std::nullopt, true, base};
}

// Where the object "P" stands before the case's entry.
enum class Before {
  Neither,  // never stored
  AtTwo,    // stored twice: version 2, data [2]
  Deleted,  // stored twice, then deleted: its tombstone is version 3
};

struct VersionCase {
  const char* what;
  Before before;
  ObjectEntry entry;
  std::string code;      // empty: ok
  std::string message;   // when ok
  std::int64_t version;  // the answer's: the entry's result, or the conflict's
  std::optional<std::string> conflictData;
  std::optional<std::string> dataAfter;  // "P" read afterwards; nothing: absent
  std::int64_t versionAfter;
};

std::optional<StoredObject> Find(const std::vector<StoredObject>& objects, const std::string& name) {
  for (const auto& object : objects) {
    if (object.name == name) return object;
  }
  return std::nullopt;
}

}  // namespace

TEST_P(ServiceBehaviour, StoresAndDeletesKeepToTheirBaseVersion) {
  const std::vector<VersionCase> cases = {
      {"store at the base", Before::AtTwo, Put("P", "[3]", 2), "", "replaced", 3, {}, "[3]", 3},
      {"store on an older base", Before::AtTwo, Put("P", "[3]", 1), "version_conflict", "", 2, "[2]", "[2]", 2},
      {"store on a newer base", Before::AtTwo, Put("P", "[3]", 7), "version_conflict", "", 2, "[2]", "[2]", 2},
      {"store without a base", Before::AtTwo, Put("P", "[3]"), "", "replaced", 3, {}, "[3]", 3},
      {"repeat of the store that made the current version",
       Before::AtTwo,
       Put("P", "[2]", 1),
       "",
       "replaced",
       2,
       {},
       "[2]",
       2},
      {"store without a base, never stored", Before::Neither, Put("P", "[1]"), "", "created", 1, {}, "[1]", 1},
      {"store on a base of an object that is not there",
       Before::Neither,
       Put("P", "[1]", 4),
       "deleted",
       "",
       0,
       {},
       {},
       0},
      {"delete at the base", Before::AtTwo, Delete("P", 2), "", "deleted", 3, {}, {}, 0},
      {"delete on an older base", Before::AtTwo, Delete("P", 1), "version_conflict", "", 2, "[2]", "[2]", 2},
      {"delete without a base", Before::AtTwo, Delete("P"), "", "deleted", 3, {}, {}, 0},
      {"delete again after the deletion", Before::Deleted, Delete("P", 2), "", "not found", 3, {}, {}, 0},
      {"delete of an object never stored", Before::Neither, Delete("P", 1), "", "not found", 0, {}, {}, 0},
      {"store after the deletion on a base before it",
       Before::Deleted,
       Put("P", "[4]", 2),
       "deleted",
       "",
       3,
       {},
       {},
       0},
      {"store after the deletion on the deletion's version",
       Before::Deleted,
       Put("P", "[4]", 3),
       "",
       "created",
       4,
       {},
       "[4]",
       4},
      {"store after the deletion without a base", Before::Deleted, Put("P", "[4]"), "", "created", 4, {}, "[4]", 4},
  };
  int accountNumber = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = Account("versions" + std::to_string(++accountNumber) + "@example.org");
    if (c.before != Before::Neither) {
      ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("P", "[1]")}).Ok());
      ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("P", "[2]", 1)}).Ok());
    }
    if (c.before == Before::Deleted) {
      ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Delete("P")}).Ok());
    }
    clock.Advance(1000);
    auto answer = service->StoreObjects(s.sessionToken, s.entity, {c.entry});
    if (c.code.empty()) {
      ASSERT_TRUE(answer.Ok()) << answer.Error().code << ": " << answer.Error().message;
      ASSERT_EQ(answer.Value().size(), 1u);
      EXPECT_EQ(answer.Value()[0].message, c.message);
      EXPECT_EQ(answer.Value()[0].version, c.version);
    } else {
      ASSERT_FALSE(answer.Ok());
      EXPECT_EQ(answer.Error().status, 409);
      EXPECT_EQ(answer.Error().code, c.code);
      ASSERT_EQ(answer.Error().conflicts.size(), 1u);
      const ObjectConflict& conflict = answer.Error().conflicts[0];
      EXPECT_EQ(conflict.name, "P");
      EXPECT_EQ(conflict.code, c.code);
      EXPECT_EQ(conflict.version, c.version);
      EXPECT_EQ(conflict.data, c.conflictData);
      // The time of the object's last change (or of its deletion), before this entry.
      EXPECT_EQ(conflict.changedAtMs, c.version == 0 ? 0 : clock.NowMs() - 1000);
    }
    auto read = service->ReadObjects(s.sessionToken, s.entity);
    ASSERT_TRUE(read.Ok());
    auto object = Find(read.Value(), "P");
    ASSERT_EQ(object.has_value(), c.dataAfter.has_value());
    if (object) {
      EXPECT_EQ(object->data, *c.dataAfter);
      EXPECT_EQ(object->version, c.versionAfter);
      // An entry that changed the object gives it the store's time; one that changed
      // nothing (refused, or the repeat) leaves the time of the change before.
      const bool changed = c.before != Before::AtTwo || object->version != 2;
      EXPECT_EQ(object->changedAtMs, changed ? clock.NowMs() : clock.NowMs() - 1000);
    }
  }
}

TEST_P(ServiceBehaviour, OneStaleEntryRefusesTheWholeStore) {
  settings.maxObjectsPerEntity = 32;
  Reopen();
  auto s = Account("sixteen@example.org");
  Entries first;
  for (int i = 0; i < 16; ++i) first.push_back(Put("O" + std::to_string(i), "[1]"));
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, first).Ok());
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("O9", R"(["other device"])", 1)}).Ok());

  // Fifteen entries at their base and one (O9) on the version the other device replaced.
  Entries second;
  for (int i = 0; i < 16; ++i) second.push_back(Put("O" + std::to_string(i), "[2]", 1));
  auto refused = service->StoreObjects(s.sessionToken, s.entity, second);
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error().code, "version_conflict");
  ASSERT_EQ(refused.Error().conflicts.size(), 1u);
  EXPECT_EQ(refused.Error().conflicts[0].name, "O9");
  EXPECT_EQ(refused.Error().conflicts[0].version, 2);
  EXPECT_EQ(refused.Error().conflicts[0].data, R"(["other device"])");

  auto read = service->ReadObjects(s.sessionToken, s.entity);
  ASSERT_TRUE(read.Ok());
  ASSERT_EQ(read.Value().size(), 16u);
  for (const auto& object : read.Value()) {
    EXPECT_EQ(object.version, object.name == "O9" ? 2 : 1) << object.name;
    EXPECT_NE(object.data, "[2]") << object.name;
  }
}

TEST_P(ServiceBehaviour, TombstonesCountAgainstNoCapAndGoAfterTheirTime) {
  auto s = Account("tombstones@example.org");
  // Fill the cap, delete everything, fill it again: the tombstones take no place.
  for (int round = 0; round < 2; ++round) {
    Entries fill;
    for (std::size_t i = 0; i < settings.maxObjectsPerEntity; ++i) {
      fill.push_back(Put("R" + std::to_string(round) + "-" + std::to_string(i), "{}"));
    }
    ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, fill).Ok()) << round;
    Entries empty;
    for (const auto& entry : fill) empty.push_back(Delete(entry.name));
    ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, empty).Ok()) << round;
  }

  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("T", "[1]")}).Ok());
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Delete("T", 1)}).Ok());
  auto late = [&] { return service->StoreObjects(s.sessionToken, s.entity, {Put("T", "[1.5]", 1)}); };
  // The session outlives no month: the device signs in again (a sign-in purges every
  // entity's tombstones that are past their time).
  auto signInAgain = [&] {
    auto again = service->SignIn("tombstones@example.org", "correct horse", "client-a");
    ASSERT_TRUE(again.Ok());
    s = again.Value();
  };

  // Up to the last millisecond of its time the tombstone refuses the late store...
  clock.Advance(settings.tombstoneLifetimeMs);
  signInAgain();
  auto refused = late();
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error().code, "deleted");
  EXPECT_EQ(refused.Error().conflicts.at(0).version, 2);

  // ... after it the tombstone is gone: the base names an object that is not there,
  // still `deleted`, with no version left.
  clock.Advance(1);
  signInAgain();
  auto stillRefused = late();
  ASSERT_FALSE(stillRefused.Ok());
  EXPECT_EQ(stillRefused.Error().code, "deleted");
  EXPECT_EQ(stillRefused.Error().conflicts.at(0).version, 0);
  // Stored without a base, the name starts over.
  auto fresh = service->StoreObjects(s.sessionToken, s.entity, {Put("T", "[3]")});
  ASSERT_TRUE(fresh.Ok());
  EXPECT_EQ(fresh.Value().at(0).message, "created");
  EXPECT_EQ(fresh.Value().at(0).version, 1);
}

TEST_P(ServiceBehaviour, BaseVersionsOutsideTheRangeAreRefused) {
  auto s = Account("range@example.org");
  for (std::int64_t base : {std::int64_t{0}, std::int64_t{-1}, limits::VersionMax + 1}) {
    auto answer = service->StoreObjects(s.sessionToken, s.entity, {Put("P", "{}", base)});
    ASSERT_FALSE(answer.Ok()) << base;
    EXPECT_EQ(answer.Error().status, 400) << base;
    EXPECT_NE(answer.Error().message.find("baseVersion"), std::string::npos) << answer.Error().message;
  }
}

}  // namespace vornik::cloud::testing
