/*
 * Runs coroutines on a Runtime stepped by hand at 1/60 s and checks in which frame they resume and
 * what ends them. Each test starts routines that write into the test's own locals, steps some
 * frames, then reads those locals, in several cases with RoutineCount. No real time passes, so the
 * expected frames are exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/ui/Runtime.h"
#include "support/CaseName.h"

namespace vornik::ui {
namespace {

constexpr float Frame = 1.0f / 60;

struct WaitCase {
  const char* name;
  float seconds;
  int expectedFrame;  // the frame (1-based, counted from the start) in which the routine resumes
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> {};

Routine WaitThenMark(float seconds, long long* resumedAt, Runtime* runtime) {
  co_await WaitSeconds{seconds};
  *resumedAt = runtime->FrameCount();
}

TEST_P(RoutineWaitTest, ResumesOnTheFirstFrameAtOrPastTheWait) {
  const WaitCase& c = GetParam();
  Runtime runtime;
  long long resumedAt = -1;
  runtime.StartRoutine(WaitThenMark(c.seconds, &resumedAt, &runtime));
  // The cap lies above the longest case (600 frames), so a routine that never resumes fails with
  // -1 instead of hanging the test.
  for (int i = 0; i < 1000 && resumedAt < 0; ++i) runtime.Step(Frame);
  EXPECT_EQ(resumedAt, c.expectedFrame) << c.name;
}

// Five seconds at 60 frames each make 300; 0.02 s is 1.2 frames and so ends in frame 2. Even a
// zero wait suspends until frame 1.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineWaitTest,
                         ::testing::Values(WaitCase{"five seconds", 5.0f, 300}, WaitCase{"one frame", Frame, 1},
                                           WaitCase{"a bit more than a frame", 0.02f, 2}, WaitCase{"zero", 0.0f, 1},
                                           WaitCase{"ten seconds", 10.0f, 600}),
                         vornik::testing::ByName{});

TEST(Routine, RunsToItsFirstAwaitAtOnceAndThenOncePerFrame) {
  Runtime runtime;
  int progress = 0;
  // The lambda captures nothing, since captures would die with the temporary closure while the
  // routine is still suspended; parameters live in the coroutine's frame.
  runtime.StartRoutine([](int& p) -> Routine {
    p = 1;
    co_await NextFrame{};
    p = 2;
    co_await NextFrame{};
    p = 3;
  }(progress));
  EXPECT_EQ(progress, 1);
  runtime.Step(Frame);
  EXPECT_EQ(progress, 2);
  EXPECT_EQ(runtime.RoutineCount(), 1u);
  runtime.Step(Frame);
  EXPECT_EQ(progress, 3);
  EXPECT_EQ(runtime.RoutineCount(), 0u);
}

TEST(Routine, WaitUntilChecksItsConditionEveryFrame) {
  Runtime runtime;
  auto ready = std::make_shared<bool>(false);
  bool resumed = false;
  runtime.StartRoutine([](std::shared_ptr<bool> r, bool& done) -> Routine {
    auto isReady = [r] { return *r; };
    co_await WaitUntil{isReady};
    done = true;
  }(ready, resumed));
  for (int i = 0; i < 5; ++i) runtime.Step(Frame);
  EXPECT_FALSE(resumed);
  *ready = true;
  runtime.Step(Frame);
  EXPECT_TRUE(resumed);
}

TEST(Routine, AComponentsRoutinesStopWithIt) {
  Runtime runtime;
  class Owner : public Component {};
  Element& e = runtime.Root().CreateChild("e");
  Owner& owner = e.AddComponent<Owner>();
  int ticks = 0;
  owner.StartRoutine([](int& t) -> Routine {
    // Without an end of its own, the loop can stop only through its owner.
    for (;;) {
      co_await NextFrame{};
      ++t;
    }
  }(ticks));
  runtime.Step(Frame);
  runtime.Step(Frame);
  EXPECT_EQ(ticks, 2);
  runtime.Destroy(e);
  runtime.Step(Frame);  // the routine phase still runs before the destroy phase
  runtime.Step(Frame);
  runtime.Step(Frame);
  // Two ticks before Destroy and one in the frame that carries it out; the last two steps add
  // none.
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(runtime.RoutineCount(), 0u);
}

TEST(Routine, AnExceptionEndsOnlyThatRoutine) {
  Runtime runtime;
  bool otherRan = false;
  runtime.StartRoutine([]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("broken");
  }());
  runtime.StartRoutine([](bool& ran) -> Routine {
    co_await NextFrame{};
    co_await NextFrame{};
    ran = true;
  }(otherRan));
  runtime.Step(Frame);
  runtime.Step(Frame);
  EXPECT_TRUE(otherRan);
  // One routine left by throwing in frame 1, the other by finishing in frame 2.
  EXPECT_EQ(runtime.RoutineCount(), 0u);
}

}  // namespace
}  // namespace vornik::ui
