// The car-data feed of a dashboard against real HTTP on loopback: the demo car program
// (vornik-sim --frozen), and an in-test server for error statuses and slow answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "dashboard/CarDataNetwork.h"
#include "dashboard/DashboardScene.h"
#include "platform/log/Log.h"
#include "platform/tween/Easing.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Text.h"
#include "support/SimProcess.h"

namespace vornik::dashboard {
namespace {

using namespace std::chrono_literals;
using testing::CarServer;
using testing::DashboardScene;
using testing::ExampleBody;
using testing::NetworkScene;
using testing::Record;
using testing::UnusedPort;

// Uses at(), so a slot the box does not have throws instead of reading past the end.
std::string SlotTextOf(const Box& box, std::size_t slot) { return box.GetParts().dataTexts.at(slot)->GetText(); }

// Takes exactly seven values in the order of the getters below. The six keys of a document give
// seven numbers because GPSLocation holds two. The indexing is unchecked, so a shorter list would
// read past its end.
void ExpectValues(const BoxManager& m, std::vector<float> v) {
  EXPECT_EQ(m.FuelAmount_01(), v[0]);
  EXPECT_EQ(m.CurrentSpeed_02(), v[1]);
  EXPECT_EQ(m.GPSLocation_03_1(), v[2]);
  EXPECT_EQ(m.GPSLocation_03_2(), v[3]);
  EXPECT_EQ(m.Temperature_04(), v[4]);
  EXPECT_EQ(m.KMOverall_05(), v[5]);
  EXPECT_EQ(m.AverageSpeed_06(), v[6]);
}

// No test code hands the dashboard any values here: they can only come from the request it sends
// by itself when it starts.
TEST(CarDataFeedTest, DashboardStartReadsTheDemoCar) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  NetworkScene scene(car.BaseUrl());
  EXPECT_EQ(scene.manager->CarDataUrl(), car.BaseUrl() + "/zelvana");
  // The tile is added before any reply has come, so the texts checked below must come from a
  // redraw at the reply's arrival and not from the tile's creation.
  scene.manager->AddLoadedBox(Record(980, 400, {0, 1, 5, 3}));
  ASSERT_TRUE(scene.Settle());
  ExpectValues(*scene.manager, {450, 87, 48, 11, 21, 86033, 64});
  EXPECT_NE(scene.manager->Inspect().carData.requestdata.find("FuelAmount#01:"), std::string::npos);
  EXPECT_EQ(SlotTextOf(scene.Tile(0), 0), "86033<br> km") << "the reply is drawn when it arrives";
  EXPECT_EQ(SlotTextOf(scene.Tile(0), 1), "48lat.<br>11long.");
  // Laying the tiles out again must give the same texts as the redraw on arrival did.
  scene.manager->SortBoxes();
  EXPECT_EQ(SlotTextOf(scene.Tile(0), 0), "86033<br> km");
  EXPECT_EQ(SlotTextOf(scene.Tile(0), 1), "48lat.<br>11long.");
}

TEST(CarDataFeedTest, HttpErrorAndTransportFailureChangeNothing) {
  CarServer server;
  const int closedPort = UnusedPort();
  struct Case {
    const char* what;
    std::string url;
  };
  const Case cases[] = {
      {"HTTP 503", server.Url("/error")},
      {"nothing listening", "http://127.0.0.1:" + std::to_string(closedPort) + "/zelvana"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own scene and first loads real values, so that "unchanged" is told apart
    // from "never set".
    NetworkScene scene(server.Url(""));
    ASSERT_TRUE(scene.Settle());
    ExpectValues(*scene.manager, {450, 87, 48, 11, 21, 86033, 64});
    const std::string before = scene.manager->Inspect().carData.requestdata;
    // Capturing starts only after the dashboard has settled, so whatever its start logs is not
    // counted.
    LogCapture log;
    // The 503 answer carries a readable body, "FuelAmount#01:999". If the status were ignored, the
    // fuel amount would become 999 instead of staying 450.
    scene.manager->StartRoutine(scene.manager->GetRequest(c.url));
    ASSERT_TRUE(scene.Settle());
    EXPECT_EQ(log.Count("Error in loading CarData"), 1u);
    EXPECT_EQ(scene.manager->Inspect().carData.requestdata, before);
    ExpectValues(*scene.manager, {450, 87, 48, 11, 21, 86033, 64});
  }
}

// Two requests overlap: the one sent first is held back by the server, the one sent second is
// answered at once. What counts is the order in which they complete, not the order in which they
// were sent.
TEST(CarDataFeedTest, TheLaterCompletionWins) {
  CarServer server;
  NetworkScene scene(server.Url(""));
  ASSERT_TRUE(scene.Settle());
  scene.manager->StartRoutine(scene.manager->GetRequest(server.Url("/slow")));
  // The transfer advances only while frames poll the client.
  for (int i = 0; i < 20000 && server.Arrived() == 0; ++i) {
    scene.runtime.Step(1.0f / 60);
    std::this_thread::sleep_for(1ms);
  }
  // From here on the slow request is known to be inside its handler, so the next one is certain to
  // be the second to reach the server.
  ASSERT_EQ(server.Arrived(), 1);
  scene.manager->StartRoutine(scene.manager->GetRequest(server.Url("/zelvana")));
  // Waits for one transfer to remain, not for none: the slow one stays open until Release(), or
  // until its handler gives up after 10 s.
  for (int i = 0; i < 20000 && scene.client.Pending() > 1; ++i) {
    scene.runtime.Step(1.0f / 60);
    std::this_thread::sleep_for(1ms);
  }
  // Gives the routine waiting on the fast reply frames in which to take it up.
  scene.Frames(2);
  ExpectValues(*scene.manager, {450, 87, 48, 11, 21, 86033, 64});
  server.Release();
  ASSERT_TRUE(scene.Settle());
  // These are the numbers of SlowBody, which also show that a minus sign is read and that leading
  // zeros are dropped: "-5" gives -5 and "00042" gives 42.
  ExpectValues(*scene.manager, {100, 10, 1, 2, -5, 42, 33});
  EXPECT_EQ(scene.manager->Inspect().carData.requestdata, CarServer::SlowBody);
}

// Each added box lays the dashboard out, and each layout sends a request at once, before any frame
// has run. That makes two pending transfers, and the start then brings the routines to 2 + 1 + 1 =
// 4.
TEST(CarDataFeedTest, OneRequestPerLayoutRun) {
  CarServer server;
  NetworkScene scene(server.Url(""));
  scene.manager->AddLoadedBox(Record(980, 400));
  scene.manager->AddLoadedBox(Record(980, 400));
  EXPECT_EQ(scene.client.Pending(), 2u);
  scene.Frames(1);  // start: one more, besides the fuel prices' request
  EXPECT_EQ(scene.runtime.RoutineCount(), 4u);
  // Lets the open transfers end while the server and the scene both still exist.
  ASSERT_TRUE(scene.Settle());
}

// The tiles are drawn again for a reply with other values only: the same values again
// leave their texts and the fuel gauge's move alone, and the age line still follows.
TEST(CarDataFeedTest, AReplyWithTheValuesShownAlreadyDrawsNothingAgain) {
  // This scene is not given the HTTP client; the documents are handed straight to the dashboard,
  // so nothing else can trigger a redraw.
  DashboardScene scene;
  scene.manager->AddLoadedBox(Record(980, 400, {0, 1, -1, -1}));
  scene.manager->AddLoadedBox(Record(980, 200, {-1, -1, -1, -1}, KindFuelSmall));
  scene.Frames(1);
  scene.manager->SetCarDataFromRequest(ExampleBody);
  const Box& data = scene.Tile(0);
  const ui::Slider* gauge = scene.Tile(1).GetParts().fuelSlider_Small;
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(scene.runtime.Tweens().ActiveCount(gauge), 1) << "the gauge moves to the new amount";
  // Lets the first move end, because a running tween would hide whether the second document starts
  // another. The bound of 3600 frames is one minute of frame time, so a gauge that never rests
  // fails the check below instead of hanging the test.
  for (int frame = 0; frame < 60 * 60 && scene.runtime.Tweens().ActiveCount(gauge) > 0; ++frame) scene.Frames(1);
  ASSERT_EQ(scene.runtime.Tweens().ActiveCount(gauge), 0);
  // The version tells a text that was written again from one left alone. Comparing the strings
  // could not, as both documents give the same text.
  const std::uint64_t textVersion = data.GetParts().dataTexts[0]->GetElement().Version();
  const std::string name = data.GetElement().Accessible().name;
  const std::string shown = data.GetParts().dataTexts[0]->GetText();

  scene.manager->SetCarDataFromRequest(ExampleBody);
  EXPECT_EQ(data.GetParts().dataTexts[0]->GetElement().Version(), textVersion);
  EXPECT_EQ(scene.runtime.Tweens().ActiveCount(gauge), 0) << "no move to where it stands";
  EXPECT_EQ(data.GetElement().Accessible().name, name);
  EXPECT_EQ(scene.manager->Inspect().carData.carValuesAge.state, CarDataAge::State::Received);

  // The counterpart to the check above: with a fuel amount of 300 in place of 450 the gauge has
  // somewhere to go, so exactly one move starts.
  scene.manager->SetCarDataFromRequest("FuelAmount#01:300CurrentSpeed#02:55");
  EXPECT_NE(data.GetParts().dataTexts[0]->GetText(), shown);
  EXPECT_EQ(scene.runtime.Tweens().ActiveCount(gauge), 1);
}

TEST(CarDataFeedTest, PartialDocumentKeepsWhatWasReadAndLogsTheFault) {
  DashboardScene scene;
  scene.manager->SetCarDataFromRequest(ExampleBody);
  LogCapture log;
  // Reading stops at the first fault. The fuel amount and speed before the gap are taken, while
  // 12345 and 10 behind it are not, although both stand in the document; those fields keep 86033
  // and 64.
  scene.manager->SetCarDataFromRequest("FuelAmount#01:300CurrentSpeed#02:55KMOverall#05:12345AverageSpeeed#06:10");
  ExpectValues(*scene.manager, {300, 55, 48, 11, 21, 86033, 64});
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_THAT(log.Lines().at(0), ::testing::HasSubstr("Temperature#04:"));
  // Emptied so that the count below belongs to the empty document alone, which also logs one line
  // and changes no value.
  log.Clear();
  scene.manager->SetCarDataFromRequest("");
  ExpectValues(*scene.manager, {300, 55, 48, 11, 21, 86033, 64});
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(SyncOverlayTest, ShowSyncFadesInSpinsAndEndSyncHidesIt) {
  DashboardScene scene;
  scene.Frames(1);
  ui::Element& overlay = *scene.manager->GetParts().syncPage;
  ui::FadeGroup& fade = *overlay.GetFadeGroup();
  EXPECT_FALSE(overlay.ActiveSelf());
  EXPECT_EQ(fade.Alpha(), 0.0f);
  // The rotation is measured as a difference from here. The angle keeps counting past 360 degrees,
  // which is what lets the bounds below tell one spin from two.
  const float rotation = scene.manager->GetParts().syncLoad->RotationZ();
  scene.manager->ShowSync();
  // The second call starts a second spin beside the first instead of being ignored; the bounds on
  // the turn below rely on both.
  scene.manager->ShowSync();
  EXPECT_TRUE(overlay.ActiveSelf());
  scene.Seconds(0.6f);
  EXPECT_EQ(fade.Alpha(), 1.0f);
  int frames = 0;
  // A spin lasts between 1 and 5 s, so six seconds cover the shorter one and the fade-out. The
  // frame limit keeps an overlay that never hides from looping forever.
  while (overlay.ActiveSelf() && frames < 60 * 6) {
    scene.Frames(1);
    ++frames;
  }
  EXPECT_FALSE(overlay.ActiveSelf()) << "hidden after the shorter spin plus the fade-out";
  EXPECT_EQ(fade.Alpha(), 0.0f);
  float turned = scene.manager->GetParts().syncLoad->RotationZ() - rotation;
  // One whole spin is 1500 degrees and two would be 3000. A total between them means one ran to
  // its end and the other only part of the way.
  EXPECT_GE(turned, 1500.0f) << "the first spin completed";
  EXPECT_LT(turned, 3000.0f) << "the second spin was cancelled";
  EXPECT_EQ(scene.runtime.Tweens().ActiveCount(scene.manager->GetParts().syncLoad), 0u);
}

// Two spins at once add up: each adds its own eased turn every frame, so after n frames
// the spinner has turned by the sum of both curves at n / 60 s. The first to complete
// ends the other where it stands: no frame turns by more than both curves can in a frame,
// and after it the spinner stays.
TEST(SyncOverlayTest, TwoSpinsAddUpFrameByFrameAndTheFirstToEndStopsTheOtherWithoutAJump) {
  DashboardScene scene;
  scene.Frames(1);
  ui::Element& spinner = *scene.manager->GetParts().syncLoad;
  // A copy, so that drawing from it leaves the scene's own generator where it is. It has to be
  // taken after the first frame and right before ShowSync(), and drawn from in the same order, or
  // the predicted durations would not match the real ones.
  Random draws = scene.random;  // the durations the two spins will draw
  const float first = draws.Range(1.0f, 5.0f);
  const float second = draws.Range(1.0f, 5.0f);
  const float shorter = std::min(first, second);
  const float longer = std::max(first, second);
  // The degrees one spin has added after t seconds. The ratio is capped at 1, so a spin past its
  // duration counts as its full 1500.
  auto turn = [](float t, float duration) {
    return 1500.0f * tween::Evaluate(tween::DefaultEase, std::min(t / duration, 1.0f));
  };
  const float start = spinner.RotationZ();
  scene.manager->ShowSync();
  scene.manager->ShowSync();
  float previous = 0;
  // The frame in which the shorter spin completes, rounded up: 1.51 s is 90.6 frames, so it ends
  // in frame 91.
  const int endFrame = static_cast<int>(std::ceil(shorter * 60));
  // Runs half a second past the end to see that the spinner really stays where it stopped.
  for (int n = 1; n <= endFrame + 30; ++n) {
    scene.Frames(1);
    const float t = static_cast<float>(n) / 60.0f;
    const float turned = spinner.RotationZ() - start;
    SCOPED_TRACE("frame " + std::to_string(n));
    if (n < endFrame - 1) {
      EXPECT_NEAR(turned, turn(t, first) + turn(t, second), 0.5f);
    } else {
      // Around the end: the shorter spin is whole, the longer one as far as it came.
      const float end = std::min(t, shorter);
      // The longer spin stops wherever it was when the shorter one ended, so its share is fixed
      // from then on. The bounds allow two frames back and one ahead for the exact frame in which
      // it is stopped.
      EXPECT_GE(turned, 1500.0f + turn(end - 2.0f / 60, longer) - 0.5f);
      EXPECT_LE(turned, 1500.0f + turn(end + 1.0f / 60, longer) + 0.5f);
    }
    const float step = turned - previous;
    // The limit is what both curves turn in their first frame, plus half a degree. Snapping the
    // cancelled spin to its end would add far more in one frame.
    EXPECT_LE(step, turn(1.0f / 60, shorter) + turn(1.0f / 60, longer) + 0.5f) << "a jump";
    if (n > endFrame + 1) {
      // Compared exactly, not nearly: once both tweens are gone nothing may write the rotation any
      // more.
      EXPECT_EQ(step, 0.0f) << "the other spin goes on";
    }
    previous = turned;
  }
  EXPECT_EQ(scene.runtime.Tweens().ActiveCount(&spinner), 0u);
}

}  // namespace
}  // namespace vornik::dashboard
