// The decision over sign-in failure counters: exactly the table in FailureCounter.h.
#include <gtest/gtest.h>

#include "cloud/FailureCounter.h"

namespace vornik::cloud {
namespace {

constexpr std::int64_t kWindow = 60'000;
constexpr std::int64_t kNow = 1'000'000;
const AttemptLimit kLockOut{"pair", 3, 0, 0};
const AttemptLimit kSlowDown{"address", 3, 1000, 8000};

struct DecisionCase {
  const char* name;
  AttemptLimit limit;
  std::optional<FailureCounter> counter;
  bool granted;
  std::int64_t retryAfterMs;
};

TEST(FailureCounter, DecisionTable) {
  const DecisionCase cases[] = {
      {"never_hit", kLockOut, std::nullopt, true, 0},
      {"below_the_limit", kLockOut, FailureCounter{kNow - 10'000, 2, 0}, true, 0},
      {"lock_out_at_the_limit", kLockOut, FailureCounter{kNow - 10'000, 3, 0}, false, 50'000},
      {"lock_out_past_the_limit", kLockOut, FailureCounter{kNow - 59'000, 9, 0}, false, 1'000},
      {"lock_out_window_closed", kLockOut, FailureCounter{kNow - kWindow, 9, 0}, true, 0},
      {"slow_down_inside_the_wait", kSlowDown, FailureCounter{kNow - 10'000, 5, kNow + 4'000}, false, 4'000},
      {"slow_down_wait_over", kSlowDown, FailureCounter{kNow - 10'000, 5, kNow}, true, 0},
      {"slow_down_below_the_limit", kSlowDown, FailureCounter{kNow - 10'000, 2, kNow + 4'000}, true, 0},
      {"slow_down_window_closed", kSlowDown, FailureCounter{kNow - kWindow, 7, kNow + 4'000}, true, 0},
  };
  for (const auto& c : cases) {
    const auto verdict = DecideAttempt({c.limit}, {c.counter}, kNow, kWindow);
    EXPECT_EQ(verdict.granted, c.granted) << c.name;
    EXPECT_EQ(verdict.retryAfterMs, c.retryAfterMs) << c.name;
    EXPECT_EQ(verdict.slowedDown, !c.granted && c.limit.slowDownBaseMs > 0) << c.name;
  }
}

TEST(FailureCounter, TheLongestRefusalDecides) {
  const auto verdict = DecideAttempt({kLockOut, kSlowDown, kLockOut},
                                     {FailureCounter{kNow - 1'000, 1, 0}, FailureCounter{kNow - 1'000, 4, kNow + 2'000},
                                      FailureCounter{kNow - 50'000, 3, 0}},
                                     kNow, kWindow);
  EXPECT_FALSE(verdict.granted);
  EXPECT_EQ(verdict.retryAfterMs, 10'000);
  EXPECT_TRUE(verdict.slowedDown) << "a slow-down refuses too, though a lock-out refuses longer";
}

TEST(FailureCounter, FailuresOpenWindowsAndGrowTheWaitUpToItsCap) {
  FailureCounter first = WithFailure(kSlowDown, std::nullopt, kNow, kWindow);
  EXPECT_EQ(first.windowStartMs, kNow);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(first.nextAllowedMs, 0);
  std::optional<FailureCounter> counter = first;
  const std::int64_t waits[] = {0, 1000, 2000, 4000, 8000, 8000};
  for (int failure = 2; failure <= 7; ++failure) {
    counter = WithFailure(kSlowDown, counter, kNow + failure, kWindow);
    EXPECT_EQ(counter->count, failure);
    EXPECT_EQ(counter->windowStartMs, kNow) << "the window stays where it opened";
    const std::int64_t wait = waits[failure - 2];
    EXPECT_EQ(counter->nextAllowedMs, wait == 0 ? 0 : kNow + failure + wait) << "failure " << failure;
  }
  const FailureCounter later = WithFailure(kSlowDown, counter, kNow + kWindow, kWindow);
  EXPECT_EQ(later.windowStartMs, kNow + kWindow);
  EXPECT_EQ(later.count, 1);
  EXPECT_EQ(WithFailure(kLockOut, FailureCounter{kNow, 5, 0}, kNow + 1, kWindow).nextAllowedMs, 0);

  EXPECT_EQ(WithoutFailure(FailureCounter{kNow, 2, 0}, kNow + 1, kWindow).count, 1);
  EXPECT_EQ(WithoutFailure(FailureCounter{kNow, 0, 0}, kNow + 1, kWindow).count, 0);
  EXPECT_EQ(WithoutFailure(FailureCounter{kNow, 4, 0}, kNow + kWindow, kWindow).count, 0);
}

}  // namespace
}  // namespace vornik::cloud
