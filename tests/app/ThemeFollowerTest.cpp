// The theme the app draws in, from --theme: fixed light or dark, or the desktop's
// preference through the portal (a stand-in on a private bus), followed while running.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/ThemeFollower.h"
#include "platform/desktop/StandInPortal.h"
#include "platform/location/PrivateBus.h"
#include "platform/ui/Runtime.h"
#include "screens/Theme.h"

namespace vornik::app {
namespace {

using desktop::testing::Answer;
using desktop::testing::StandInPortal;
using screens::theme::Kind;

// Whether the runtime draws the dark palette now: a panel's colour tells.
bool DrawsDark(const ui::Runtime& runtime) {
  return runtime.GetPalette().Resolve(screens::theme::Surface) ==
         screens::theme::DarkPalette().Resolve(screens::theme::Surface);
}

// Polls the follower (and the stand-in) until the condition holds, or 60 s have passed.
bool PollUntil(ThemeFollower& follower, StandInPortal* standIn, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    follower.Poll();
    if (standIn != nullptr) standIn->pump.Pump();
    g_usleep(500);
  }
  return true;
}

desktop::ColorSchemePortalOptions On(const std::string& address) {
  desktop::ColorSchemePortalOptions options;
  options.busAddress = address;
  return options;
}

TEST(ThemeFollower, AFixedThemeIsDrawnAtOnceAndAsksNoPortal) {
  vornik::testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  StandInPortal standIn(bus.Address(), Answer::Value, 1);
  ASSERT_TRUE(standIn.Ok());
  for (const char* setting : {"light", "dark"}) {
    SCOPED_TRACE(setting);
    ui::Runtime runtime;
    ThemeFollower follower(runtime, setting, On(bus.Address()));
    const bool dark = std::string(setting) == "dark";
    EXPECT_EQ(DrawsDark(runtime), dark);
    EXPECT_EQ(follower.Current(), dark ? Kind::Dark : Kind::Light);
    EXPECT_TRUE(follower.Settled());
    for (int i = 0; i < 50; ++i) {
      follower.Poll();
      standIn.pump.Pump();
    }
    EXPECT_EQ(standIn.reads, 0);
  }
}

// "system": light until the desktop answers, then its preference, and every switch of it
// while the app runs, each one palette change.
TEST(ThemeFollower, SystemFollowsTheDesktopWhileRunning) {
  vornik::testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  StandInPortal standIn(bus.Address(), Answer::Value, 1);
  ASSERT_TRUE(standIn.Ok());
  ui::Runtime runtime;
  ThemeFollower follower(runtime, "system", On(bus.Address()));
  EXPECT_FALSE(DrawsDark(runtime)) << "light while the portal has not answered";
  ASSERT_TRUE(PollUntil(follower, &standIn, [&] { return DrawsDark(runtime); }));
  const auto afterDark = runtime.PaletteVersion();

  standIn.Change(2);
  ASSERT_TRUE(PollUntil(follower, &standIn, [&] { return !DrawsDark(runtime); }));
  EXPECT_EQ(follower.Current(), Kind::Light);
  standIn.Change(0);  // no preference: light, as it already is
  standIn.Change(1);
  ASSERT_TRUE(PollUntil(follower, &standIn, [&] { return DrawsDark(runtime); }));
  EXPECT_EQ(runtime.PaletteVersion(), afterDark + 2) << "one palette for each real switch";
}

TEST(ThemeFollower, SystemWithoutAPortalStaysLight) {
  vornik::testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  ui::Runtime runtime;
  desktop::ColorSchemePortalOptions options = On(bus.Address());
  ThemeFollower follower(runtime, "system", options);
  const auto before = runtime.PaletteVersion();
  EXPECT_FALSE(follower.Settled());
  ASSERT_TRUE(PollUntil(follower, nullptr, [&] { return follower.Settled(); }));
  EXPECT_FALSE(DrawsDark(runtime));
  EXPECT_EQ(runtime.PaletteVersion(), before);
}

}  // namespace
}  // namespace vornik::app
