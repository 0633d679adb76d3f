/*
 * Checks the bounds, coverage and repeatability of Random's integer and float ranges. Fixed seeds
 * make each run draw the same numbers, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/random/Random.h"

namespace vornik {
namespace {

TEST(Random, IntRangeIsInclusiveAndCoversEveryValue) {
  Random random(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = random.Range(3, 10);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 10);
    seen.insert(v);
  }
  // Both ends count: 3 to 10 holds 10 - 3 + 1 = 8 values.
  EXPECT_EQ(seen.size(), 8u);
}

TEST(Random, FloatRangeStaysInTheClosedRange) {
  Random random(7);
  for (int i = 0; i < 2000; ++i) {
    float v = random.Range(1.0f, 5.0f);
    ASSERT_GE(v, 1.0f);
    ASSERT_LE(v, 5.0f);
  }
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, SameSeedGivesSameDraws) {
  Random a(99), b(99);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(Random, ReversedBoundsAreSwapped) {
  Random random(1);
  for (int i = 0; i < 100; ++i) {
    int v = random.Range(10, 3);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 10);
  }
}

}  // namespace
}  // namespace vornik
