/*
 * Drives a backend client through two complete scenarios and checks the answers, so that different
 * clients can be held to the same behaviour. A call is given the callbacks of an Outcome,
 * DrainReplies then lets the answers arrive, and only after that are the Outcome's flags, value
 * and error read. Registration comes first, then the sign-in whose key the object calls need. The
 * expected counts and versions are exact, so the flows need a backend where their accounts do not
 * exist yet and the Score board is empty.
 */
#pragma once

#include <gtest/gtest.h>

#include "BackendDriver.h"

namespace vornik::backend::testing {

// The app's use of a backend client from registration to the leaderboard, checked the
// same way for the embedded and the remote client.
inline void RunAppFlow(BackendClient& client) {
  Outcome<Done> registered;
  // The address is registered with capitals and used in lower case at the sign-in below, which
  // succeeds only if both spellings mean the same account.
  client.Register({"Driver@Example.org", "seven chars", false}, registered.OnSuccess(), registered.OnError());
  EXPECT_EQ(registered.calls, 0) << "a reply arrived inside the call";
  EXPECT_EQ(client.Pending(), 1u);
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(registered.succeeded) << registered.error.ToString();

  Outcome<EntityKey> signedIn;
  client.SignIn("driver@example.org", "seven chars", signedIn.OnSuccess(), signedIn.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(signedIn.succeeded) << signedIn.error.ToString();
  const EntityKey key = signedIn.value;
  EXPECT_FALSE(key.id.empty());
  EXPECT_EQ(key.type, "account");

  // Each store waits for the one before: calls of a remote client travel side by side,
  // so only answered calls have a defined order.
  Outcome<StoreResult> first, second, removed;
  // The names are stored as WBA123, then AUD999, which is not alphabetical order. The read further
  // down expects them in this order, so a list sorted by name would fail there.
  client.StoreObjects(key, {{"WBA123", R"({"boxNames":["Nav"]})", false}}, first.OnSuccess(), first.OnError());
  ASSERT_TRUE(DrainReplies(client));
  client.StoreObjects(key, {{"AUD999", "{}", false}, {"OLD1", "{}", false}}, second.OnSuccess(), second.OnError());
  ASSERT_TRUE(DrainReplies(client));
  // A deletion is a store entry without data and with its last flag set. It must follow the answer
  // to the store that created OLD1, or there might be nothing to delete yet.
  client.StoreObjects(key, {{"OLD1", std::nullopt, true}}, removed.OnSuccess(), removed.OnError());
  // Exactly one call is pending, so the answered stores no longer count.
  EXPECT_EQ(client.Pending(), 1u);
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(first.succeeded) << first.error.ToString();
  EXPECT_EQ(first.value.ToString(), "[WBA123: ok (created)]");
  ASSERT_TRUE(second.succeeded);
  ASSERT_TRUE(removed.succeeded);
  EXPECT_EQ(removed.value.ToString(), "[OLD1: ok (deleted)]");

  Outcome<ObjectList> read;
  client.ReadObjects(key, read.OnSuccess(), read.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(read.succeeded) << read.error.ToString();
  // Three names were stored and OLD1 was deleted again, which leaves two.
  ASSERT_EQ(read.value.size(), 2u);
  EXPECT_EQ(read.value[0].name, "WBA123");
  EXPECT_EQ(read.value[0].data, R"({"boxNames":["Nav"]})");
  EXPECT_EQ(read.value[1].name, "AUD999");

  Outcome<Done> posted;
  // The score must be answered before the board is read, or the board could still be empty. The
  // odd id is plain data here and has to come back unchanged in the entry.
  client.UpdateCharacterStatistics("//TODO", {{"Score", 100}}, posted.OnSuccess(), posted.OnError());
  ASSERT_TRUE(DrainReplies(client));
  Outcome<std::vector<LeaderboardEntry>> board;
  client.ReadLeaderboard("Score", 0, 10, board.OnSuccess(), board.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(posted.succeeded) << posted.error.ToString();
  ASSERT_TRUE(board.succeeded) << board.error.ToString();
  ASSERT_EQ(board.value.size(), 1u);
  EXPECT_EQ(board.value[0].value, 100);
  EXPECT_EQ(board.value[0].characterId, "//TODO");

  // Service errors: another entity's key, a bad entry.
  Outcome<ObjectList> foreign;
  // These three calls may travel together because none depends on another's result: each is
  // refused whatever the order. One drain then collects all three answers.
  client.ReadObjects({"0123456789abcdef0123456789abcdef", "account"}, foreign.OnSuccess(), foreign.OnError());
  Outcome<StoreResult> bad;
  client.StoreObjects(key, {{"X", "not json", false}}, bad.OnSuccess(), bad.OnError());
  Outcome<EntityKey> wrong;
  client.SignIn("driver@example.org", "wrong password", wrong.OnSuccess(), wrong.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(foreign.failed);
  EXPECT_EQ(foreign.error.kind, BackendError::Kind::Service);
  // The client is signed in, so this is 403 for a key that is not its own, and not 401.
  EXPECT_EQ(foreign.error.status, 403);
  EXPECT_EQ(foreign.error.code, "forbidden");
  ASSERT_TRUE(bad.failed);
  EXPECT_EQ(bad.error.status, 400);
  EXPECT_NE(bad.error.message.find("not JSON"), std::string::npos) << bad.error.message;
  ASSERT_TRUE(wrong.failed);
  EXPECT_EQ(wrong.error.ToString(), "service error 401 wrong_credentials: wrong e-mail address or password");
  // Each refused call must have been answered exactly once, neither dropped nor reported twice.
  for (int calls : {foreign.calls, bad.calls, wrong.calls}) {
    EXPECT_EQ(calls, 1);
  }
}

// Following another device and the kept versions, the same way for both clients: the
// change mark's answers, a page's history and the restore of a deleted one.
inline void RunChangesAndHistoryFlow(BackendClient& client) {
  // This flow uses its own address, so its account stays apart from the one in RunAppFlow. A
  // failed registration is not checked here but shows up as a failed sign-in.
  Outcome<Done> registered;
  client.Register({"follow@example.org", "seven chars", false}, registered.OnSuccess(), registered.OnError());
  ASSERT_TRUE(DrainReplies(client));
  Outcome<EntityKey> signedIn;
  client.SignIn("follow@example.org", "seven chars", signedIn.OnSuccess(), signedIn.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(signedIn.succeeded) << signedIn.error.ToString();
  const EntityKey key = signedIn.value;
  // Waits for the answer before returning, so consecutive stores have a defined order and the
  // version numbers below can be predicted.
  const auto store = [&](const std::vector<StoreEntry>& entries) {
    Outcome<StoreResult> stored;
    client.StoreObjects(key, entries, stored.OnSuccess(), stored.OnError());
    EXPECT_TRUE(DrainReplies(client));
    EXPECT_TRUE(stored.succeeded) << stored.error.ToString();
  };
  // Returns a value, and the ASSERT macros work only in functions returning void, hence EXPECT.
  // After a failed read the flow goes on with whatever the Outcome's value holds.
  const auto changes = [&](std::int64_t since) {
    Outcome<ObjectChanges> read;
    client.ReadChanges(key, since, read.OnSuccess(), read.OnError());
    EXPECT_TRUE(DrainReplies(client));
    EXPECT_TRUE(read.succeeded) << read.error.ToString();
    return read.value;
  };

  store({{"P1", "[1]", false}, {"P2", "[1]", false}});
  // Asking since 0 gives the complete list, with both pages at version 1. Its mark is the starting
  // point for the next two reads.
  const ObjectChanges all = changes(0);
  EXPECT_TRUE(all.complete);
  EXPECT_EQ(all.changed, (std::vector<ObjectChanges::Moved>{{"P1", 1}, {"P2", 1}}));
  // Nothing was stored since this mark, so the mark stays the same, both lists are empty and the
  // answer does not claim to be complete.
  const ObjectChanges unchanged = changes(all.mark);
  EXPECT_EQ(unchanged.mark, all.mark);
  EXPECT_FALSE(unchanged.complete);
  EXPECT_TRUE(unchanged.changed.empty());
  EXPECT_TRUE(unchanged.deleted.empty());

  // The trailing 1 matches the version P2 got from the first store; this store takes it to 2.
  store({{"P2", "[2]", false, 1}});
  store({{"P1", std::nullopt, true}});
  const ObjectChanges moved = changes(all.mark);
  EXPECT_EQ(moved.changed, (std::vector<ObjectChanges::Moved>{{"P2", 2}}));
  // A deleted page is reported by name in this list and does not appear among the changed ones.
  EXPECT_EQ(moved.deleted, std::vector<std::string>{"P1"});

  Outcome<std::vector<ObjectVersion>> history;
  client.ReadHistory(key, "P1", history.OnSuccess(), history.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(history.succeeded) << history.error.ToString();
  ASSERT_EQ(history.value.size(), 2u);
  // The newest version comes first. The deletion counts as a version of its own: P1 was created as
  // 1 and deleted as 2.
  EXPECT_EQ(history.value[0].version, 2);
  EXPECT_TRUE(history.value[0].deleted);
  EXPECT_EQ(history.value[1].version, 1);
  // The three bytes are the text [1].
  EXPECT_EQ(history.value[1].bytes, 3);
  EXPECT_FALSE(history.value[1].deleted);

  Outcome<StoreEntryResult> restored;
  client.RestoreVersion(key, "P1", 1, restored.OnSuccess(), restored.OnError());
  Outcome<StoreEntryResult> refused;
  // Version 2 is the deletion and has no data to bring back, so it is refused as not found. Both
  // restores can be in flight together, since neither result depends on which is handled first.
  client.RestoreVersion(key, "P1", 2, refused.OnSuccess(), refused.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(restored.succeeded) << restored.error.ToString();
  // P1 was deleted at this point, so restoring it counts as creating it. The numbering goes on
  // from the deletion, 1, 2, 3, instead of reusing 1.
  EXPECT_EQ(restored.value.message, "created");
  EXPECT_EQ(restored.value.version, 3);
  ASSERT_TRUE(refused.failed);
  EXPECT_EQ(refused.error.status, 404);
  EXPECT_EQ(refused.error.code, "version_not_found");
  // Only the successful restore shows up as a change since the earlier mark; the refused one
  // leaves no trace.
  EXPECT_EQ(changes(moved.mark).changed, (std::vector<ObjectChanges::Moved>{{"P1", 3}}));
}

}  // namespace vornik::backend::testing
