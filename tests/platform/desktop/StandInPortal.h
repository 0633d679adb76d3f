/*
 * Answers reads of the desktop's colour scheme over D-Bus as a test wants them answered, and
 * announces changes on demand. The constructor connects, exports the object and then takes the bus
 * name. A client's Read is handled when the test runs `pump`, so a test waiting for an answer has
 * to keep pumping. `Answer` decides whether the Read gets a value, an error or no reply before
 * destruction. Ok() has to be true before Change(), which needs the connection.
 */
#pragma once

// A stand-in for the XDG desktop portal's settings on a private bus, for tests of what
// follows the desktop's colour-scheme preference.
#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/location/GLibContextPump.h"

namespace vornik::desktop::testing {

using location::GLibContextPump;

// GDBus checks incoming calls against this description and refuses other methods or argument types
// itself, so OnRead can unpack two strings without testing for them.
inline constexpr const char* Introspection = R"(<node>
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
    // GDBus delivers an object's calls to the context that is the thread's default at
    // registration, so the scope must be open before that.
    GLibContextPump::Scope scope(pump);
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    if (connection_ == nullptr) return;
    info_ = g_dbus_node_info_new_for_xml(Introspection, nullptr);
    static const GDBusInterfaceVTable vtable{
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
            GDBusMethodInvocation* call,
            gpointer data) { static_cast<StandInPortal*>(data)->OnRead(parameters, call); },
        nullptr,
        nullptr,
        {}};
    registration_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                                      info_->interfaces[0], &vtable, this, nullptr, nullptr);
    // The name is requested after the object is registered, so a client that finds the name also
    // finds the object behind it.
    GVariant* owned = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (owned != nullptr) g_variant_unref(owned);
  }
  ~StandInPortal() {
    // Returning an error also releases the invocation, and it has to happen before the flush and
    // the unref to go out on this connection.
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
    // Without a destination the signal is a broadcast. The value is wrapped once, <uint32 1> for
    // 1, unlike in Read's reply. `scheme_` stays as it was, so a later Read still gives the
    // constructor's value.
    g_dbus_connection_emit_signal(
        connection_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
        g_variant_new("(ssv)", "org.freedesktop.appearance", key, g_variant_new_uint32(scheme)), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

  GLibContextPump pump;
  int reads = 0;

 private:
  void OnRead(GVariant* parameters, GDBusMethodInvocation* call) {
    // Counted before the answer is chosen, so a test can wait for a read that gets no reply.
    ++reads;
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &space, &key);
    const bool ours = std::string(space) == "org.freedesktop.appearance" && std::string(key) == "color-scheme";
    if (answer_ == Answer::Silence) {
      unanswered_.push_back(call);
    } else if (answer_ == Answer::Error || !ours) {
      g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.portal.Error.NotFound",
                                                 "Requested setting not found");
    } else {
      // For scheme 1 the reply is (<<uint32 1>>): one variant is made here, the other by the "(v)"
      // format.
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

}  // namespace vornik::desktop::testing
