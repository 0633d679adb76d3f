/*
 * Checks how the server waits for a database that does not answer yet. NextPause is tested alone
 * as a table of pauses; OpenWhenReachable is then run with a fake opener, clock, pause and log, so
 * a wait of many seconds takes no real time. The fake records the pauses and lines, and the tests
 * compare them with the result: a store, a stop or a failure text.
 */
#include "cloud/server/DatabaseWait.h"

#include <gtest/gtest.h>

#include <map>

#include "cloud/SqliteStore.h"
#include "TestSupport.h"

namespace vornik::cloud {
namespace {

using namespace std::chrono_literals;

// The pause doubles with each failed try: after the sixth it would be 500 ms * 32 = 16 s, so the
// cap makes it 10 s. It is also cut to the time left, 20 s - 15.5 s = 4.5 s, and there is none
// once the limit is reached. The case with 1000 tries shows that the doubling must not overflow.
TEST(DatabaseWait, PausesDoubleFromHalfASecondUpToTenAndEndAtTheLimit) {
  struct Case {
    std::string label;
    int failedTries;
    WaitDuration elapsed;
    WaitDuration limit;
    std::optional<WaitDuration> pause;
  };
  const std::vector<Case> cases = {
      {"first", 1, 0ms, 60s, 500ms},
      {"second", 2, 500ms, 60s, 1s},
      {"third", 3, 1500ms, 60s, 2s},
      {"fifth", 5, 7500ms, 60s, 8s},
      {"sixth reaches the cap", 6, 15500ms, 60s, 10s},
      {"many", 1000, 20s, 3600s, 10s},
      {"shortened to the limit", 6, 15500ms, 20s, 4500ms},
      {"limit reached", 7, 20s, 20s, std::nullopt},
      {"past the limit", 3, 25s, 20s, std::nullopt},
      {"no wait", 1, 0ms, 0ms, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextPause(c.failedTries, c.elapsed, c.limit), c.pause) << c.label;
  }
}

// An opener that fails `failures` times (for ever when negative) with a reason that
// spans two lines, on a clock that only pauses move.
struct FakeDatabase {
  int failures = 0;
  int tries = 0;
  WaitDuration now{0};
  std::vector<WaitDuration> pauses;
  int stopAtPause = -1;  // the pause (0, 1, ...) at which a stop signal arrives
  std::vector<std::string> lines;
  testing::TempDir dir;

  // The callbacks hold a pointer to this object, so it must outlive the opening and stay where it
  // is.
  StoreOpening Opening(WaitDuration limit) {
    return {[this]() -> StoreResult<std::unique_ptr<Store>> {
              // A negative count fails without touching tries. With failures = 4, tries runs 0 to
              // 3 through the failing branch and the fifth call opens a real SQLite store.
              if (failures < 0 || tries++ < failures) {
                return Unexpected(StoreError{StoreError::Kind::Unavailable,
                                             "PostgreSQL connect failed: no such socket\n\tIs the server running?"});
              }
              return TRY(SqliteStore::Open({dir.File("up.sqlite"), 1000, 1}));
            },
            limit, [this] { return now; },
            [this](WaitDuration pause) {
              // Returning false reports the stop signal. The refused pause is not recorded and the
              // clock does not move.
              if (static_cast<int>(pauses.size()) == stopAtPause) {
                return false;
              }
              pauses.push_back(pause);
              now += pause;
              return true;
            },
            [this](std::string_view line) { lines.emplace_back(line); }};
  }
};

TEST(DatabaseWait, TriesAgainUntilTheDatabaseAnswersOrTheLimitPasses) {
  struct Case {
    std::string label;
    int failures;
    WaitDuration limit;
    int stopAtPause;
    bool opened;
    bool stopped;
    std::vector<WaitDuration> pauses;
    std::string failure;
  };
  // In the 20 s case the pauses add up to 0.5 + 1 + 2 + 4 + 8 = 15.5 s, the last is cut to 4.5 s,
  // and a seventh try is made at the limit. The line break and tab in the reason must come out as
  // one space.
  const std::vector<Case> cases = {
      {"answers at once", 0, 60s, -1, true, false, {}, ""},
      {"answers on the fifth try", 4, 60s, -1, true, false, {500ms, 1s, 2s, 4s}, ""},
      {"never within 20 s",
       -1,
       20s,
       -1,
       false,
       false,
       {500ms, 1s, 2s, 4s, 8s, 4500ms},
       "the database did not answer within 20 s (7 tries): PostgreSQL connect failed: no such socket Is the "
       "server running?"},
      {"no wait",
       -1,
       0s,
       -1,
       false,
       false,
       {},
       "cannot reach the database (not waiting: --db-wait-seconds 0): PostgreSQL connect failed: no such socket Is "
       "the server running?"},
      {"stopped in the third pause", -1, 60s, 2, false, true, {500ms, 1s}, ""},
  };
  for (const auto& c : cases) {
    FakeDatabase database;
    database.failures = c.failures;
    database.stopAtPause = c.stopAtPause;
    const OpenedStore opened = OpenWhenReachable(database.Opening(c.limit));
    EXPECT_EQ(opened.store != nullptr, c.opened) << c.label;
    EXPECT_EQ(opened.stopped, c.stopped) << c.label;
    EXPECT_EQ(database.pauses, c.pauses) << c.label;
    EXPECT_EQ(opened.failure, c.failure) << c.label;
    // One line for every try that another follows (or a stop ends), with its reason.
    const auto& lines = database.lines;
    // The line is written before the pause starts, so a stopped wait has one line more than
    // pauses: stopping in the third gives two pauses and three lines.
    const std::size_t expectedLines = c.stopped ? c.pauses.size() + 1 : c.pauses.size();
    ASSERT_EQ(lines.size(), expectedLines) << c.label;
    const std::map<WaitDuration, std::string> said = {{500ms, "0.5 s"}, {1s, "1 s"}, {2s, "2 s"},
                                                      {4s, "4 s"},      {8s, "8 s"}, {4500ms, "4.5 s"}};
    // Covers the pauses that were taken; the extra line of a stopped wait is only counted.
    for (std::size_t k = 0; k < c.pauses.size(); ++k) {
      EXPECT_EQ(lines[k], "waiting for the database: try " + std::to_string(k + 1) +
                              " failed: PostgreSQL connect failed: no such socket Is the server running?; "
                              "next try in " +
                              said.at(c.pauses[k]))
          << c.label;
    }
  }
}

TEST(DatabaseWait, ADatabaseThatCannotBeUsedIsNotWaitedFor) {
  FakeDatabase database;
  StoreOpening opening = database.Opening(60s);
  // Only the opener is replaced; the clock, the pauses and the log stay the fake's, so any waiting
  // would still be recorded.
  opening.open = []() -> StoreResult<std::unique_ptr<Store>> {
    return Unexpected(StoreError{StoreError::Kind::Incompatible,
                                 "the database has schema version 9, newer than this program knows (1)"});
  };
  const OpenedStore opened = OpenWhenReachable(opening);
  EXPECT_EQ(opened.store, nullptr);
  EXPECT_FALSE(opened.stopped);
  // The reason is passed on as it is, without the words about waiting that an unreachable database
  // gets.
  EXPECT_EQ(opened.failure, "the database has schema version 9, newer than this program knows (1)");
  EXPECT_TRUE(database.pauses.empty());
}

}  // namespace
}  // namespace vornik::cloud
