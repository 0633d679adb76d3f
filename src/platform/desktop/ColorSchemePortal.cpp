#include "platform/desktop/ColorSchemePortal.h"

#include <gio/gio.h>

#include <chrono>
#include <cstring>

#include "platform/location/GLibContextPump.h"
#include "platform/log/Log.h"

namespace vornik::desktop {
namespace {

using location::GLibContextPump;

constexpr const char* PortalName = "org.freedesktop.portal.Desktop";
constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* SettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* Namespace = "org.freedesktop.appearance";
constexpr const char* Key = "color-scheme";
// On destruction the cancelled calls still report back; this long at most is waited for.
constexpr auto DrainLimit = std::chrono::seconds(2);

// The portal wraps the value in one variant (ReadOne, the signal) or two (Read).
GVariant* Unwrapped(GVariant* value) {
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  return v;
}

ColorScheme SchemeOf(GVariant* value) {
  GVariant* v = Unwrapped(value);
  ColorScheme scheme = ColorScheme::NoPreference;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) scheme = ColorSchemeFromPortal(g_variant_get_uint32(v));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) scheme = ColorSchemeFromPortal(g_variant_get_int32(v));
  g_variant_unref(v);
  return scheme;
}

}  // namespace

ColorScheme ColorSchemeFromPortal(long long value) {
  if (value == 1) return ColorScheme::Dark;
  if (value == 2) return ColorScheme::Light;
  return ColorScheme::NoPreference;
}

// Every asynchronous call holds one count in `inFlight` until its callback has run, so the
// destructor can cancel them and wait for their callbacks before `this` goes away.
struct ColorSchemePortal::Impl {
  explicit Impl(ColorSchemePortalOptions o) : options(std::move(o)), cancel(g_cancellable_new()) {}

  ColorSchemePortalOptions options;
  GLibContextPump pump;
  GCancellable* cancel;
  GDBusConnection* connection = nullptr;
  guint subscription = 0;
  int inFlight = 0;
  bool answered = false;
  ColorScheme scheme = ColorScheme::NoPreference;
  std::function<void(ColorScheme)>* onChange = nullptr;

  void Begin();
  void OnBus(GDBusConnection* bus, GError* error);
  void OnRead(GVariant* reply, GError* error);
  void Set(ColorScheme next);
};

void ColorSchemePortal::Impl::Begin() {
  GLibContextPump::Scope scope(pump);
  auto done = [](GObject*, GAsyncResult* result, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    --impl->inFlight;
    GError* error = nullptr;
    GDBusConnection* bus = impl->options.busAddress.empty() ? g_bus_get_finish(result, &error)
                                                            : g_dbus_connection_new_for_address_finish(result, &error);
    impl->OnBus(bus, error);
  };
  ++inFlight;
  if (options.busAddress.empty()) {
    g_bus_get(G_BUS_TYPE_SESSION, cancel, done, this);
  } else {
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    g_dbus_connection_new_for_address(options.busAddress.c_str(), flags, nullptr, cancel, done, this);
  }
}

void ColorSchemePortal::Impl::OnBus(GDBusConnection* bus, GError* error) {
  if (bus == nullptr) {
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      Log::Write(std::string("Desktop settings: no session bus: ") + (error != nullptr ? error->message : "?"));
    }
    g_clear_error(&error);
    answered = true;
    return;
  }
  connection = bus;
  // A bus that goes away must not end the app.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  GLibContextPump::Scope scope(pump);
  // Subscribed before the read, so that no change between the two is lost. Any sender:
  // the bus delivers the portal's signals, and a well-known name would need tracking.
  subscription = g_dbus_connection_signal_subscribe(
      connection, nullptr, SettingsInterface, "SettingChanged", PortalPath, Namespace, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
        const gchar* space = nullptr;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
        if (std::strcmp(space, Namespace) == 0 && std::strcmp(key, Key) == 0) {
          impl->answered = true;
          impl->Set(SchemeOf(value));
        }
        g_variant_unref(value);
      },
      this, nullptr);
  auto done = [](GObject* source, GAsyncResult* result, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    --impl->inFlight;
    GError* callError = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &callError);
    impl->OnRead(reply, callError);
  };
  ++inFlight;
  g_dbus_connection_call(connection, PortalName, PortalPath, SettingsInterface, "Read",
                         g_variant_new("(ss)", Namespace, Key), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                         options.timeoutMs, cancel, done, this);
}

void ColorSchemePortal::Impl::OnRead(GVariant* reply, GError* error) {
  answered = true;
  if (reply == nullptr) {
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      Log::Write(std::string("Desktop settings: no colour scheme from the portal: ") +
                 (error != nullptr ? error->message : "?"));
    }
    g_clear_error(&error);
    return;
  }
  GVariant* value = g_variant_get_child_value(reply, 0);
  Set(SchemeOf(value));
  g_variant_unref(value);
  g_variant_unref(reply);
}

void ColorSchemePortal::Impl::Set(ColorScheme next) {
  if (next == scheme) return;
  scheme = next;
  if (onChange != nullptr && *onChange) (*onChange)(scheme);
}

ColorSchemePortal::ColorSchemePortal(ColorSchemePortalOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
  impl_->onChange = &onChange;
  impl_->Begin();
}

ColorSchemePortal::~ColorSchemePortal() {
  impl_->onChange = nullptr;
  if (impl_->subscription != 0) g_dbus_connection_signal_unsubscribe(impl_->connection, impl_->subscription);
  g_cancellable_cancel(impl_->cancel);
  // The cancelled calls report back; the subscription's release comes as an idle callback
  // in this context, so the context is pumped until nothing is left to dispatch.
  if (!impl_->pump.Drain(impl_->inFlight, DrainLimit)) {
    // A callback that never came would find `impl_` gone; keep it (a small leak at exit).
    Log::Write("Desktop settings: calls still pending at shutdown");
    (void)impl_.release();
    return;
  }
  g_clear_object(&impl_->cancel);
  g_clear_object(&impl_->connection);
}

void ColorSchemePortal::Poll() { impl_->pump.Pump(); }
bool ColorSchemePortal::Answered() const { return impl_->answered; }
ColorScheme ColorSchemePortal::Scheme() const { return impl_->scheme; }

}  // namespace vornik::desktop
