// The age line of the car values: which event moves it where, and how it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dashboard/CarDataAge.h"

namespace vornik::dashboard {
namespace {

// One event: a reply of which `valuesRead` values were taken at `at`, or a failure.
struct Event {
  // When set, the loops below call AfterFailure() and ignore the other two fields, which is why
  // Failure() can leave them zero.
  bool failure;
  int valuesRead;
  TimeOfDay at;
};
constexpr Event Reply(int valuesRead, TimeOfDay at) { return {false, valuesRead, at}; }
constexpr Event Failure() { return {true, 0, {}}; }

TEST(CarDataAgeTest, EachEventMovesTheLineAsItsTableSays) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    // The whole text is compared, so wording, punctuation and zero padding all count.
    std::string line;
  };
  // A reply that gave no values changes neither the time nor the state: after Reply(7) at
  // 14:05:12, Reply(0) at 14:06:00 still reads 14:05:12, and after a failure it still reads as
  // unreachable.
  const Case cases[] = {
      {"before any reply", {}, "Noch keine Daten vom Auto"},
      {"a complete reply", {Reply(7, {14, 5, 12})}, "Stand: 14:05:12"},
      {"a partial reply counts", {Reply(2, {14, 5, 12})}, "Stand: 14:05:12"},
      {"two digits each", {Reply(7, {7, 5, 9})}, "Stand: 07:05:09"},
      {"midnight", {Reply(7, {0, 0, 0})}, "Stand: 00:00:00"},
      {"a reply without values before any data", {Reply(0, {14, 5, 12})}, "Noch keine Daten vom Auto"},
      {"a reply without values keeps the time", {Reply(7, {14, 5, 12}), Reply(0, {14, 6, 0})}, "Stand: 14:05:12"},
      {"the later reply decides", {Reply(7, {14, 5, 12}), Reply(1, {14, 5, 42})}, "Stand: 14:05:42"},
      {"a failure before any reply", {Failure()}, "Auto nicht erreichbar"},
      {"a failure after a reply", {Reply(7, {14, 5, 12}), Failure()}, "Auto nicht erreichbar"},
      {"a reply without values does not end it", {Failure(), Reply(0, {14, 6, 0})}, "Auto nicht erreichbar"},
      {"until the next success",
       {Reply(7, {14, 5, 12}), Failure(), Failure(), Reply(6, {14, 7, 30})},
       "Stand: 14:07:30"},
  };
  for (const auto& c : cases) {
    CarDataAge age;
    // The transitions hand back the new age instead of changing the object, so without the
    // assignment each case would stay at its initial state.
    for (const Event& e : c.events) age = e.failure ? age.AfterFailure() : age.AfterReply(e.valuesRead, e.at);
    EXPECT_EQ(CarDataAgeText(age), c.line) << c.name;
  }
}

// The stale rule, by frame time since the newest reply that gave values.
TEST(CarDataAgeTest, ValuesAreMarkedOldPastTwoIntervalsOrWhenTheCarIsGone) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    float secondsAfter;  // frame time after each event (after none: once)
    // In seconds. Zero switches the rule off, even for a car that is unreachable.
    float interval;
    bool stale;
  };
  // The limit is exclusive: at interval 30, an age of 60 is still fresh and 60.5 is old. The time
  // adds up over events: the case with 31 waits twice, so 62 s have passed since the only reply
  // with values. In "back with values" the last reply restarts the count, which leaves 59.
  const Case cases[] = {
      {"no values yet, long after", {}, 3600, 30, false},
      {"no values, unreachable", {Failure()}, 0, 30, false},
      {"fresh", {Reply(7, {14, 5, 12})}, 0, 30, false},
      {"exactly two intervals", {Reply(7, {14, 5, 12})}, 60, 30, false},
      {"past two intervals", {Reply(7, {14, 5, 12})}, 60.5f, 30, true},
      {"a reply without values does not refresh", {Reply(7, {14, 5, 12}), Reply(0, {14, 6, 0})}, 31, 30, true},
      {"unreachable at once", {Reply(7, {14, 5, 12}), Failure()}, 0, 30, true},
      {"back with values", {Reply(7, {14, 5, 12}), Failure(), Reply(1, {14, 9, 0})}, 59, 30, false},
      {"interval off: never", {Reply(7, {14, 5, 12}), Failure()}, 3600, 0, false},
  };
  for (const auto& c : cases) {
    CarDataAge age;
    // Without events the loop below never runs, so the time has to pass here for the first case to
    // mean anything.
    if (c.events.empty()) age = age.After(c.secondsAfter);
    for (const Event& e : c.events) {
      age = (e.failure ? age.AfterFailure() : age.AfterReply(e.valuesRead, e.at)).After(c.secondsAfter);
    }
    EXPECT_EQ(CarValuesStale(age, c.interval), c.stale) << c.name;
  }
  // The failure must keep the time of the last good reply, since this text names it. Here it is
  // cut to the minute: 07:05:09 reads 07:05.
  CarDataAge age = CarDataAge{}.AfterReply(7, {7, 5, 9}).AfterFailure();
  EXPECT_EQ(StaleValuesText(age), "veraltet, Stand 07:05");
}

}  // namespace
}  // namespace vornik::dashboard
