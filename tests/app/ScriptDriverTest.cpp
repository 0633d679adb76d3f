/*
 * Runs short scripts against a small screen built in memory and checks the return code, the exact
 * failure text and what the run did to the screen. Every script goes through Run, which parses it,
 * puts a new driver over the fixture's runtime and log, and leaves the driver's output in `out`.
 * The runtime, tap count, URL list and location service last for the whole test, so a second Run
 * in the same test starts from what the first one left behind. Tests that need a clean start reset
 * that state themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "app/Script.h"
#include "app/ScriptDriver.h"
#include "platform/location/ScriptedLocationService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LongPress.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "support/CaseName.h"

namespace vornik::app {
namespace {

// A tiny screen: a button that counts taps into a label, an entry, a toggle, a panel
// that slides in over 0.4 s, and a swipe area that logs its travel.
class DriverFixture : public ::testing::Test {
 protected:
  // Seven children are made below "screen", and the first test counts them with `expect screen
  // children 7`, so adding one here changes that number.
  DriverFixture() {
    ui::Element& screen = runtime.Root().CreateChild("screen");
    screen.Stretch();
    ui::Element& swipeArea = screen.CreateChild("swipe");
    swipeArea.Stretch();
    swipeArea.AddImage();
    auto& drag = swipeArea.AddDraggable();
    // The start is kept until the drag ends, and the end logs the difference. The cast cuts the
    // fraction off towards zero; a swipe of 301 to the left logs "travel -301".
    drag.OnBeginDrag.Add([this](ui::Vec2 p) { startX = p.x; });
    drag.OnEndDrag.Add([this](ui::Vec2 p) { Log::Write("travel " + std::to_string(static_cast<int>(p.x - startX))); });

    ui::Element& label = screen.CreateChild("label");
    label.SetAnchoredPosition({0, 600});
    // The text belongs to the element tree in `runtime`; this pointer only borrows it, so it holds
    // as long as the label stays in the tree.
    labelText = &label.AddText();
    labelText->SetText("0");
    ui::Element& button = screen.CreateChild("button");
    button.SetAnchoredPosition({0, 400});
    button.AddImage();
    // One tap shows in three places: the counter, the label and the log. Scripts can check the
    // last two, the test itself the first.
    button.AddButton().AddAction([this] {
      ++taps;
      labelText->SetText(std::to_string(taps));
      Log::Write("tapped");
    });
    ui::Element& entry = screen.CreateChild("entry");
    entry.SetSizeDelta({600, 100});
    // y grows upwards: the button at 400 comes before the toggle at -300 and the entry at -600.
    // The focus test depends on this reading order.
    entry.SetAnchoredPosition({0, -600});
    entry.AddTextInput();
    ui::Element& toggle = screen.CreateChild("toggle");
    toggle.SetAnchoredPosition({0, -300});
    toggle.AddToggle();
    ui::Element& panel = screen.CreateChild("panel");
    // Far below the screen and with alpha 0 the panel counts as not visible, so `visible false`,
    // `state hidden` and a refused tap can be tested before "open" is pressed.
    panel.SetAnchoredPosition({0, -3000});
    panel.AddFadeGroup().SetAlpha(0);
    panel.AddImage().SetColor(ui::Color::Rgba8(233, 200, 34));
    ui::Element& open = screen.CreateChild("open");
    open.SetAnchoredPosition({300, 400});
    // The capture refers to the element in the tree, not to the local name, so it stays usable
    // after the constructor has returned.
    open.AddButton().AddAction([&panel] {
      // Both tweens last equally long, so a single `seconds 0.4` in a script brings the panel to
      // -96 and alpha 1 together.
      ui::MoveY(panel, -96, 0.4f);
      ui::FadeTo(*panel.GetFadeGroup(), 1, 0.4f);
    });
  }

  // Returns the driver's code: 0 when every command passed, 1 when one failed. A parse error is
  // recorded as a test failure but does not end the function, and "test.vs" is the name that the
  // driver's messages begin with.
  int Run(const std::string& script) {
    // Emptied first, so that the tests can compare `out` with the message of this run alone.
    out.str("");
    ScriptParse parse = ParseScript(script);
    EXPECT_TRUE(parse.Ok()) << parse.error;
    // The first hook answers "still busy" and counts down with each call: with busyFrames at 30 it
    // says yes thirty times and then no. The location service and the URL list are handed over as
    // pointers, so the driver works on the fixture's own objects.
    ScriptDriver::Hooks hooks{
        [this] { return busyFrames-- > 0; }, {}, {}, [this] { return &location; }, [this] { return &urls; }, {}};
    ScriptDriver driver(runtime, log, hooks, out);
    return driver.Run(parse.commands, "test.vs");
  }

  ui::Runtime runtime;
  // Holds what Log::Write was given, for the expect-log commands to look through.
  LogCapture log;
  std::ostringstream out;
  ui::Text* labelText = nullptr;
  int taps = 0;
  // Zero or less means idle. The hook keeps counting below zero, so a test has to set it afresh
  // before it wants a busy spell.
  int busyFrames = 0;
  float startX = 0;
  location::ScriptedLocationService location;
  // The tests fill this directly, in place of a browser being opened.
  std::vector<std::string> urls;
};

// Goes through the commands in an order where later lines rest on earlier ones: two taps make the
// label "2", one backspace turns "AB12" into "AB1", and the panel's position and alpha hold only
// once 0.4 s have passed. The pair of travel checks pins the swipe to exactly 301, as 300 must not
// be in the log.
TEST_F(DriverFixture, DrivesTheScreenAndChecksWhatItShows) {
  int rc = Run(R"(
    tap screen/button
    tap screen/button
    expect screen/label text "2"
    expect-log "tapped" 2
    type screen/entry "AB12"
    key backspace
    expect //entry text "AB1"
    toggle screen/toggle
    expect screen/toggle toggle on
    expect screen/panel visible false
    tap screen/open
    seconds 0.4
    expect screen/panel position 0 -96
    expect screen/panel alpha 1
    expect screen/panel colour 233 200 34
    expect screen/panel visible true
    swipe screen/swipe left 301
    expect-log "travel -301"
    expect-no-log "travel -300"
    expect screen/missing exists false
    expect screen children 7
  )");
  EXPECT_EQ(rc, 0) << out.str();
  EXPECT_EQ(taps, 2);
}

// `message` is the complete output, line end included, because it is compared for equality.
struct FailCase {
  const char* script;
  const char* message;
};

TEST_F(DriverFixture, AFailureStopsWithWhatWasExpectedAndWhatWasFound) {
  // The cases share one fixture and their order matters where they tap: the first taps once, so
  // its label reads "1". An earlier case with a tap would make that "2". The panel is never opened
  // here, so it is still found at -3000; its x already matches, which is why the message names y.
  const FailCase cases[] = {
      {"tap screen/button\nexpect screen/label text \"5\"",
       "test.vs:2: expect screen/label: text: expected \"5\", found \"1\"\n"},
      {"expect screen/panel position 0 -96", "test.vs:1: expect screen/panel: position y: expected -96, found -3000\n"},
      {"tap screen/nothing", "test.vs:1: tap screen/nothing: no element at \"screen/nothing\"\n"},
      {"tap screen/panel", "test.vs:1: tap screen/panel: element is not visible\n"},
      {"expect-log \"never\"", "test.vs:1: expect-log never: the line was not in the debug log\n"},
      {"fly away", "test.vs:1: fly away: unknown command \"fly\"\n"},
      {"frames lots", "test.vs:1: frames lots: usage: frames N (0..216000)\n"},
      {"expect screen/label glow 1", "test.vs:1: expect screen/label: unknown property \"glow\"\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_EQ(out.str(), c.message);
  }
}

TEST_F(DriverFixture, WaitIdleWaitsWithoutFrameTimeAndGivesUpAtItsLimit) {
  int polls = 0;
  runtime.AddPoller([&] { ++polls; });
  // Thirty busy answers, then idle. As the hook is asked between polls, the wait has to poll at
  // least that often.
  busyFrames = 30;
  long long before = runtime.FrameCount();
  // The limit is far past 30 polls of a busy machine: only a wait that never ends fails.
  EXPECT_EQ(Run("wait-idle 60"), 0) << out.str();
  EXPECT_EQ(runtime.FrameCount() - before, 1);  // only the frame that takes up the replies
  EXPECT_GE(polls, 30);                         // I/O was polled all the while
  // Over a billion busy answers cannot be used up in 0.2 s, so here the time limit has to end the
  // wait.
  busyFrames = 1 << 30;
  EXPECT_EQ(Run("wait-idle 0.2"), 1);
  EXPECT_EQ(out.str(), "test.vs:1: wait-idle 0.2: requests still pending after 0.2 s\n");
}

TEST_F(DriverFixture, SleepTakesRealTimeWithTheFrameClockStandingStill) {
  int polls = 0;
  runtime.AddPoller([&] { ++polls; });
  ui::Element& panel = *runtime.Root().Find("screen/panel");
  // The turn takes one second and the step below covers half of it, so the tween is still under
  // way when the sleep begins. With a finished tween, an unchanged angle would prove nothing.
  ui::RotateBy(panel, 90, 1);
  runtime.Step(0.5f);
  const float turned = panel.RotationZ();
  long long before = runtime.FrameCount();
  // The sleep polls about once a millisecond; five polls in half a second leave room for
  // the stalls of a busy machine, and a sleep that polled once and then waited fails.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run("sleep 0.5"), 0) << out.str();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(runtime.FrameCount(), before) << "no frame is stepped";
  EXPECT_FLOAT_EQ(panel.RotationZ(), turned) << "the tween stands still";
  EXPECT_GE(polls, 5) << "replies are taken in meanwhile";
  // A value outside 0 to 3600 is refused with the usage line.
  EXPECT_EQ(Run("sleep -1"), 1);
  EXPECT_EQ(out.str(), "test.vs:1: sleep -1: usage: sleep S (0..3600)\n");
}

struct ExpectCase {
  const char* name;
  const char* script;
  const char* failure;           // empty: the script passes
  bool failureIsPrefix = false;  // the rest is the regex library's own text
};

// gtest builds a new fixture for each parameter, so the rotation, scale and log lines set in the
// test body never add up from case to case.
class DriverChecks : public DriverFixture, public ::testing::WithParamInterface<ExpectCase> {};

TEST_P(DriverChecks, ComparesRotationScaleAndLogLines) {
  // 350 lies close to the full turn on purpose: -10.3 is the same direction as 349.7, only 0.3
  // away, and passes, as does 350.4. 349 is a whole degree off and fails.
  runtime.Root().Find("screen/panel")->SetRotationZ(350);
  // The two axes differ, so a mix-up of x and y would show.
  runtime.Root().Find("screen/panel")->SetScale({0.5f, 2});
  // These lines feed the log cases: "^Score [0-9]+ s0: 3" fits both scores, "^Score 9" fits only
  // 907, and "icon_[0-9]" fits in the middle of the third line.
  Log::Write("Score 907 s0: 3 s1: 4 s2: 5 s3: 6 s4: 7");
  Log::Write("Score 12 s0: 3 s1: 3 s2: 3 s3: 3 s4: 3");
  Log::Write("Random Name icon_2");
  EXPECT_EQ(Run(GetParam().script), GetParam().failure[0] == '\0' ? 0 : 1) << out.str();
  if (GetParam().failureIsPrefix) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(out.str().rfind(GetParam().failure, 0), 0u) << out.str();
  } else {
    EXPECT_EQ(out.str(), GetParam().failure);
  }
}

// The last argument names the cases for gtest, which accepts only letters, digits and underscores
// there and wants each name once.
INSTANTIATE_TEST_SUITE_P(
    Commands, DriverChecks,
    ::testing::Values(ExpectCase{"rotation_exact", "expect screen/panel rotation 350", ""},
                      ExpectCase{"rotation_within_half_a_degree", "expect screen/panel rotation 350.4", ""},
                      ExpectCase{"rotation_on_the_circle", "expect screen/panel rotation -10.3", ""},
                      ExpectCase{"rotation_off", "expect screen/panel rotation 349",
                                 "test.vs:1: expect screen/panel: rotation: expected 349, found 350\n"},
                      ExpectCase{"rotation_needs_a_number", "expect screen/panel rotation left",
                                 "test.vs:1: expect screen/panel: expected a number, got \"left\"\n"},
                      ExpectCase{"scale", "expect screen/panel scale 0.5 2", ""},
                      ExpectCase{"scale_y_off", "expect screen/panel scale 0.5 1",
                                 "test.vs:1: expect screen/panel: scale y: expected 1, found 2\n"},
                      ExpectCase{"scale_needs_two", "expect screen/panel scale 0.5",
                                 "test.vs:1: expect screen/panel: usage: expect PATH scale X Y\n"},
                      ExpectCase{"log_match_anywhere", "expect-log-match \"icon_[0-9]\"", ""},
                      ExpectCase{"log_match_count", "expect-log-match \"^Score [0-9]+ s0: 3\" 2", ""},
                      ExpectCase{"log_match_count_off", "expect-log-match \"^Score 9\" 2",
                                 "test.vs:1: expect-log-match ^Score 9: expected 2 matching lines, found 1\n"},
                      ExpectCase{"log_match_none", "expect-log-match \"^Saved\"",
                                 "test.vs:1: expect-log-match ^Saved: no line of the debug log matched\n"},
                      ExpectCase{"log_match_bad_expression", "expect-log-match \"(unclosed\"",
                                 "test.vs:1: expect-log-match (unclosed: not a regular expression: ", true}),
    vornik::testing::ByName{});

TEST_F(DriverFixture, HoldKeepsThePointerDownForTheFramesOfItsSeconds) {
  ui::Element& button = *runtime.Root().Find("screen/button");
  // The long press is added on top of the button's tap action, so the test can tell which of the
  // two a hold sets off.
  button.AddLongPress().OnLongPress.Add([](ui::Vec2) { Log::Write("held"); });
  long long before = runtime.FrameCount();
  // Half a second is too short for the long press, so letting go counts as a tap and the label
  // becomes "1". It takes 30 frames, that is 60 to the second.
  EXPECT_EQ(Run("hold screen/button 0.5\nexpect-no-log \"held\"\nexpect screen/label text \"1\""), 0) << out.str();
  EXPECT_EQ(runtime.FrameCount() - before, 30);
  // At 0.8 s the long press fires once and the release is no tap any more: the label still reads
  // "1" from the run before.
  EXPECT_EQ(Run("hold screen/button 0.8\nexpect-log \"held\" 1\nexpect screen/label text \"1\""), 0) << out.str();
  EXPECT_EQ(Run("hold screen/button"), 1);
  EXPECT_EQ(out.str(), "test.vs:1: hold screen/button: usage: hold PATH S (0..3600)\n");
}

TEST_F(DriverFixture, SetsTheLocationServiceAScriptAsksFor) {
  using Status = location::LocationServiceStatus;
  EXPECT_EQ(Run("location status initialising failed\nlocation fix 52.52 13.405 34 8 1700000000"), 0) << out.str();
  EXPECT_TRUE(location.IsEnabledByUser());
  location.Start();
  // Each reading of Status takes the next of the scripted states, so these two lines must stay in
  // this order and nothing may read the status between them.
  EXPECT_EQ(location.Status(), Status::Initializing);
  EXPECT_EQ(location.Status(), Status::Failed);
  EXPECT_FLOAT_EQ(location.LastFix().latitude, 52.52f);
  EXPECT_FLOAT_EQ(location.LastFix().altitude, 34.0f);
  EXPECT_DOUBLE_EQ(location.LastFix().timestamp, 1700000000.0);
  EXPECT_EQ(Run("location off"), 0);
  EXPECT_FALSE(location.IsEnabledByUser());
  // "location on" is refused too; in this test it was the script with a fix that left the service
  // enabled.
  for (const char* bad : {"location", "location status flying", "location fix 1", "location on"}) {
    EXPECT_EQ(Run(bad), 1) << bad;
    EXPECT_NE(out.str().find("usage: location"), std::string::npos) << out.str();
  }
}

TEST_F(DriverFixture, WindowHidesAndShowsTheWindowAsTheDisplayWould) {
  EXPECT_TRUE(runtime.WindowShown()) << "a headless run starts shown";
  EXPECT_EQ(Run("window hidden"), 0) << out.str();
  EXPECT_FALSE(runtime.WindowShown());
  EXPECT_EQ(Run("window shown"), 0) << out.str();
  EXPECT_TRUE(runtime.WindowShown());
  // The window was last set to shown, so it must still be shown after each bad line. For "window
  // hidden shown" this proves that the first word is not carried out before the line is refused.
  for (const char* bad : {"window", "window minimised", "window hidden shown"}) {
    EXPECT_EQ(Run(bad), 1) << bad;
    EXPECT_NE(out.str().find("usage: window hidden|shown"), std::string::npos) << out.str();
    EXPECT_TRUE(runtime.WindowShown()) << bad;
  }
}

TEST_F(DriverFixture, ExpectUrlChecksWhatWasHandedToTheBrowser) {
  EXPECT_EQ(Run("expect-url \"https://maps.example/a\""), 1);
  EXPECT_EQ(out.str(), "test.vs:1: expect-url https://maps.example/a: the URL was not opened (nothing was)\n");
  // The first address is in the list twice, for the count of 2, and also last, for the "last
  // opened" message further down.
  urls = {"https://maps.example/a", "https://maps.example/b", "https://maps.example/a"};
  EXPECT_EQ(Run("expect-url \"https://maps.example/a\" 2\nexpect-url \"https://maps.example/b\""), 0) << out.str();
  EXPECT_EQ(Run("expect-url \"https://maps.example/c\""), 1);
  EXPECT_EQ(out.str(),
            "test.vs:1: expect-url https://maps.example/c: the URL was not opened; last opened: "
            "\"https://maps.example/a\"\n");
}

TEST_F(DriverFixture, ReadsNamesRolesStatesAndAnnouncements) {
  runtime.Root().Find("screen/button")->SetAccessibleName("Zählen");
  // Runs after the fixture's own action, which has already raised `taps`; the first tap therefore
  // announces 1 and not 0.
  runtime.Root().Find("screen/button")->GetButton()->AddAction([this] {
    runtime.Announce("Gezählt: " + std::to_string(taps));
  });
  // Without a number, expect-announce is content with the text having been announced; with one,
  // the count must match exactly, and 0 demands that it was not announced.
  EXPECT_EQ(Run("expect screen/button name \"Zählen\"\n"
                "expect screen/button role button\n"
                "expect screen/toggle role toggle\n"
                "expect screen/toggle state unchecked\n"
                "tap screen/toggle\n"
                "expect screen/toggle state checked\n"
                "expect screen/panel state hidden\n"
                "tap screen/button\n"
                "tap screen/button\n"
                "expect-announce \"Gezählt: 2\"\n"
                "expect-announce \"Gezählt: 1\" 1\n"
                "expect-announce \"Gezählt: 3\" 0\n"),
            0)
      << out.str();

  struct Failure {
    const char* script;
    const char* message;
  };
  const Failure failures[] = {
      {"expect screen/button name \"Zahl\"",
       "test.vs:1: expect screen/button: name: expected \"Zahl\", found \"Zählen\"\n"},
      {"expect screen/label role button", "test.vs:1: expect screen/label: role: expected button, found text\n"},
      {"expect-announce \"Fertig\"", "test.vs:1: expect-announce Fertig: it was not announced (nothing was)\n"},
      {"tap screen/button\nexpect-announce \"Fertig\"",
       "test.vs:2: expect-announce Fertig: it was not announced; last announced: \"Gezählt: 1\"\n"},
      {"tap screen/button\nexpect-announce \"Gezählt: 1\" 2",
       "test.vs:2: expect-announce Gezählt: 1: expected the announcement 2 times, found it 1 times\n"},
  };
  for (const Failure& f : failures) {
    // Set back so that a tap in any case announces "Gezählt: 1" again. The announcements need no
    // reset: each run counts only its own, as "(nothing was)" shows after the taps of the script
    // above.
    taps = 0;
    EXPECT_EQ(Run(f.script), 1) << f.script;
    EXPECT_EQ(out.str(), f.message);
  }
}

// The keys as the window passes them on. The controls in reading order: the button and
// "open" side by side at the top, the toggle, the entry; the panel is off the screen.
TEST_F(DriverFixture, KeysMoveTheFocusAndPressWhatHasIt) {
  // Tab goes round in a circle, from the entry back to the button, and passes over the hidden
  // panel. Enter and space both press a button or a toggle, but in the entry a space is typed:
  // space, backspace, space leaves a single one.
  EXPECT_EQ(Run(R"(
    expect-focus none
    key tab
    expect-focus screen/button
    expect screen/button state focused
    key tab
    expect-focus screen/open
    key shift+tab
    expect-focus screen/button
    key enter
    expect screen/label text "1"
    key space
    expect screen/label text "2"
    key tab
    key tab
    expect-focus screen/toggle
    key space
    expect screen/toggle toggle on
    key enter
    expect screen/toggle toggle off
    key tab
    expect-focus screen/entry
    key space
    key backspace
    key space
    expect //entry text " "
    key tab
    expect-focus screen/button
  )"),
            0)
      << out.str();
  EXPECT_EQ(taps, 2);

  const FailCase failures[] = {
      {"key tab\nexpect-focus screen/toggle",
       "test.vs:2: expect-focus screen/toggle: expected the focus there, found it on \"screen/button\"\n"},
      {"key tab\nexpect-focus none",
       "test.vs:2: expect-focus none: expected no focus, found it on \"screen/button\"\n"},
      {"expect-focus screen/button",
       "test.vs:1: expect-focus screen/button: expected the focus there, found it on none\n"},
      {"key escape", "test.vs:1: key escape: nothing was open to close (the app would quit)\n"},
      {"key f1", "test.vs:1: key f1: usage: key tab|shift+tab|enter|space|left|right|up|down|backspace|escape\n"},
  };
  for (const FailCase& f : failures) {
    // Without this the focus of the previous run would remain, and a tab from "screen/button"
    // would land on "screen/open" instead of the button that the messages name.
    runtime.Input().FocusControl(nullptr, false);
    EXPECT_EQ(Run(f.script), 1) << f.script;
    EXPECT_EQ(out.str(), f.message);
  }
}

TEST_F(DriverFixture, DumpWritesTheSubtreeAsJson) {
  EXPECT_EQ(Run("dump screen/label"), 0);
  EXPECT_NE(out.str().find("\"text\": \"0\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\"name\": \"label\""), std::string::npos);
}

// A text on the screen may hold bytes that are not UTF-8 (a stored title, a station
// page); the dump and a failure's message show each as U+FFFD instead of aborting.
TEST_F(DriverFixture, TextsThatAreNotUtf8AreShownWithReplacementCharacters) {
  // 0xC3 opens a two-byte character but a space follows it, and 0xFF occurs nowhere in UTF-8. Each
  // of the two becomes its own U+FFFD, written as EF BF BD below, while the space and the "!" are
  // kept.
  labelText->SetText("Caf\xC3 \xFF!");
  EXPECT_EQ(Run("dump screen/label"), 0);
  EXPECT_NE(out.str().find("\"text\": \"Caf\xEF\xBF\xBD \xEF\xBF\xBD!\""), std::string::npos) << out.str();
  EXPECT_EQ(Run("expect screen/label text \"Cafe\""), 1);
  EXPECT_EQ(out.str(),
            "test.vs:1: expect screen/label: text: expected \"Cafe\", found \"Caf\xEF\xBF\xBD \xEF\xBF\xBD!\"\n");
}

}  // namespace
}  // namespace vornik::app
