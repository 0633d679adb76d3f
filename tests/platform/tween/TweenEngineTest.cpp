/*
 * Drives the tween engine frame by frame against plain local variables and checks what its getters
 * and setters did to them. A tween is made by To from a target of two pointers (a key and an
 * owner), a getter, a setter, an end value and a duration in seconds. Time moves only when Frames
 * runs BeginFrame and Step, so the tests can stop at an exact frame and look. The later tests stop
 * tweens by key, by owner, by handle or all at once, and call back into the engine from inside a
 * setter while it is stepping.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/tween/TweenEngine.h"

namespace vornik::tween {
namespace {

// A tween of duration 1 is at half time after 30 of these frames and finished after 60; the frame
// counts in the tests rest on that.
constexpr float FrameTime = 1.0f / 60;

// A value type the engine has never heard of; it animates through this Interpolate.
struct Rgb {
  float r = 0;
  float g = 0;
  float b = 0;
  bool operator==(const Rgb&) const = default;
};

// Must stay in the same namespace as Rgb: the engine's header comes before it, so a template there
// can find it only through argument-dependent lookup. Halfway from {0, 0, 0} to {1, 2, 4} it gives
// {0.5, 1, 2}.
Rgb Interpolate(Rgb from, Rgb to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

// Runs whole frames, with BeginFrame before Step each time. Callbacks of the tweens run inside
// these calls, so the variables they capture must still be alive here.
void Frames(TweenEngine& engine, int count) {
  for (int i = 0; i < count; ++i) {
    engine.BeginFrame();
    engine.Step(FrameTime);
  }
}

TEST(TweenEngine, AnimatesAnyValueThroughItsGetterAndSetter) {
  TweenEngine engine;
  Rgb colour{0, 0, 0};
  int reads = 0;
  int writes = 0;
  // Only the address of this variable matters; it serves as key and owner at once.
  int key = 0;
  engine
      .To(
          {&key, &key},
          [&] {
            ++reads;
            return colour;
          },
          [&](const Rgb& v) {
            ++writes;
            colour = v;
          },
          Rgb{1, 2, 4}, 1)
      .SetEase(Ease::Linear);
  EXPECT_EQ(reads, 1) << "the start is read when the tween is made";
  colour.r = 100;  // a change after creation does not move the start
  // Linear easing at half time gives half of {1, 2, 4}. Had the start been read again after the
  // change to 100, red would stand near 50.5 instead of 0.5.
  Frames(engine, 30);
  EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
  EXPECT_NEAR(colour.g, 1.0f, 1e-4f);
  EXPECT_NEAR(colour.b, 2.0f, 1e-4f);
  Frames(engine, 30);
  // Compared exactly, not within a tolerance: the last step has to write the end value itself
  // rather than an interpolation that lands close to it.
  EXPECT_EQ(colour, (Rgb{1, 2, 4}));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(writes, 60) << "one write a step, the last one the end value";
  EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(TweenEngine, FloatsUseTheDefaultEasing) {
  TweenEngine engine;
  float value = 0;
  engine.To(
      {&value, &value}, [&] { return value; }, [&](float v) { value = v; }, 100.0f, 1);
  // No SetEase was called. Out-quad gives 1 - (1 - 0.5)^2 = 0.75 at half time, so 75 of 100, where
  // linear would give 50.
  Frames(engine, 30);
  EXPECT_NEAR(value, 75, 0.01f);  // out-quad at half time
}

// Three tweens: a and b share the owner o, c has the owner p.
struct Keys {
  // The numbers are not used; each member lends its address as a key or an owner.
  int a = 0, b = 0, c = 0, o = 0, p = 0;
};

struct KillCase {
  const char* name;
  // Gets everything a kill could go through, the engine, the keys and the three handles, and each
  // case uses the part it needs.
  std::function<void(TweenEngine&, Keys&, std::array<TweenEngine::Handle, 3>&)> kill;
  std::array<bool, 3> keepsRunning;  // a, b, c
};

TEST(TweenEngine, KillStopsTheTweensItNamesWithoutCompletingThem) {
  const KillCase cases[] = {
      {"Kill by key", [](TweenEngine& e, Keys& k, auto&) { e.Kill(&k.a); }, {false, true, true}},
      {"Kill by a key that is only an owner", [](TweenEngine& e, Keys& k, auto&) { e.Kill(&k.o); }, {true, true, true}},
      {"KillOwned", [](TweenEngine& e, Keys& k, auto&) { e.KillOwned(&k.o); }, {false, false, true}},
      {"KillOwned by a key that owns nothing",
       [](TweenEngine& e, Keys& k, auto&) { e.KillOwned(&k.c); },
       {true, true, true}},
      {"KillAll", [](TweenEngine& e, Keys&, auto&) { e.KillAll(); }, {false, false, false}},
      {"Handle.Kill", [](TweenEngine&, Keys&, auto& handles) { handles[1].Kill(); }, {true, false, true}},
  };
  // Every case starts with a new engine and three new tweens, so one kill can't affect the next
  // case.
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    TweenEngine engine;
    Keys keys;
    std::array<float, 3> values{};
    std::array<int, 3> completions{};
    const Target targets[] = {{&keys.a, &keys.o}, {&keys.b, &keys.o}, {&keys.c, &keys.p}};
    std::array<TweenEngine::Handle, 3> handles;
    for (std::size_t i = 0; i < 3; ++i) {
      handles[i] =
          engine
              .To(
                  targets[i], [&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 10.0f, 1)
              .OnComplete([&completions, i] { ++completions[i]; });
    }
    // Stop at half time, when all three values have moved but none has arrived.
    Frames(engine, 30);
    c.kill(engine, keys, handles);
    std::array<float, 3> stoppedAt = values;
    // The survivors need 30 more frames; 60 leave room, and would also carry a tween that was
    // wrongly left alive visibly past stoppedAt.
    Frames(engine, 60);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string("tween ") + "abc"[i]);
      EXPECT_EQ(handles[i].IsActive(), false) << "every tween has ended one way or the other";
      if (c.keepsRunning[i]) {
        EXPECT_EQ(values[i], 10.0f);
        EXPECT_EQ(completions[i], 1);
      } else {
        EXPECT_EQ(values[i], stoppedAt[i]) << "stays where it was stopped";
        // Shows that the tween was under way before the kill, so the unchanged value does not come
        // from a tween that never ran.
        EXPECT_GT(values[i], 0.0f);
        EXPECT_EQ(completions[i], 0);
      }
    }
  }
}

// Kills find their tweens through the engine's index of keys and owners: it follows
// tweens that ended and were removed, tweens killed before, and tweens made afterwards.
TEST(TweenEngine, KillsFindEveryLiveTweenOfTheirKeyAndOwnerWhateverCameBefore) {
  TweenEngine engine;
  Keys keys;
  std::array<float, 5> values{};
  auto tween = [&](std::size_t i, Target target, float duration) {
    return engine.To(
        target, [&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 10.0f, duration);
  };
  tween(0, {&keys.a, &keys.o}, FrameTime);  // ends and is removed at once
  Frames(engine, 2);
  auto second = tween(1, {&keys.a, &keys.o}, 1);
  auto third = tween(2, {&keys.a, &keys.p}, 1);
  Frames(engine, 3);
  // Reaches both live tweens of key a although their owners differ, and must not trip over the
  // first tween of that key, which has already gone.
  engine.Kill(&keys.a);
  EXPECT_FALSE(second.IsActive());
  EXPECT_FALSE(third.IsActive());
  EXPECT_EQ(engine.ActiveCount(&keys.a), 0u);
  auto fourth = tween(3, {&keys.a, &keys.o}, 1);  // made after the kill: it runs
  auto fifth = tween(4, {&keys.b, &keys.o}, 1);
  EXPECT_EQ(engine.ActiveCount(&keys.a), 1u);
  Frames(engine, 3);
  // The reverse of the kill above: one owner, two different keys.
  engine.KillOwned(&keys.o);
  EXPECT_FALSE(fourth.IsActive());
  EXPECT_FALSE(fifth.IsActive());
  engine.Kill(&keys.a);  // nothing left to kill
  // Longer than the one second a tween needs, so one that had escaped its kill would have reached
  // 10 by now.
  Frames(engine, 70);
  EXPECT_EQ(values[0], 10.0f);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_LT(values[i], 10.0f) << i;
  EXPECT_EQ(engine.ActiveCount(), 0u);
  auto again = tween(1, {&keys.a, &keys.o}, 1);
  Frames(engine, 61);
  EXPECT_FALSE(again.IsActive());
  EXPECT_EQ(values[1], 10.0f) << "a key used before animates again";
}

TEST(TweenEngine, ActiveCountCountsByKey) {
  TweenEngine engine;
  Keys keys;
  float value = 0;
  auto get = [&] { return value; };
  auto set = [&](float v) { value = v; };
  engine.To({&keys.a, &keys.o}, get, set, 1.0f, 1);
  // A second tween on the same key and owner joins the first instead of replacing it, hence the
  // count of 2 for key a.
  engine.To({&keys.a, &keys.o}, get, set, 2.0f, 1);
  engine.To({&keys.b, &keys.o}, get, set, 3.0f, 1);
  EXPECT_EQ(engine.ActiveCount(), 3u);
  EXPECT_EQ(engine.ActiveCount(&keys.a), 2u);
  EXPECT_EQ(engine.ActiveCount(&keys.o), 0u) << "an owner is not a key";
}

TEST(TweenEngine, ASetterThatKillsItsOwnTweenCancelsTheCompletion) {
  TweenEngine engine;
  int key = 0;
  float value = 0;
  bool completed = false;
  engine
      .To(
          {&key, &key}, [&] { return value; },
          [&](float v) {
            value = v;
            // Runs while the engine is stepping this very tween. With duration 0 the value is
            // already at its end, so the kill falls between the last write and the completion,
            // which must then not be called.
            engine.Kill(&key);
          },
          5.0f, 0)
      .OnComplete([&] { completed = true; });
  Frames(engine, 2);
  EXPECT_EQ(value, 5.0f);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(TweenEngine, TweensMadeByASetterStartOnTheNextStep) {
  TweenEngine engine;
  int key = 0;
  float driver = 0;
  std::vector<float> made(64, 0);
  bool spawned = false;
  engine.To(
      {&key, &key}, [&] { return driver; },
      [&](float v) {
        driver = v;
        // The setter runs on each step of the driver; without this guard the second frame would
        // make another 64 tweens.
        if (spawned) return;
        spawned = true;
        // Enough new tweens to move the engine's storage while this setter runs.
        for (std::size_t i = 0; i < made.size(); ++i) {
          // Duration 0 means one step is enough to finish, so a tween advanced too early would
          // show at once as 1 instead of 0.
          engine.To(
              {&made[i], &key}, [&made, i] { return made[i]; }, [&made, i](float m) { made[i] = m; }, 1.0f, 0);
        }
      },
      1.0f, 1);
  Frames(engine, 1);
  // The 64 new tweens and the driver that made them.
  EXPECT_EQ(engine.ActiveCount(), 65u);
  for (float m : made) EXPECT_EQ(m, 0.0f) << "not advanced in the step that made it";
  Frames(engine, 1);
  for (float m : made) EXPECT_EQ(m, 1.0f);
  EXPECT_GT(driver, 0.0f);
  // Only the driver is left, two frames into its 60.
  EXPECT_EQ(engine.ActiveCount(), 1u);
}

}  // namespace
}  // namespace vornik::tween
