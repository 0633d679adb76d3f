// The account's change mark, what moved since one, and the kept versions of each object
// with their restore, on each store (instantiated for SQLite and PostgreSQL by their test
// programs through the ServiceBehaviour fixture).
#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "cloud/Limits.h"
#include "ServiceBehaviourSuite.h"

namespace vornik::cloud::testing {
namespace {

using Entries = std::vector<ObjectEntry>;
using Names = std::vector<std::string>;

// Without a base the entry is stored over whatever version is there; with one it is refused when
// the object has moved on, unless it repeats the data already stored.
ObjectEntry Put(const std::string& name, const std::string& data, std::optional<std::int64_t> base = std::nullopt) {
  return {name, data, false, base};
}

// A deletion carries no data, and its base works as for a store.
ObjectEntry Delete(const std::string& name, std::optional<std::int64_t> base = std::nullopt) {
  return {name, std::nullopt, true, base};
}

// Keeps the order of the answer, so comparing the result with a list checks the order as well as
// the names.
Names ChangedNames(const ObjectChanges& changes) {
  Names names;
  for (const auto& moved : changes.changed) names.push_back(moved.name);
  return names;
}

// A JSON text of exactly `bytes` bytes.
std::string DocumentOf(std::size_t bytes, char fill) { return "[\"" + std::string(bytes - 4, fill) + "\"]"; }

}  // namespace

TEST_P(ServiceBehaviour, TheChangeMarkTellsWhatMovedSinceIt) {
  auto s = Account("marks@example.org");
  // A failed read is recorded as a test failure and gives an empty answer, so the checks after it
  // still run.
  auto changes = [&](std::int64_t since) {
    auto answer = service->ReadChanges(s.sessionToken, s.entity, since);
    EXPECT_TRUE(answer.Ok()) << (answer.Ok() ? "" : answer.Error().message);
    return answer.Ok() ? answer.Value() : ObjectChanges{};
  };
  auto storeAll = [&](const Entries& entries) { return service->StoreObjects(s.sessionToken, s.entity, entries).Ok(); };

  const ObjectChanges fresh = changes(0);
  EXPECT_EQ(fresh.mark, 0);
  EXPECT_TRUE(fresh.complete);
  EXPECT_TRUE(fresh.changed.empty());

  ASSERT_TRUE(storeAll({Put("A", "[1]"), Put("B", "[1]"), Put("C", "[1]")}));
  const std::int64_t afterFirst = changes(0).mark;
  EXPECT_EQ(afterFirst, 1) << "one store moves the mark by one, however many entries it has";

  struct MarkCase {
    const char* what;
    Entries entries;  // the next store; empty: none
    bool storeOk;
    bool moves;     // whether the mark moves
    Names changed;  // what a device at the mark before learns
    Names deleted;
  };
  // The cases build on each other and must stay in this order. A, B and C start at version 1 and
  // mark 1; the store of B moves the mark to 2, the delete of C to 3, and the last case to 4. The
  // repeat is accepted although its base 1 is old, because B already holds "[2]"; A on base 7 is
  // refused because A is still at version 1.
  const std::vector<MarkCase> cases = {
      {"nothing stored: unchanged, no names", {}, true, false, {}, {}},
      {"one object moved: just that one", {Put("B", "[2]", 1)}, true, true, {"B"}, {}},
      {"a delete", {Delete("C", 1)}, true, true, {}, {"C"}},
      {"a repeat of the last store changes nothing", {Put("B", "[2]", 1)}, true, false, {}, {}},
      {"a delete of an absent object changes nothing", {Delete("C")}, true, false, {}, {}},
      {"a refused store changes nothing", {Put("A", "[9]", 7)}, false, false, {}, {}},
      {"two at once, one of them brought back", {Put("A", "[2]", 1), Put("C", "[2]")}, true, true, {"A", "C"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken afresh for each case, so the expected mark is relative to what the cases before it
    // left.
    const std::int64_t before = changes(0).mark;
    if (!c.entries.empty()) {
      EXPECT_EQ(storeAll(c.entries), c.storeOk);
    }
    const ObjectChanges moved = changes(before);
    EXPECT_EQ(moved.mark, c.moves ? before + 1 : before);
    // The mark asked from is one the account has had, so the answer lists only differences, even
    // when there are none.
    EXPECT_FALSE(moved.complete);
    EXPECT_EQ(ChangedNames(moved), c.changed);
    EXPECT_EQ(moved.deleted, c.deleted);
    // The versions told with the changes must be those a full read gives, or a device would send
    // its next store on a wrong base.
    if (!moved.changed.empty()) {
      auto read = service->ReadObjects(s.sessionToken, s.entity);
      ASSERT_TRUE(read.Ok());
      for (const auto& m : moved.changed) {
        auto object = std::find_if(read.Value().begin(), read.Value().end(), [&](auto& o) { return o.name == m.name; });
        ASSERT_NE(object, read.Value().end());
        EXPECT_EQ(object->version, m.version) << m.name;
      }
    }
  }

  // From the first mark: what moved since, each name once, at its newest version.
  const ObjectChanges sinceFirst = changes(afterFirst);
  // A and C moved last, at mark 4, and B at mark 2, yet the names do not come in the order of
  // their moves.
  EXPECT_EQ(ChangedNames(sinceFirst), (Names{"A", "B", "C"}));
  EXPECT_TRUE(sinceFirst.deleted.empty()) << "C was deleted and stored again";
  // A mark the account never had (a device that knew another database) gets everything.
  const ObjectChanges ahead = changes(changes(0).mark + 5);
  // The account stands at mark 4 and the question is from 9, so no difference can be worked out.
  EXPECT_TRUE(ahead.complete);
  EXPECT_EQ(ChangedNames(ahead), (Names{"A", "B", "C"})) << "in creation order, a deleted one at its new place";

  // Another account's mark and objects are its own.
  auto other = Account("other-marks@example.org");
  // A valid session does not open another account's entity: the answer is 403, not an empty list.
  auto refused = service->ReadChanges(other.sessionToken, s.entity, 0);
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error().status, 403);
  auto otherChanges = service->ReadChanges(other.sessionToken, other.entity, 0);
  ASSERT_TRUE(otherChanges.Ok());
  EXPECT_EQ(otherChanges.Value().mark, 0);
  EXPECT_TRUE(otherChanges.Value().changed.empty());
}

TEST_P(ServiceBehaviour, ADeviceBehindAForgottenDeletionGetsTheWholeList) {
  auto s = Account("forgotten@example.org");
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("Keep", "[1]"), Put("Gone", "[1]")}).Ok());
  // This is the mark of a device that has seen both objects but not the deletion that follows.
  const std::int64_t old = service->ReadChanges(s.sessionToken, s.entity, 0).Value().mark;
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Delete("Gone")}).Ok());
  // While the tombstone is there, the same old mark still gets the deletion by name.
  EXPECT_EQ(service->ReadChanges(s.sessionToken, s.entity, old).Value().deleted, Names{"Gone"});

  // Past the tombstone's time a sign-in purges it, with its versions.
  clock.Advance(settings.tombstoneLifetimeMs + 1000);
  auto again = service->SignIn("forgotten@example.org", "correct horse", "client-a");
  ASSERT_TRUE(again.Ok());
  // The calls below go on with the session of the new sign-in.
  s = again.Value();
  auto behind = service->ReadChanges(s.sessionToken, s.entity, old);
  ASSERT_TRUE(behind.Ok());
  EXPECT_TRUE(behind.Value().complete) << "the deletion it missed is forgotten: it must compare the whole list";
  EXPECT_EQ(ChangedNames(behind.Value()), Names{"Keep"});
  EXPECT_TRUE(behind.Value().deleted.empty());
  auto history = service->ReadHistory(s.sessionToken, s.entity, "Gone");
  ASSERT_TRUE(history.Ok());
  EXPECT_TRUE(history.Value().empty()) << "the versions go with the tombstone";
  // A device that saw the deletion is not sent the whole list.
  const std::int64_t now = behind.Value().mark;
  // The mark that came with the whole list is good for differences again, so a device does not
  // fetch everything twice.
  auto current = service->ReadChanges(s.sessionToken, s.entity, now);
  ASSERT_TRUE(current.Ok());
  EXPECT_FALSE(current.Value().complete);
}

TEST_P(ServiceBehaviour, EachObjectKeepsItsLastTwentyVersions) {
  auto s = Account("history@example.org");
  const std::size_t kept = limits::HistoryVersionsMax;
  // One store more than is kept, so that exactly the first version is dropped. Version v has 10 +
  // v bytes and a time of its own, which lets the checks below tell the versions apart by size and
  // time.
  for (std::size_t v = 1; v <= kept + 1; ++v) {
    clock.Advance(1000);
    ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("P", DocumentOf(10 + v, 'x'))}).Ok()) << v;
  }
  auto history = service->ReadHistory(s.sessionToken, s.entity, "P");
  ASSERT_TRUE(history.Ok());
  ASSERT_EQ(history.Value().size(), kept);
  for (std::size_t i = 0; i < kept; ++i) {
    const ObjectVersionInfo& version = history.Value()[i];
    const auto expected = static_cast<std::int64_t>(kept + 1 - i);  // newest first: 21 ... 2
    EXPECT_EQ(version.version, expected);
    // For i = 0 this is version 21 with 31 bytes; for i = 19 it is version 2 with 12 bytes.
    EXPECT_EQ(version.bytes, 10 + expected);
    // The clock has not moved since the last store, so each step back in the list is 1000 ms
    // older.
    EXPECT_EQ(version.changedAtMs, clock.NowMs() - static_cast<std::int64_t>(i) * 1000);
    EXPECT_FALSE(version.deleted);
  }

  struct RestoreCase {
    const char* what;
    std::string name;
    std::int64_t version;
    int status;  // 0: ok
    std::string code;
  };
  // A well-formed request for a version that is not kept gets 404, whether it was dropped or never
  // existed; a version or name that cannot be valid gets 400.
  const std::vector<RestoreCase> refusals = {
      {"a version that was dropped", "P", 1, 404, "version_not_found"},
      {"a version that never was", "P", 99, 404, "version_not_found"},
      {"an object that never was", "Q", 1, 404, "version_not_found"},
      {"version 0", "P", 0, 400, "invalid_request"},
      {"an empty name", "", 1, 400, "invalid_request"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.what);
    auto answer = service->RestoreVersion(s.sessionToken, s.entity, c.name, c.version);
    ASSERT_FALSE(answer.Ok());
    EXPECT_EQ(answer.Error().status, c.status);
    EXPECT_EQ(answer.Error().code, c.code);
  }

  // Restoring makes a new version with the old data; other devices learn of it.
  const std::int64_t mark = service->ReadChanges(s.sessionToken, s.entity, 0).Value().mark;
  auto restored = service->RestoreVersion(s.sessionToken, s.entity, "P", 5);
  ASSERT_TRUE(restored.Ok()) << restored.Error().message;
  // Versions only go up: restoring 5 after 21 stores gives 22, not 5 again.
  EXPECT_EQ(restored.Value().version, 22);
  EXPECT_EQ(restored.Value().message, "replaced");
  auto read = service->ReadObjects(s.sessionToken, s.entity);
  ASSERT_TRUE(read.Ok());
  ASSERT_EQ(read.Value().size(), 1u);
  // Version 5 was stored with 10 + 5 = 15 bytes.
  EXPECT_EQ(read.Value()[0].data, DocumentOf(15, 'x'));
  EXPECT_EQ(read.Value()[0].version, 22);
  auto moved = service->ReadChanges(s.sessionToken, s.entity, mark);
  EXPECT_EQ(ChangedNames(moved.Value()), Names{"P"});
  auto after = service->ReadHistory(s.sessionToken, s.entity, "P").Value();
  ASSERT_EQ(after.size(), kept);
  EXPECT_EQ(after.front().version, 22);
  // The restored version takes a place in the history too, so version 2 drops out and 22 down to 3
  // remain.
  EXPECT_EQ(after.back().version, 3);
}

TEST_P(ServiceBehaviour, ADeletedObjectKeepsItsVersionsAndComesBackByARestore) {
  auto s = Account("deleted-history@example.org");
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("P", "[1]")}).Ok());
  // Both stores happen at the same clock time, and the deletion comes 1000 ms later; the expected
  // times below rest on this.
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("P", "[1,2]", 1)}).Ok());
  clock.Advance(1000);
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Delete("P", 2)}).Ok());
  auto history = service->ReadHistory(s.sessionToken, s.entity, "P");
  ASSERT_TRUE(history.Ok());
  // The deletion is listed as a version of its own with 0 bytes; "[1,2]" has 5 bytes and "[1]" has
  // 3.
  const std::vector<ObjectVersionInfo> expected = {
      {3, clock.NowMs(), 0, true}, {2, clock.NowMs() - 1000, 5, false}, {1, clock.NowMs() - 1000, 3, false}};
  EXPECT_EQ(history.Value(), expected);

  auto deletion = service->RestoreVersion(s.sessionToken, s.entity, "P", 3);
  ASSERT_FALSE(deletion.Ok());
  EXPECT_EQ(deletion.Error().code, "version_not_found") << "a deletion has no data to restore";

  auto back = service->RestoreVersion(s.sessionToken, s.entity, "P", 2);
  ASSERT_TRUE(back.Ok()) << back.Error().message;
  // The object was absent, so the restore counts as a creation, but its version goes on from the
  // deletion's 3 to 4.
  EXPECT_EQ(back.Value().message, "created");
  EXPECT_EQ(back.Value().version, 4);
  auto read = service->ReadObjects(s.sessionToken, s.entity).Value();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].data, "[1,2]");

  // A restore that would pass the object cap is refused as any store.
  settings.maxObjectsPerEntity = 1;
  Reopen();
  // P must go first: with a cap of 1, Other gets the only place because a tombstone takes none.
  // Bringing P back would then make two live objects.
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Delete("P")}).Ok());
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {Put("Other", "[]")}).Ok());
  auto full = service->RestoreVersion(s.sessionToken, s.entity, "P", 2);
  ASSERT_FALSE(full.Ok());
  EXPECT_EQ(full.Error().code, "object_limit");
}

TEST_P(ServiceBehaviour, AnAccountsVersionsKeepToItsByteBudget) {
  // The test stores sixteen objects side by side, so the cap must allow them.
  settings.maxObjectsPerEntity = 16;
  Reopen();
  auto s = Account("budget@example.org");
  const std::size_t bytes = limits::ObjectDataMaxBytes;
  // Sixteen objects at the data limit, stored seven times: about 9 MiB of versions.
  for (int round = 0; round < 7; ++round) {
    Entries entries;
    // Each round fills the documents with its own letter, so the data differs from one version to
    // the next.
    for (int i = 0; i < 16; ++i) entries.push_back(Put("O" + std::to_string(i), DocumentOf(bytes, 'a' + round)));
    clock.Advance(1000);
    ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, entries).Ok()) << round;
  }
  std::int64_t total = 0;
  int firstsDropped = 0;
  // The budget is for the account, so the sum runs over the histories of all sixteen objects,
  // their current versions included.
  for (int i = 0; i < 16; ++i) {
    auto history = service->ReadHistory(s.sessionToken, s.entity, "O" + std::to_string(i));
    ASSERT_TRUE(history.Ok());
    ASSERT_FALSE(history.Value().empty());
    EXPECT_EQ(history.Value().front().version, 7) << "the current version is never dropped";
    // The oldest go first: what is kept runs from the newest down without a gap.
    EXPECT_GE(history.Value().size(), 6u) << i;
    // Seven stores give versions 7 to 1. With all seven kept the last is 8 - 7 = 1; with six it is
    // 8 - 6 = 2, and a gap would break this sum.
    EXPECT_EQ(history.Value().back().version, 8 - static_cast<std::int64_t>(history.Value().size())) << i;
    // Counts the objects that lost their version 1.
    firstsDropped += history.Value().back().version == 2 ? 1 : 0;
    for (const auto& version : history.Value()) total += version.bytes;
  }
  EXPECT_LE(total, limits::HistoryBytesPerAccount);
  // All the versions here have the same size, so a total more than one document under the budget
  // would mean that one was dropped needlessly.
  EXPECT_GT(total, limits::HistoryBytesPerAccount - static_cast<std::int64_t>(bytes)) << "no more dropped than needed";
  // At least one version must have been dropped, or the budget was never put to the test.
  EXPECT_GT(firstsDropped, 0);

  // Another account's versions are not touched by this one's budget.
  auto other = Account("budget-other@example.org");
  ASSERT_TRUE(service->StoreObjects(other.sessionToken, other.entity, {Put("X", "[1]")}).Ok());
  ASSERT_TRUE(service->StoreObjects(other.sessionToken, other.entity, {Put("X", "[2]")}).Ok());
  // Both versions of X are still there, although the first account has used up its own budget.
  EXPECT_EQ(service->ReadHistory(other.sessionToken, other.entity, "X").Value().size(), 2u);
}

}  // namespace vornik::cloud::testing
