// The colour-scheme portal against real D-Bus: a private bus with a stand-in portal that
// answers light, dark, nothing at all or not the key asked, that changes its setting while
// the app runs, and a bus without any portal.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/ColorSchemePortal.h"
#include "platform/desktop/StandInPortal.h"
#include "platform/location/GLibContextPump.h"
#include "platform/location/PrivateBus.h"

namespace vornik::desktop {
namespace {

using testing::Answer;
using testing::StandInPortal;

// Polls the portal client (and the stand-in) until the condition holds, or 60 s have
// passed: far past a D-Bus round trip on a busy machine.
bool PumpUntil(ColorSchemePortal& portal, StandInPortal* standIn, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    portal.Poll();
    if (standIn != nullptr) standIn->pump.Pump();
    g_usleep(500);
  }
  return true;
}

ColorSchemePortalOptions On(const std::string& address, int timeoutMs = 2000) {
  ColorSchemePortalOptions options;
  options.busAddress = address;
  options.timeoutMs = timeoutMs;
  return options;
}

TEST(ColorSchemePortal, TheFirstReadGivesTheDesktopsPreference) {
  struct Case {
    const char* name;
    Answer answer;
    std::uint32_t value;
    ColorScheme expected;
    std::vector<ColorScheme> told;  // what onChange heard
  };
  const Case cases[] = {
      {"dark", Answer::Value, 1, ColorScheme::Dark, {ColorScheme::Dark}},
      {"light", Answer::Value, 2, ColorScheme::Light, {ColorScheme::Light}},
      {"no preference", Answer::Value, 0, ColorScheme::NoPreference, {}},
      {"a value it does not know", Answer::Value, 7, ColorScheme::NoPreference, {}},
      {"the portal has no such setting", Answer::Error, 1, ColorScheme::NoPreference, {}},
      {"the portal never answers", Answer::Silence, 1, ColorScheme::NoPreference, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vornik::testing::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
    StandInPortal standIn(bus.Address(), c.answer, c.value);
    ASSERT_TRUE(standIn.Ok());
    ColorSchemePortal portal(On(bus.Address(), 300));
    std::vector<ColorScheme> told;
    portal.onChange = [&told](ColorScheme s) { told.push_back(s); };
    EXPECT_FALSE(portal.Answered()) << "the read is asynchronous";
    EXPECT_EQ(portal.Scheme(), ColorScheme::NoPreference);
    ASSERT_TRUE(PumpUntil(portal, &standIn, [&] { return portal.Answered(); }));
    EXPECT_EQ(standIn.reads, 1);
    EXPECT_EQ(portal.Scheme(), c.expected);
    EXPECT_EQ(told, c.told);
  }
}

TEST(ColorSchemePortal, ABusWithoutAPortalOrNoBusAtAllIsNoPreference) {
  vornik::testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  for (const std::string& address : {bus.Address(), std::string("unix:path=/nonexistent/vornik-no-bus")}) {
    SCOPED_TRACE(address);
    ColorSchemePortal portal(On(address));
    ASSERT_TRUE(PumpUntil(portal, nullptr, [&] { return portal.Answered(); }));
    EXPECT_EQ(portal.Scheme(), ColorScheme::NoPreference);
  }
}

// The desktop switches while the app runs: each change of the key is told once; another
// key of the namespace is not the colour scheme.
TEST(ColorSchemePortal, AChangeWhileRunningIsFollowed) {
  vornik::testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  StandInPortal standIn(bus.Address(), Answer::Value, 2);
  ASSERT_TRUE(standIn.Ok());
  ColorSchemePortal portal(On(bus.Address()));
  std::vector<ColorScheme> told;
  portal.onChange = [&told](ColorScheme s) { told.push_back(s); };
  ASSERT_TRUE(PumpUntil(portal, &standIn, [&] { return portal.Answered(); }));
  ASSERT_EQ(portal.Scheme(), ColorScheme::Light);

  standIn.Change(1);
  ASSERT_TRUE(PumpUntil(portal, &standIn, [&] { return portal.Scheme() == ColorScheme::Dark; }));
  standIn.Change(5, "accent-color");
  standIn.Change(2);
  ASSERT_TRUE(PumpUntil(portal, &standIn, [&] { return portal.Scheme() == ColorScheme::Light; }));
  EXPECT_EQ(told, (std::vector<ColorScheme>{ColorScheme::Light, ColorScheme::Dark, ColorScheme::Light}));
}

// Going away while the read is still out neither waits for the portal nor leaves a
// callback behind that would find the client gone.
TEST(ColorSchemePortal, GoingAwayWhileTheReadIsOutEndsAtOnce) {
  vornik::testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  StandInPortal standIn(bus.Address(), Answer::Silence, 1);
  ASSERT_TRUE(standIn.Ok());
  auto portal = std::make_unique<ColorSchemePortal>(On(bus.Address(), 60000));
  ASSERT_TRUE(PumpUntil(*portal, &standIn, [&] { return standIn.reads == 1; }));
  const auto before = std::chrono::steady_clock::now();
  portal.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30)) << "it waited for the read's 60 s";
}

TEST(ColorSchemePortal, PortalValues) {
  EXPECT_EQ(ColorSchemeFromPortal(0), ColorScheme::NoPreference);
  EXPECT_EQ(ColorSchemeFromPortal(1), ColorScheme::Dark);
  EXPECT_EQ(ColorSchemeFromPortal(2), ColorScheme::Light);
  EXPECT_EQ(ColorSchemeFromPortal(-1), ColorScheme::NoPreference);
  EXPECT_EQ(ColorSchemeFromPortal(3), ColorScheme::NoPreference);
}

}  // namespace
}  // namespace vornik::desktop
