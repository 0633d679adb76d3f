// The decision over sign-in failure counters: exactly the table in FailureCounter.h.
#include <gtest/gtest.h>

#include "cloud/FailureCounter.h"

namespace vornik::cloud {
namespace {

constexpr std::int64_t Window = 60'000;
constexpr std::int64_t Now = 1'000'000;
// With a base wait of 0 this limit locks out: from the third failure on, attempts are refused
// until the window closes.
const AttemptLimit LockOut{"pair", 3, 0, 0};
// From the third failure on this limit asks for a wait of 1000 ms, doubling up to 8000, not for
// the rest of the window.
const AttemptLimit SlowDown{"address", 3, 1000, 8000};

struct DecisionCase {
  const char* name;
  AttemptLimit limit;
  std::optional<FailureCounter> counter;
  bool granted;
  std::int64_t retryAfterMs;
};

TEST(FailureCounter, DecisionTable) {
  // A window opened 10,000 ms ago closes in 60,000 - 10,000 = 50,000 ms; one opened exactly Window
  // ago is already closed, whatever its count or wait. A wait that ends at Now is over, and below
  // the limit a stored wait is ignored.
  const DecisionCase cases[] = {
      {"never_hit", LockOut, std::nullopt, true, 0},
      {"below_the_limit", LockOut, FailureCounter{Now - 10'000, 2, 0}, true, 0},
      {"lock_out_at_the_limit", LockOut, FailureCounter{Now - 10'000, 3, 0}, false, 50'000},
      {"lock_out_past_the_limit", LockOut, FailureCounter{Now - 59'000, 9, 0}, false, 1'000},
      {"lock_out_window_closed", LockOut, FailureCounter{Now - Window, 9, 0}, true, 0},
      {"slow_down_inside_the_wait", SlowDown, FailureCounter{Now - 10'000, 5, Now + 4'000}, false, 4'000},
      {"slow_down_wait_over", SlowDown, FailureCounter{Now - 10'000, 5, Now}, true, 0},
      {"slow_down_below_the_limit", SlowDown, FailureCounter{Now - 10'000, 2, Now + 4'000}, true, 0},
      {"slow_down_window_closed", SlowDown, FailureCounter{Now - Window, 7, Now + 4'000}, true, 0},
  };
  for (const auto& c : cases) {
    const auto verdict = DecideAttempt({c.limit}, {c.counter}, Now, Window);
    EXPECT_EQ(verdict.granted, c.granted) << c.name;
    EXPECT_EQ(verdict.retryAfterMs, c.retryAfterMs) << c.name;
    EXPECT_EQ(verdict.slowedDown, !c.granted && c.limit.slowDownBaseMs > 0) << c.name;
  }
}

TEST(FailureCounter, TheLongestRefusalDecides) {
  // The first counter is below its limit, the second refuses for 2,000 ms and the third for 60,000
  // - 50,000 = 10,000 ms, so the third sets the retry time.
  const auto verdict = DecideAttempt({LockOut, SlowDown, LockOut},
                                     {FailureCounter{Now - 1'000, 1, 0}, FailureCounter{Now - 1'000, 4, Now + 2'000},
                                      FailureCounter{Now - 50'000, 3, 0}},
                                     Now, Window);
  EXPECT_FALSE(verdict.granted);
  EXPECT_EQ(verdict.retryAfterMs, 10'000);
  EXPECT_TRUE(verdict.slowedDown) << "a slow-down refuses too, though a lock-out refuses longer";
}

TEST(FailureCounter, FailuresOpenWindowsAndGrowTheWaitUpToItsCap) {
  FailureCounter first = WithFailure(SlowDown, std::nullopt, Now, Window);
  EXPECT_EQ(first.windowStartMs, Now);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(first.nextAllowedMs, 0);
  std::optional<FailureCounter> counter = first;
  // Indexed by failure - 2: the second failure is below the limit and sets no wait, the third sets
  // 1000, and the sixth reaches the cap, where the seventh stays.
  const std::int64_t waits[] = {0, 1000, 2000, 4000, 8000, 8000};
  for (int failure = 2; failure <= 7; ++failure) {
    counter = WithFailure(SlowDown, counter, Now + failure, Window);
    EXPECT_EQ(counter->count, failure);
    EXPECT_EQ(counter->windowStartMs, Now) << "the window stays where it opened";
    const std::int64_t wait = waits[failure - 2];
    EXPECT_EQ(counter->nextAllowedMs, wait == 0 ? 0 : Now + failure + wait) << "failure " << failure;
  }
  // One Window after the start the old count of 7 no longer matters: this failure opens a new
  // window.
  const FailureCounter later = WithFailure(SlowDown, counter, Now + Window, Window);
  EXPECT_EQ(later.windowStartMs, Now + Window);
  EXPECT_EQ(later.count, 1);
  EXPECT_EQ(WithFailure(LockOut, FailureCounter{Now, 5, 0}, Now + 1, Window).nextAllowedMs, 0);

  // Taking a failure back lowers an open window's count by one, but not below zero; a closed
  // window gives zero.
  EXPECT_EQ(WithoutFailure(FailureCounter{Now, 2, 0}, Now + 1, Window).count, 1);
  EXPECT_EQ(WithoutFailure(FailureCounter{Now, 0, 0}, Now + 1, Window).count, 0);
  EXPECT_EQ(WithoutFailure(FailureCounter{Now, 4, 0}, Now + Window, Window).count, 0);
}

}  // namespace
}  // namespace vornik::cloud
