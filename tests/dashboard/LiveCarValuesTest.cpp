// Car values on screen as the replies arrive, the car-data interval and the age line,
// through the real dashboard against the real demo car (vornik-sim --frozen) on loopback,
// and an in-test server for the answers the demo car never gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dashboard/CarDataNetwork.h"
#include "dashboard/DashboardScene.h"
#include "dashboard/LayoutDocument.h"
#include "platform/log/Log.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/SimProcess.h"

namespace vornik::dashboard {
namespace {

using testing::CarServer;
using testing::ExampleBody;
using testing::NetworkScene;
using testing::Record;
using testing::UnusedPort;

// Fixed step for all stepping in these tests. StepTo and the age test turn seconds into frames
// with a factor of 60, so the two numbers have to change together.
constexpr float Frame = 1.0f / 60;

std::string AgeLine(const NetworkScene& scene) { return scene.manager->GetParts().carDataAge->GetText(); }

// A new page as the page registry fills it: not loaded from the backend, its serial
// number, the standard layout's tiles one by one (each laying the page out), its index.
// Then `extra` tiles in the same way.
void FillNewPage(NetworkScene& scene, const std::vector<std::shared_ptr<BoxLoaded>>& extra = {}) {
  // A tile added later costs one more layout run and so one more car-data request, which the
  // request-counting test relies on. The page index is set after the last tile.
  BoxManager& m = *scene.manager;
  m.SetIsStarted(false);
  m.SetBoxManagerLayoutName("VX1001");
  m.SetBoxProductName("");
  CloudBoxParse standard = ParseCloudBox(StandardLayout);
  // A fatal assertion returns from this helper alone, which is why it must be void. The calling
  // test would go on with a page that has no tiles.
  ASSERT_TRUE(standard.document) << standard.error;
  for (const auto& record : DecodeRecords(*standard.document, IconRule::AsIs).records) m.AddLoadedBox(record);
  for (const auto& record : extra) m.AddLoadedBox(record);
  m.SetPageIndex(0);
}

// Beyond the standard layout: the remaining channels (sorted to 7, 6, 4, 3) and the
// small fuel face.
std::vector<std::shared_ptr<BoxLoaded>> RemainingFaces() {
  // Appended after the six standard tiles, these become tiles 6 and 7. The slots are given in
  // ascending order here, but the tile shows them descending, so its first two texts are channels
  // 7 and 6 and its last is channel 3.
  return {Record(980, 400, {3, 4, 6, 7}), Record(465, 200, {-1, -1, -1, -1}, KindFuelSmall)};
}

// Everything on the page that shows a car value, read off its elements.
struct Screen {
  // Six texts and two gauge values per tile, in tile order. Tests index into this flat list, so
  // the order in which Read fills it is part of its contract. The defaulted comparison is exact,
  // also for the floats.
  std::vector<std::string> texts;
  std::vector<float> gauges;
  friend bool operator==(const Screen&, const Screen&) = default;
};
// Both fuel faces are read on each tile, whichever kind it is, so a change to a face that the tile
// does not use shows up as well. Tile n starts at text 6 * n: four data slots, then the large and
// the small fuel text.
Screen Read(const NetworkScene& scene) {
  Screen screen;
  for (const Box* box : scene.manager->AllManagerBoxes()) {
    const Box::Parts& p = box->GetParts();
    for (const ui::Text* text : p.dataTexts) screen.texts.push_back(text->GetText());
    screen.texts.push_back(p.fuelAmountText->GetText());
    screen.texts.push_back(p.fuelAmountText_Small->GetText());
    screen.gauges.push_back(p.fuelSlider->Value());
    screen.gauges.push_back(p.fuelSlider_Small->Value());
  }
  return screen;
}

// Steps frames until `seconds` of frame time have passed since the start of the scene.
void StepTo(NetworkScene& scene, float seconds, long long& frames) {
  // Adding a half before the cast rounds to the nearest frame, so 5.1 s gives 306 frames even if
  // the float product lands just below it. The target is absolute and `frames` carries the
  // position between calls; a target already reached steps nothing.
  const auto target = static_cast<long long>(seconds * 60 + 0.5f);
  for (; frames < target; ++frames) scene.runtime.Step(Frame);
}

// The frozen demo car gives the same values on each run, so the texts can be compared literally.
// The first checks run before any frame has been stepped and see the zero values a tile is drawn
// with.
TEST(LiveCarValuesTest, ANewPageShowsTheCarsValuesAsSoonAsTheRepliesAreIn) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  NetworkScene scene(car.BaseUrl());
  FillNewPage(scene, RemainingFaces());
  EXPECT_EQ(scene.Tile(2).GetParts().dataTexts[3]->GetText(), "0 l") << "drawn before any reply";
  EXPECT_EQ(AgeLine(scene), "Noch keine Daten vom Auto");

  ASSERT_TRUE(scene.Settle());
  // One expected text and how to find it. The accessor is a function because data slots and the
  // two fuel faces are different members of Parts.
  struct Shown {
    const char* what;
    std::size_t tile;
    std::function<const ui::Text*(const Box::Parts&)> part;
    std::string text;
  };
  // Returns an accessor for slot `i`. The inner lambda copies the index, since the outer parameter
  // is gone by the time the accessor is called.
  auto slot = [](std::size_t i) { return [i](const Box::Parts& p) { return p.dataTexts[i]; }; };
  const Shown shown[] = {
      {"distance", 2, slot(0), "86033<br> km"},
      {"fixed value", 2, slot(1), "120"},
      {"speed", 2, slot(2), "87<br> km/h"},
      {"fuel", 2, slot(3), "450 l"},
      {"position on the navigation tile", 4, slot(0), "48lat.<br>11long."},
      {"large fuel face", 0, [](const Box::Parts& p) { return p.fuelAmountText; }, "450/750 km"},
      {"average speed", 6, slot(0), "64<br> km/h"},
      {"average speed, second channel", 6, slot(1), "64<br> km/h"},
      {"temperature", 6, slot(2), "21<br> °C"},
      {"position", 6, slot(3), "48lat.<br>11long."},
      {"small fuel face", 7, [](const Box::Parts& p) { return p.fuelAmountText_Small; }, "450/750 km"},
  };
  for (const auto& s : shown) EXPECT_EQ(s.part(scene.Tile(s.tile).GetParts())->GetText(), s.text) << s.what;
  EXPECT_EQ(AgeLine(scene), "Stand: 14:05:12");
  // A pull closes this lock for ten seconds, so finding it open shows that the replies reached the
  // screen without one.
  EXPECT_TRUE(scene.manager->Inspect().carData.canRefresh) << "no pull was needed";

  // The texts change with the reply, but the gauges are animated towards the new value. The wait
  // lets the animation end, so that the exact comparison holds.
  scene.Seconds(5.1f);
  EXPECT_EQ(scene.Tile(0).GetParts().fuelSlider->Value(), 450.0f) << "the large gauge follows the reply";
  EXPECT_EQ(scene.Tile(7).GetParts().fuelSlider_Small->Value(), 450.0f) << "the small gauge follows the reply";
}

TEST(LiveCarValuesTest, BuildingAPageSendsAndLogsWhatItDidBefore) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  // Installed before the scene, so that lines written while the page is being built are captured
  // too.
  LogCapture log;
  // A 30 s interval is longer than the whole test, so the interval adds nothing to the counts
  // below.
  NetworkScene scene(car.BaseUrl(), 30);
  // The last tile holds a slot that is no channel: every drawing of it logs one line.
  FillNewPage(scene, {Record(980, 200, {9, -1, -1, -1})});
  // Seven tiles: six standard ones and the extra one. No frame has run yet, so the dashboard's own
  // start request is still missing from the count.
  const std::size_t tiles = scene.manager->AllManagerBoxes().size();
  EXPECT_EQ(scene.client.CarDataRequests(), static_cast<int>(tiles)) << "one per layout run";
  // The odd tile is added last, so no later layout run draws it again. That keeps the count at two
  // for any number of tiles before it.
  EXPECT_EQ(log.Count("No box data selected"), 2u) << "set up, then laid out";
  // The lines that drawing tiles and reading car data can write, as often as each came.
  auto feedLines = [&log] {
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines()) {
      if (line == "No box data selected" || line == "Error in loading CarData" || line.starts_with("Car data") ||
          line.starts_with("No HTTP client")) {
        lines.push_back(line);
      }
    }
    return lines;
  };
  const std::vector<std::string> beforeTheReplies = feedLines();

  ASSERT_TRUE(scene.Settle());
  scene.Seconds(3);
  EXPECT_EQ(scene.client.CarDataRequests(), static_cast<int>(tiles) + 1) << "and one when the dashboard starts";
  // If showing a reply laid the page out again, the tile with slot 9 would be redrawn and log
  // another line, so this comparison also guards against hidden layout runs.
  EXPECT_EQ(feedLines(), beforeTheReplies) << "showing the replies logs nothing and lays nothing out";
  EXPECT_EQ(scene.manager->Inspect().carData.requestdata, ExampleBody);
  EXPECT_EQ(scene.Tile(2).GetParts().dataTexts[3]->GetText(), "450 l");
}

// Two servers take part: the demo car fills the page with known values, then the in-test server
// sends the body under test. A value that stays at the demo car's number was not taken from that
// body.
TEST(LiveCarValuesTest, APartialBodyUpdatesExactlyTheValuesReadAndTheScreenShowsThem) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  CarServer server;
  // `texts`, `gauge` and `age` give the screen after the body has been handled, including the
  // values that must stay as they were.
  struct Case {
    const char* name;
    std::string body;
    // The data tile's slots (channels 5, 3, 1, 0), the second one's (6, 4), the fuel face.
    std::vector<std::string> texts;
    float gauge;
    std::string age;
  };
  // The results fit one reading order, ending at the first value that cannot be read: fuel, speed,
  // temperature, distance, average speed, latitude, longitude. In the third case fuel 7, speed 9,
  // temperature -9 and distance 1 are taken, the average `x1` fails, and the position stays 48 and
  // 11 although the body has one. A single value read is enough to renew the age line; with none
  // it keeps the old time.
  const Case cases[] = {
      {"without temperature: fuel and speed",
       "FuelAmount#01:300CurrentSpeed#02:55GPSLocation#03:1:2    KMOverall#05:12345AverageSpeeed#06:10",
       {"86033<br> km", "48lat.<br>11long.", "55<br> km/h", "300 l", "64<br> km/h", "21<br> °C", "300/750 km"},
       300,
       "Stand: 14:06:00"},
      {"temperature right after the position: all but longitude",
       "FuelAmount#01:300CurrentSpeed#02:55GPSLocation#03:12:34Temperature#04:-5KMOverall#05:12345"
       "AverageSpeeed#06:10",
       {"12345<br> km", "12lat.<br>11long.", "55<br> km/h", "300 l", "10<br> km/h", "-5<br> °C", "300/750 km"},
       300,
       "Stand: 14:06:00"},
      {"unreadable average speed: the first four",
       "FuelAmount#01:  7CurrentSpeed#02: 9GPSLocation#03:1:2    Temperature#04:-9KMOverall#05:    1"
       "AverageSpeeed#06:x1",
       {"1<br> km", "48lat.<br>11long.", "9<br> km/h", "7 l", "64<br> km/h", "-9<br> °C", "7/750 km"},
       7,
       "Stand: 14:06:00"},
      {"empty body: nothing",
       "",
       {"86033<br> km", "48lat.<br>11long.", "87<br> km/h", "450 l", "64<br> km/h", "21<br> °C", "450/750 km"},
       450,
       "Stand: 14:05:12"},
      {"foreign text: nothing",
       "<html>Wartung</html>",
       {"86033<br> km", "48lat.<br>11long.", "87<br> km/h", "450 l", "64<br> km/h", "21<br> °C", "450/750 km"},
       450,
       "Stand: 14:05:12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene per case, so that values taken from one body cannot pass for the starting values
    // of the next.
    NetworkScene scene(car.BaseUrl());
    scene.manager->AddLoadedBox(Record(980, 400, {0, 1, 3, 5}));
    scene.manager->AddLoadedBox(Record(465, 200, {4, 6, -1, -1}));
    scene.manager->AddLoadedBox(Record(980, 400, {-1, -1, -1, -1}, KindFuelLarge));
    ASSERT_TRUE(scene.Settle());
    scene.Seconds(5.1f);
    // Taken after the layout runs and the start have sent theirs. The request started by hand
    // below is expected to stay out of this count, so any rise comes from the dashboard itself.
    const int requests = scene.client.CarDataRequests();

    server.SetReply(c.body);
    // Moved before the request goes out, because the age line takes its time from this clock when
    // a reply gives values. A line still at 14:05:12 then means that nothing was read.
    scene.clock.Set({14, 6, 0});
    scene.manager->StartRoutine(scene.manager->GetRequest(server.Url("/reply")));
    ASSERT_TRUE(scene.Settle());
    // The body is kept word for word even when no value could be read from it, so this also holds
    // for the empty and the foreign text.
    EXPECT_EQ(scene.manager->Inspect().carData.requestdata, c.body);
    const Box::Parts& a = scene.Tile(0).GetParts();
    const Box::Parts& b = scene.Tile(1).GetParts();
    // Same order as Case::texts: four slots of the first tile, two of the second, then the large
    // fuel face.
    const std::vector<std::string> texts = {a.dataTexts[0]->GetText(),
                                            a.dataTexts[1]->GetText(),
                                            a.dataTexts[2]->GetText(),
                                            a.dataTexts[3]->GetText(),
                                            b.dataTexts[0]->GetText(),
                                            b.dataTexts[1]->GetText(),
                                            scene.Tile(2).GetParts().fuelAmountText->GetText()};
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(AgeLine(scene), c.age);
    scene.Seconds(5.1f);
    EXPECT_EQ(scene.Tile(2).GetParts().fuelSlider->Value(), c.gauge);
    EXPECT_EQ(scene.client.CarDataRequests(), requests) << "showing a reply sends nothing";
  }
}

// HTTP errors and transfers that fail outright must end alike: one log line, the age line changed,
// and the values, gauges and last body untouched.
TEST(LiveCarValuesTest, AnHttpErrorOrAFailedTransferLeavesTheScreenAsItWas) {
  CarServer server;
  struct Case {
    const char* name;
    // The URL of the failing request; may stop the demo car first.
    std::function<std::string(vornik::testing::SimProcess&, BoxManager&)> failingUrl;
  };
  // The second case stops the car while its URL is being worked out, which is before the request
  // is created, so the request finds no one at the address that worked a moment ago.
  const Case cases[] = {
      {"HTTP 503", [&server](auto&, BoxManager&) { return server.Url("/error"); }},
      {"the car has stopped",
       [](vornik::testing::SimProcess& car, BoxManager& m) {
         car.Stop();
         return m.CarDataUrl();
       }},
      {"nothing listening",
       [](auto&, BoxManager&) { return "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/zelvana"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One car per case, since a case may stop its own.
    vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
    ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
    NetworkScene scene(car.BaseUrl());
    FillNewPage(scene, RemainingFaces());
    ASSERT_TRUE(scene.Settle());
    scene.Seconds(5.1f);
    // Taken after the gauges have come to rest. A gauge still moving would differ between the two
    // readings without the failure having touched it.
    const Screen before = Read(scene);
    // Tile 2, slot 3, is text 2 * 6 + 3 = 15. The check proves that the snapshot holds real
    // values; an untouched page of zeros would pass the later comparison just as well.
    ASSERT_EQ(before.texts.at(2 * 6 + 3), "450 l") << "the car's values are on the screen";

    LogCapture log;
    // A later time than the first replies', so the success at the end of the case is told apart
    // from a line that was merely restored.
    scene.clock.Set({15, 0, 0});
    scene.manager->StartRoutine(scene.manager->GetRequest(c.failingUrl(car, *scene.manager)));
    ASSERT_TRUE(scene.Settle());
    EXPECT_EQ(log.Count("Error in loading CarData"), 1u);
    EXPECT_EQ(Read(scene), before);
    EXPECT_EQ(scene.manager->Inspect().carData.requestdata, ExampleBody);
    // Equal gauge values alone could hide an animation that has just begun, so the running tweens
    // are counted too.
    EXPECT_EQ(scene.runtime.Tweens().ActiveCount(scene.Tile(0).GetParts().fuelSlider), 0u) << "the gauge stays";
    EXPECT_EQ(AgeLine(scene), "Auto nicht erreichbar");

    // Sent to the in-test server, which answers in each case, also when the demo car has been
    // stopped.
    scene.manager->StartRoutine(scene.manager->GetRequest(server.Url("/zelvana")));
    ASSERT_TRUE(scene.Settle());
    EXPECT_EQ(AgeLine(scene), "Stand: 15:00:00") << "until the next success";
  }
}

TEST(LiveCarValuesTest, TheIntervalSendsOneRequestPerIntervalOfFrameTime) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  // Times count from the start of the scene and must ascend within a case, because StepTo cannot
  // go back.
  struct Checkpoint {
    float seconds;
    int intervalRequests;  // sent by the interval since the start
  };
  struct Case {
    const char* name;
    float interval;
    std::vector<Checkpoint> checkpoints;
  };
  // Most checkpoints lie 0.1 s before or after a due time, so one frame of rounding cannot change
  // a count. At 64.5 s the 5 s interval has come due 12 times (60 s) and the 30 s interval twice.
  // An interval of 0 switches it off.
  const Case cases[] = {
      {"off", 0, {{4.9f, 0}, {5.1f, 0}, {30.1f, 0}, {64.5f, 0}}},
      {"every 5 s", 5, {{4.9f, 0}, {5.1f, 1}, {9.9f, 1}, {10.1f, 2}, {64.5f, 12}}},
      {"every 30 s", 30, {{5.1f, 0}, {29.9f, 0}, {30.1f, 1}, {59.9f, 1}, {64.5f, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkScene scene(car.BaseUrl(), c.interval);
    scene.manager->AddLoadedBox(Record(980, 400, {0, 5, -1, -1}));
    long long frames = 0;
    // 1/60 s rounds to exactly one frame.
    StepTo(scene, 1 / 60.0f, frames);  // the dashboard starts: its own request
    const int byStart = 2;             // the layout run and the start
    ASSERT_EQ(scene.client.CarDataRequests(), byStart);
    for (const Checkpoint& point : c.checkpoints) {
      StepTo(scene, point.seconds, frames);
      EXPECT_EQ(scene.client.CarDataRequests() - byStart, point.intervalRequests) << "at " << point.seconds << " s";
    }
    // Requests are counted when sent, and their replies may still be under way after the last
    // step. Slot 0 shows channel 5, the distance, because the slots are sorted descending.
    ASSERT_TRUE(scene.WaitIdle());
    EXPECT_EQ(scene.Tile(0).GetParts().dataTexts[0]->GetText(), "86033<br> km");
  }
}

// With no tile on the page there is no layout run, so the count begins at one. The twelve
// intervals that fit into the hidden minute are dropped, not made up for later.
TEST(LiveCarValuesTest, TheIntervalPausesWhileTheWindowIsHidden) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  NetworkScene scene(car.BaseUrl(), 5);
  long long frames = 0;
  StepTo(scene, 1 / 60.0f, frames);
  ASSERT_EQ(scene.client.CarDataRequests(), 1) << "the start's";
  StepTo(scene, 2, frames);
  scene.runtime.SetWindowShown(false);
  StepTo(scene, 62, frames);
  EXPECT_EQ(scene.client.CarDataRequests(), 1) << "none in a minute hidden";
  scene.manager->AddLoadedBox(Record(980, 400, {0, -1, -1, -1}));
  EXPECT_EQ(scene.client.CarDataRequests(), 2) << "a layout run still asks the car";
  scene.runtime.SetWindowShown(true);
  // The window has been shown for 2 s before hiding and 2.9 s since. The next stop at 65.1 s makes
  // that 2 + 3.1 = 5.1 s, just past the interval.
  StepTo(scene, 64.9f, frames);
  EXPECT_EQ(scene.client.CarDataRequests(), 2) << "the 2 s before hiding count: 4.9 s shown in all";
  StepTo(scene, 65.1f, frames);
  EXPECT_EQ(scene.client.CarDataRequests(), 3) << "5 s shown in all";
  ASSERT_TRUE(scene.WaitIdle());
}

// Interval and pull lock run side by side on the same frame time, and neither may reset or open
// the other. The steps are placed so that each event falls between two checks.
TEST(LiveCarValuesTest, TheRefreshLockStillLimitsPulls) {
  vornik::testing::SimProcess car(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(car.Port(), 0) << "vornik-sim did not start";
  NetworkScene scene(car.BaseUrl(), 5);
  long long frames = 0;
  StepTo(scene, 1 / 60.0f, frames);
  ASSERT_EQ(scene.client.CarDataRequests(), 1) << "the start's";
  // A pull counts when y is above 1.
  const ui::Vec2 pulledPastTheTop{0, 1.2f};

  StepTo(scene, 5.1f, frames);
  EXPECT_EQ(scene.client.CarDataRequests(), 2) << "the interval's request at 5 s";
  EXPECT_TRUE(scene.manager->Inspect().carData.canRefresh) << "the interval does not close the lock";
  // The pull comes at 5.1 s, so the lock is due to open at about 15.1 s.
  scene.manager->RefreshPage(pulledPastTheTop);
  EXPECT_EQ(scene.client.CarDataRequests(), 3) << "the pull re-lays the page out";
  EXPECT_FALSE(scene.manager->Inspect().carData.canRefresh);
  StepTo(scene, 10.2f, frames);
  EXPECT_EQ(scene.client.CarDataRequests(), 4) << "the interval's request at 10 s";
  EXPECT_FALSE(scene.manager->Inspect().carData.canRefresh) << "the interval does not open the lock";
  scene.manager->RefreshPage(pulledPastTheTop);
  EXPECT_EQ(scene.client.CarDataRequests(), 4) << "a pull within 10 s does nothing";
  // Just before the lock opens, and just after the interval's third due time. Had the pull
  // restarted the interval at 5.1 s, the next requests would fall at 10.1 s and 15.1 s, and the
  // count here would still be 4.
  StepTo(scene, 15.05f, frames);
  EXPECT_EQ(scene.client.CarDataRequests(), 5) << "the interval's request at 15 s";
  EXPECT_FALSE(scene.manager->Inspect().carData.canRefresh);
  StepTo(scene, 15.3f, frames);
  EXPECT_TRUE(scene.manager->Inspect().carData.canRefresh) << "open again 10 s after the pull";
  scene.manager->RefreshPage(pulledPastTheTop);
  EXPECT_EQ(scene.client.CarDataRequests(), 6);
  EXPECT_FALSE(scene.manager->Inspect().carData.canRefresh);
  ASSERT_TRUE(scene.WaitIdle());
}

// Old values are marked by frame time: fresh, past two intervals, unreachable, back with
// the next reply; never with the interval off. Tiles without car values are never marked.
TEST(LiveCarValuesTest, OldValuesAreMarkedUntilTheNextReplyGivesValues) {
  CarServer server;
  struct Look {
    bool marked;
    std::string nameEnd;  // the end of the data tile's accessible name
  };
  // Checks what must hold at any moment, then returns what varies: mark, tile state and value
  // colours agree, and the two tiles without car values stay unmarked in looks and in name. Each
  // call repeats these checks.
  auto look = [](const NetworkScene& scene) {
    const Box& tile = scene.Tile(0);
    const Box::Parts& p = tile.GetParts();
    const Box::Looks& looks = tile.GetLooks();
    const bool mark = p.staleMark->ActiveSelf();
    EXPECT_EQ(mark, tile.ShowsStaleValues());
    EXPECT_EQ(p.dataTexts[0]->GetColor(), mark ? looks.staleValueColor : looks.valueColor);
    EXPECT_EQ(p.fuelAmountText->GetColor(), mark ? looks.staleValueColor : looks.valueColor);
    for (std::size_t i = 1; i < 3; ++i) {
      EXPECT_FALSE(scene.Tile(i).GetParts().staleMark->ActiveSelf()) << "tile " << i << " shows no car values";
      EXPECT_EQ(ui::AccessibleName(scene.Tile(i).GetElement()).find("veraltet"), std::string::npos);
    }
    const std::string name = ui::AccessibleName(tile.GetElement());
    // The data tile's name has the distance before the fuel, so the part after the last `km, ` is
    // the fuel value and whatever follows it. The 4 skips those four characters. Without a match
    // the whole name is returned and appears in the failure message.
    const std::string::size_type comma = name.rfind("km, ");
    return Look{mark, comma == std::string::npos ? name : name.substr(comma + 4)};
  };
  for (float interval : {5.0f, 0.0f}) {
    SCOPED_TRACE(interval > 0 ? "every 5 s" : "interval off");
    const bool on = interval > 0;
    NetworkScene scene(server.Url(""), interval);
    scene.manager->AddLoadedBox(Record(980, 400, {0, 5, -1, -1}));
    scene.manager->AddLoadedBox(Record(980, 200, {2, -1, -1, -1}));
    scene.manager->AddLoadedBox(Record(465, 200, {-1, -1, -1, -1}, KindStatic));
    ASSERT_TRUE(scene.Settle());
    EXPECT_FALSE(look(scene).marked) << "fresh";
    EXPECT_EQ(look(scene).nameEnd, "450 l");

    // Hidden, the interval asks nothing, and the values grow old by frame time, counted
    // from the frame their reply came in (the scene's other request may end later).
    scene.runtime.SetWindowShown(false);
    // The reply's arrival depends on real time, so its age is read, not assumed, and turned back
    // into whole frames.
    const double seconds = scene.manager->Inspect().carData.carValuesAge.secondsSinceValues;
    const int sinceReply = static_cast<int>(std::lround(seconds * 60));
    // Brings the age to 599 frames, 9.98 s, just below two intervals of 5 s. With 12 frames
    // already gone, 587 are stepped. Three more make 602 frames, 10.03 s.
    scene.Frames(599 - sinceReply);
    EXPECT_FALSE(look(scene).marked) << "just under two intervals";
    scene.Frames(3);
    EXPECT_EQ(look(scene).marked, on) << "past two intervals";
    EXPECT_EQ(look(scene).nameEnd, on ? "450 l, veraltet, Stand 14:05" : "450 l");
    // 3600 further frames, one minute of frame time, without a reply.
    scene.Frames(60 * 60);
    EXPECT_EQ(look(scene).marked, on) << "an hour later";

    // A new time, so that the next mark must name 14:20 and not the first reply's 14:05.
    scene.clock.Set({14, 20, 0});
    scene.manager->StartRoutine(scene.manager->GetRequest(server.Url("/zelvana")));
    ASSERT_TRUE(scene.Settle());
    EXPECT_FALSE(look(scene).marked) << "back with the next reply";
    EXPECT_EQ(look(scene).nameEnd, "450 l");

    scene.manager->StartRoutine(scene.manager->GetRequest(server.Url("/error")));
    ASSERT_TRUE(scene.Settle());
    EXPECT_EQ(AgeLine(scene), "Auto nicht erreichbar");
    // A failed request marks the values at once, with no wait for two intervals. With the interval
    // off the age line still reports the failure, but the tiles stay unmarked.
    EXPECT_EQ(look(scene).marked, on) << "unreachable";
    EXPECT_EQ(look(scene).nameEnd, on ? "450 l, veraltet, Stand 14:20" : "450 l");
    scene.manager->AddLoadedBox(Record(980, 200, {1, -1, -1, -1}));
    // Checked before another frame runs, so the mark comes from the page's present state and not
    // from a later update.
    EXPECT_EQ(scene.manager->AllManagerBoxes().back()->ShowsStaleValues(), on) << "a tile added meanwhile";

    scene.manager->StartRoutine(scene.manager->GetRequest(server.Url("/zelvana")));
    ASSERT_TRUE(scene.Settle());
    EXPECT_FALSE(look(scene).marked) << "back again";
    EXPECT_FALSE(scene.manager->AllManagerBoxes().back()->ShowsStaleValues());
  }
}

}  // namespace
}  // namespace vornik::dashboard
