/*
 * Checks how Statistics clamps, stores and announces its five values. Values reads them back in
 * AllStatTypes order, and Recorder registers a handler that takes the same reading while a
 * notification is running, so a test can compare what is stored with what handlers saw. Selectors
 * outside one..five are covered too: they act on the first statistic.
 */
#include <gtest/gtest.h>

#include <vector>

#include "score/Statistics.h"
#include "ScoreTestSupport.h"

namespace vornik::score {
namespace {

using Type = Statistics::Type;

std::vector<int> Values(const Statistics& stats) {
  std::vector<int> values;
  for (Type type : AllStatTypes) values.push_back(stats.GetStatAmount(type));
  return values;
}

// Counts notifications and records what the handlers saw at the moment they ran.
struct Recorder {
  // The handler captures this and is not removed, so the recorder has to stay at one address and
  // outlive the last change to the statistics.
  explicit Recorder(Statistics& statistics) : stats(statistics) {
    stats.AddStatsChangedHandler([this](const Statistics& sender, const EventArgs&) {
      senders.push_back(&sender);
      seen.push_back(Values(sender));
    });
  }
  Statistics& stats;
  std::vector<const Statistics*> senders;
  std::vector<std::vector<int>> seen;
};

TEST(Statistics, BoundsAreThreeAndTen) {
  EXPECT_EQ(Statistics::Min_Stat, 3);
  EXPECT_EQ(Statistics::Max_Stat, 10);
}

// Out-of-range arguments are pulled to the nearer bound, not rejected: -100 and 2 become 3, 11 and
// 1000 become 10.
TEST(Statistics, ConstructionClampsEveryValue) {
  Statistics stats(1, 3, 5, 7, 10);
  EXPECT_EQ(Values(stats), (std::vector<int>{3, 3, 5, 7, 10}));
  Statistics extremes(-100, 2, 11, 1000, 4);
  EXPECT_EQ(Values(extremes), (std::vector<int>{3, 3, 10, 10, 4}));
  EXPECT_EQ(Statistics::SingleStatistic(0).GetStatAmount(), 3);
  EXPECT_EQ(Statistics::SingleStatistic(12).GetStatAmount(), 10);
}

struct SetCase {
  Type type;
  int amount;
  std::vector<int> expected;  // all five values afterwards, starting from (5, 5, 5, 5, 5)
};

TEST(Statistics, SetStatAmountClampsIntoTheSelectedStatAndNotifiesOnce) {
  const std::vector<SetCase> cases = {
      {Type::one, 11, {10, 5, 5, 5, 5}},
      {Type::one, -5, {3, 5, 5, 5, 5}},
      {Type::one, 5, {5, 5, 5, 5, 5}},  // unchanged value still notifies
      {Type::two, 7, {5, 7, 5, 5, 5}},
      {Type::three, 3, {5, 5, 3, 5, 5}},
      {Type::four, 10, {5, 5, 5, 10, 5}},
      {Type::five, 2, {5, 5, 5, 5, 3}},
      {static_cast<Type>(5), 9, {9, 5, 5, 5, 5}},  // unknown selector acts on the first
      {static_cast<Type>(-1), 4, {4, 5, 5, 5, 5}},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << ::testing::PrintToString(c.type) << " amount " << c.amount);
    // Built anew for each case, so neither a value nor a notification count carries over into the
    // next one.
    Statistics stats(5, 5, 5, 5, 5);
    Recorder recorder(stats);
    stats.SetStatAmount(c.type, c.amount);
    EXPECT_EQ(Values(stats), c.expected);
    // Ends the test if the count is off, because the next checks index element 0.
    ASSERT_EQ(recorder.senders.size(), 1u);
    EXPECT_EQ(recorder.senders[0], &stats);
    // The handler runs after the value is stored.
    EXPECT_EQ(recorder.seen[0], c.expected);
  }
}

TEST(Statistics, IncreaseAndDecreaseStopAtTheBoundsButStillNotify) {
  Statistics stats(10, 3, 9, 4, 7);
  Recorder recorder(stats);
  stats.IncreaseStatAmount(Type::one);    // 10 stays 10
  stats.DecreaseStatAmount(Type::two);    // 3 stays 3
  stats.IncreaseStatAmount(Type::three);  // 9 -> 10
  stats.DecreaseStatAmount(Type::four);   // 4 -> 3
  stats.IncreaseStatAmount(Type::five);   // 7 -> 8
  EXPECT_EQ(Values(stats), (std::vector<int>{10, 3, 10, 3, 8}));
  EXPECT_EQ(recorder.senders.size(), 5u);
}

TEST(Statistics, NormalizedIsTheValueOverTenInSinglePrecision) {
  // Compared exactly, with no tolerance: 3 divided by 10 as floats rounds to the same value as the
  // literal 0.3f. The amounts 2 and 12 are first clamped to 3 and 10.
  const std::vector<std::pair<int, float>> cases = {{3, 0.3f}, {7, 0.7f}, {10, 1.0f}, {2, 0.3f}, {12, 1.0f}};
  for (const auto& [amount, expected] : cases) {
    Statistics stats(amount, 5, 5, 5, 5);
    EXPECT_EQ(stats.GetStatNormalized(Type::one), expected) << amount;
    EXPECT_EQ(stats.GetSingleStat(Type::one).GetStatNormalized(), expected) << amount;
  }
  Statistics stats(3, 4, 5, 6, 7);
  EXPECT_EQ(stats.GetStatNormalized(Type::five), 0.7f);
  // Selector 9 falls back to the first statistic, which holds 3.
  EXPECT_EQ(stats.GetStatNormalized(static_cast<Type>(9)), 0.3f);
}

TEST(Statistics, HandlersRunInOrderAndCanBeRemoved) {
  Statistics stats(5, 5, 5, 5, 5);
  std::vector<int> calls;
  auto first = stats.AddStatsChangedHandler([&](const Statistics&, const EventArgs&) { calls.push_back(1); });
  stats.AddStatsChangedHandler([&](const Statistics&, const EventArgs&) { calls.push_back(2); });
  stats.SetStatAmount(Type::two, 6);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  // Removal goes by the token that registration returned. The second handler stays, so the next
  // change appends only a 2.
  stats.RemoveStatsChangedHandler(first);
  stats.SetStatAmount(Type::two, 7);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

}  // namespace
}  // namespace vornik::score
