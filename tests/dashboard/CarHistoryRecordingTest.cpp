// What a dashboard keeps of the car's replies in the history: through the real dashboard,
// against the real demo car (vornik-sim --frozen) on loopback, into the real history file,
// at the times of a wall clock the test sets.
#include <gtest/gtest.h>

#include <optional>

#include "dashboard/CarDataNetwork.h"
#include "platform/history/SqliteCarHistory.h"
#include "support/ScratchFolder.h"
#include "support/SimProcess.h"

namespace vornik::dashboard {
namespace {

using history::CarReading;
using history::HistoryRow;
using testing::NetworkScene;
using testing::UnusedPort;

constexpr std::int64_t T0 = 1'798'957'091'000;
constexpr std::int64_t Second = 1000;
constexpr std::int64_t Day = 86'400'000;
constexpr int Interval = 30;
// The demo car's start reading.
const CarReading Frozen{450, 87, 48, 11, 21, 86033, 64};

struct HistoryScene {
  vornik::testing::ScratchFolder folder{"vornik-history-recording"};
  std::unique_ptr<history::SqliteCarHistory> store;
  NetworkScene scene;

  HistoryScene(std::string carData, int keepDays) : scene(std::move(carData), Interval) {
    history::SqliteCarHistoryOptions options;
    options.path = folder / "history.sqlite";
    options.keepDays = keepDays;
    options.gapLimitMs = history::GapLimitMs(Interval);
    store = std::make_unique<history::SqliteCarHistory>(options);
    scene.runtime.GetServices().history = store.get();
    scene.clock.SetUnixMs(T0);
    BoxManager& m = *scene.manager;
    m.SetIsStarted(false);
    m.SetBoxManagerLayoutName("B1");
    m.SetPageIndex(0);
  }
  // One interval of frame time later, at `unixMs` on the wall clock: the dashboard asks
  // the car once, and the reply is taken up.
  void NextReplyAt(std::int64_t unixMs) {
    scene.clock.SetUnixMs(unixMs);
    scene.Seconds(Interval);
    ASSERT_TRUE(scene.Settle());
  }
  std::vector<HistoryRow> Rows() {
    std::optional<history::HistoryLoad> answer;
    store->Load("B1", 0, INT64_MAX, [&answer](history::HistoryLoad load) { answer = std::move(load); });
    store->WaitUntilWritten();
    store->Poll();
    return answer ? answer->ValueOr(std::vector<HistoryRow>()) : std::vector<HistoryRow>{};
  }
};

TEST(CarHistoryRecordingTest, RepliesAreKeptAndIdenticalOnesShareARowUntilTheCarWasAway) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  HistoryScene h(car.BaseUrl(), 90);
  ASSERT_TRUE(h.scene.Settle());  // the dashboard's start asks the car once
  h.NextReplyAt(T0 + 30 * Second);
  h.NextReplyAt(T0 + 60 * Second);
  // Ten minutes without a reply (the window was closed): the next one starts a row.
  h.NextReplyAt(T0 + 660 * Second);
  EXPECT_EQ(h.Rows(),
            (std::vector<HistoryRow>{{T0, T0 + 60 * Second, Frozen}, {T0 + 660 * Second, T0 + 660 * Second, Frozen}}));

  // A reply with other values is a row of its own; the reply after it, the car's own again,
  // too.
  h.scene.clock.SetUnixMs(T0 + 670 * Second);
  h.scene.manager->SetCarDataFromRequest(
      "FuelAmount#01:449CurrentSpeed#02:90GPSLocation#03:48:12  Temperature#04:20KMOverall#05:86034"
      "AverageSpeeed#06:65");
  h.NextReplyAt(T0 + 690 * Second);
  const std::vector<HistoryRow> rows = h.Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2], (HistoryRow{T0 + 670 * Second, T0 + 670 * Second, {449, 90, 48, 12, 20, 86034, 65}}));
  EXPECT_EQ(rows[3], (HistoryRow{T0 + 690 * Second, T0 + 690 * Second, Frozen}));
}

TEST(CarHistoryRecordingTest, AFailedOrUnreadableReplyKeepsNothing) {
  HistoryScene h("http://127.0.0.1:" + std::to_string(UnusedPort()), 90);
  ASSERT_TRUE(h.scene.Settle());
  h.NextReplyAt(T0 + 30 * Second);
  ASSERT_EQ(h.scene.manager->Inspect().carData.carValuesAge.state, CarDataAge::State::Unreachable);
  h.scene.manager->SetCarDataFromRequest("<html>no car here</html>");
  EXPECT_TRUE(h.Rows().empty());
}

TEST(CarHistoryRecordingTest, TheBoundDropsTheOldestAndNoDaysKeepsNothing) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  {
    HistoryScene h(car.BaseUrl(), 1);
    ASSERT_TRUE(h.scene.Settle());
    h.NextReplyAt(T0 + Day + Second);
    EXPECT_EQ(h.Rows(), (std::vector<HistoryRow>{{T0 + Day + Second, T0 + Day + Second, Frozen}}));
  }
  HistoryScene off(car.BaseUrl(), 0);
  ASSERT_TRUE(off.scene.Settle());
  off.NextReplyAt(T0 + 30 * Second);
  EXPECT_EQ(off.scene.manager->Inspect().carData.carValuesAge.state, CarDataAge::State::Received)
      << "the car did answer";
  EXPECT_TRUE(off.Rows().empty());
}

}  // namespace
}  // namespace vornik::dashboard
