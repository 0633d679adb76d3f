// The decision for a store or delete entry whose first attempt (at its base version, or at
// any without one) changed nothing, from what the entry found of its object.
#include "cloud/ObjectVersions.h"

#include <gtest/gtest.h>

namespace vornik::cloud {
namespace {

using Action = EntryDecision::Action;
using Kind = ObjectState::Kind;

TEST(DecideMissedEntry, EachFindingGivesItsAnswer) {
  const ObjectState live{Kind::Live, 5, 1000, "[5]"};
  const ObjectState tomb{Kind::Tombstone, 6, 2000, {}};
  const ObjectState neither{};
  struct Case {
    const char* what;
    ObjectEntry entry;
    ObjectState state;
    Action action;
    std::string message;   // when not refused
    std::int64_t version;  // the answer's, or the conflict's
    std::string code;      // when refused
  };
  const std::vector<Case> cases = {
      {"store on a stale base, other data", {"P", "[4]", false, 3}, live, Action::Refuse, "", 5, "version_conflict"},
      {"store on a stale base, the object's own data (a repeat)",
       {"P", "[5]", false, 4},
       live,
       Action::Keep,
       "replaced",
       5,
       ""},
      {"store on a tombstone, no base", {"P", "[7]", false}, tomb, Action::Create, "created", 7, ""},
      {"store on the tombstone's version", {"P", "[7]", false, 6}, tomb, Action::Create, "created", 7, ""},
      {"store on a version before the deletion", {"P", "[7]", false, 5}, tomb, Action::Refuse, "", 6, "deleted"},
      {"store, nothing there, no base", {"P", "[1]", false}, neither, Action::Create, "created", 1, ""},
      {"store, nothing there, on a base", {"P", "[1]", false, 2}, neither, Action::Refuse, "", 0, "deleted"},
      {"delete on a stale base", {"P", std::nullopt, true, 4}, live, Action::Refuse, "", 5, "version_conflict"},
      {"delete of a deleted object", {"P", std::nullopt, true, 5}, tomb, Action::Keep, "not found", 6, ""},
      {"delete of an object never stored", {"P", std::nullopt, true}, neither, Action::Keep, "not found", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryDecision decision = DecideMissedEntry(c.entry, c.state);
    ASSERT_EQ(decision.action, c.action);
    if (c.action == Action::Refuse) {
      EXPECT_EQ(decision.conflict.name, "P");
      EXPECT_EQ(decision.conflict.code, c.code);
      EXPECT_EQ(decision.conflict.version, c.version);
      EXPECT_EQ(decision.conflict.changedAtMs, c.state.changedAtMs);
      // The current data goes with a conflict only while the object lives.
      EXPECT_EQ(decision.conflict.data.has_value(), c.state.kind == Kind::Live);
    } else {
      EXPECT_EQ(decision.message, c.message);
      EXPECT_EQ(decision.version, c.version);
    }
  }
}

}  // namespace
}  // namespace vornik::cloud
