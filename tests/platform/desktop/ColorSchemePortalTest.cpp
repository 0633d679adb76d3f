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
#include "platform/location/GLibContextPump.h"
#include "platform/location/PrivateBus.h"

namespace vornik::desktop {
namespace {

using location::GLibContextPump;

constexpr const char* Introspection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>)";

// What the stand-in does with a Read of the colour scheme.
enum class Answer { Value, Silence, Error };

// org.freedesktop.portal.Desktop's settings on a connection of its own, whose calls are
// dispatched in `pump`. Read answers as the portal does, the value wrapped twice.
class StandInPortal {
 public:
  StandInPortal(const std::string& address, Answer answer, std::uint32_t scheme) : answer_(answer), scheme_(scheme) {
    GLibContextPump::Scope scope(pump);
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    if (connection_ == nullptr) return;
    info_ = g_dbus_node_info_new_for_xml(Introspection, nullptr);
    static const GDBusInterfaceVTable vtable{
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
            GDBusMethodInvocation* call, gpointer data) { static_cast<StandInPortal*>(data)->OnRead(parameters, call); },
        nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                                      info_->interfaces[0], &vtable, this, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        nullptr);
    if (owned != nullptr) g_variant_unref(owned);
  }
  ~StandInPortal() {
    for (GDBusMethodInvocation* call : unanswered_) {
      g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.Failed", "gone");
    }
    if (connection_ != nullptr) {
      g_dbus_connection_unregister_object(connection_, registration_);
      g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    if (info_ != nullptr) g_dbus_node_info_unref(info_);
  }
  bool Ok() const { return connection_ != nullptr && registration_ != 0; }

  // The desktop switches: the portal tells every listener of the key.
  void Change(std::uint32_t scheme, const char* key = "color-scheme") {
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", key, g_variant_new_uint32(scheme)),
                                  nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

  GLibContextPump pump;
  int reads = 0;

 private:
  void OnRead(GVariant* parameters, GDBusMethodInvocation* call) {
    ++reads;
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &space, &key);
    const bool ours = std::string(space) == "org.freedesktop.appearance" && std::string(key) == "color-scheme";
    if (answer_ == Answer::Silence) {
      unanswered_.push_back(call);
    } else if (answer_ == Answer::Error || !ours) {
      g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
    } else {
      GVariant* inner = g_variant_new_variant(g_variant_new_uint32(scheme_));
      g_dbus_method_invocation_return_value(call, g_variant_new("(v)", inner));
    }
  }

  Answer answer_;
  std::uint32_t scheme_;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0;
  std::vector<GDBusMethodInvocation*> unanswered_;
};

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
    testing::PrivateBus bus;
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
  testing::PrivateBus bus;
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
  testing::PrivateBus bus;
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
  testing::PrivateBus bus;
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
