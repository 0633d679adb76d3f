/*
 * Gets positions from the GeoClue service over D-Bus without blocking the caller. The constructor
 * starts a probe that opens the bus and pings the service; its result decides whether Start may
 * begin a session. A session is a chain in which each callback issues the next call: manager,
 * client path, client proxy, properties and Start, after which update signals lead to location
 * objects. Callbacks run only while the pump is iterated, by Poll or by the destructor's drain.
 * Each call carries the session number it was made under, so late replies can be told from current
 * ones.
 */
#include "platform/location/GeoClueLocationService.h"

#include <geoclue.h>

#include <chrono>

#include "platform/location/GeoClueSession.h"
#include "platform/location/GLibContextPump.h"
#include "platform/log/Log.h"

namespace vornik::location {
namespace {

constexpr const char* BusName = "org.freedesktop.GeoClue2";
constexpr const char* ManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr guint DistanceThresholdMetres = 10;
// On destruction the cancelled calls still report back; this long at most is waited for.
constexpr auto DrainLimit = std::chrono::seconds(2);

}  // namespace

// Every asynchronous call holds one count in `inFlight` until its callback has run, so
// the destructor can cancel them and wait for their callbacks before `this` goes away.
struct GeoClueLocationService::Impl {
  explicit Impl(GeoClueOptions o) : options(std::move(o)), cancel(g_cancellable_new()) {}

  GeoClueOptions options;
  GLibContextPump pump;
  GCancellable* cancel;                   // the bus and the probe
  GCancellable* sessionCancel = nullptr;  // the running session's calls
  GDBusConnection* connection = nullptr;
  GClueManager* manager = nullptr;
  GClueClient* client = nullptr;
  // 0 means no handler is connected; EndSession relies on this before it disconnects.
  gulong locationHandler = 0;
  bool probeDone = false;
  bool enabled = false;
  // Raised by NewCall and lowered by Finish; the destructor's drain watches it by reference.
  int inFlight = 0;
  GeoClueSession session;

  // The user data of one asynchronous call. The session number is copied when the call starts, so
  // a reply that arrives after a restart still carries the old number.
  struct Call {
    Impl* impl;
    std::uint64_t session;
  };
  Call* NewCall() {
    ++inFlight;
    return new Call{this, session.Current()};
  }
  // Must run exactly once per Call, first thing in its callback, because it frees the Call. A
  // handler that then starts the next call brings the count from 1 to 0 and back to 1 within a
  // single dispatch, so Drain doesn't see the gap.
  static Impl* Finish(gpointer data, std::uint64_t& sessionOut) {
    auto* call = static_cast<Call*>(data);
    Impl* impl = call->impl;
    sessionOut = call->session;
    delete call;
    --impl->inFlight;
    return impl;
  }

  void BeginProbe();
  void OnBus(GDBusConnection* bus, GError* error);
  void OnPing(GVariant* reply, GError* error);
  void BeginSession();
  void OnManager(std::uint64_t s, GClueManager* proxy, GError* error);
  void OnClientPath(std::uint64_t s, gchar* path, GError* error);
  void OnClient(std::uint64_t s, GClueClient* proxy, GError* error);
  void OnStarted(std::uint64_t s, GError* error);
  void OnLocationUpdated(const gchar* path);
  void OnLocation(std::uint64_t s, GClueLocation* location, GError* error);
  void SetClientProperty(const char* path, const char* name, GVariant* value);
  void EndSession();
  void Fail(std::uint64_t s, const char* what, GError* error);
};

// ---------------------------------------------------------------- probe

void GeoClueLocationService::Impl::BeginProbe() {
  // The constructor runs outside Pump, so the private context has to be made the default here;
  // otherwise the reply would go to a context that Pump doesn't iterate.
  GLibContextPump::Scope scope(pump);
  auto done = [](GObject*, GAsyncResult* result, gpointer data) {
    std::uint64_t s = 0;
    Impl* impl = Finish(data, s);
    GError* error = nullptr;
    // The finish function has to match the one that began the call, so this repeats the test on
    // `busAddress` made below.
    GDBusConnection* bus = impl->options.busAddress.empty() ? g_bus_get_finish(result, &error)
                                                            : g_dbus_connection_new_for_address_finish(result, &error);
    impl->OnBus(bus, error);
  };
  if (options.busAddress.empty()) {
    g_bus_get(G_BUS_TYPE_SYSTEM, cancel, done, NewCall());
  } else {
    // An explicit address gives a bare connection; the message-bus flag makes GDBus register with
    // the bus, which calls to a bus name depend on.
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    g_dbus_connection_new_for_address(options.busAddress.c_str(), flags, nullptr, cancel, done, NewCall());
  }
}

void GeoClueLocationService::Impl::OnBus(GDBusConnection* bus, GError* error) {
  // Without a bus the probe is over and `enabled` stays false. A cancelled probe ends here too.
  if (bus == nullptr) {
    probeDone = true;
    g_clear_error(&error);
    return;
  }
  connection = bus;
  // A bus that goes away must not end the app.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  GLibContextPump::Scope scope(pump);
  auto done = [](GObject* source, GAsyncResult* result, gpointer data) {
    std::uint64_t s = 0;
    Impl* impl = Finish(data, s);
    GError* callError = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &callError);
    impl->OnPing(reply, callError);
  };
  // Without the no-auto-start flag, the bus may launch the service to answer this ping. The probe
  // timeout limits how long the answer is awaited.
  g_dbus_connection_call(connection, BusName, ManagerPath, "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, options.probeTimeoutMs, cancel, done, NewCall());
}

void GeoClueLocationService::Impl::OnPing(GVariant* reply, GError* error) {
  probeDone = true;
  // Any reply counts as enabled, whatever it contains; an error, including a timeout, counts as
  // disabled.
  enabled = reply != nullptr;
  if (reply != nullptr) g_variant_unref(reply);
  g_clear_error(&error);
}

// ---------------------------------------------------------------- session

void GeoClueLocationService::Impl::Fail(std::uint64_t s, const char* what, GError* error) {
  // Takes ownership of `error`, which may be null. Cancellations and failures of earlier sessions
  // are not logged, but the failure is still handed to the session together with its number. The
  // proxies are left in place for EndSession to release.
  if (error != nullptr && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && s == session.Current()) {
    Log::Write(std::string("GeoClue: ") + what + ": " + error->message);
  }
  session.Failed(s);
  g_clear_error(&error);
}

void GeoClueLocationService::Impl::BeginSession() {
  // A cancelled GCancellable stays cancelled, so each session needs a new one.
  sessionCancel = g_cancellable_new();
  GLibContextPump::Scope scope(pump);
  gclue_manager_proxy_new(
      connection, G_DBUS_PROXY_FLAGS_NONE, BusName, ManagerPath, sessionCancel,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::uint64_t s = 0;
        Impl* impl = Finish(data, s);
        GError* error = nullptr;
        GClueManager* proxy = gclue_manager_proxy_new_finish(result, &error);
        impl->OnManager(s, proxy, error);
      },
      NewCall());
}

// Runs inside Pump, whose Scope is still active, so the next call needs no Scope of its own. The
// same holds for the later steps of the chain.
void GeoClueLocationService::Impl::OnManager(std::uint64_t s, GClueManager* proxy, GError* error) {
  if (proxy == nullptr) return Fail(s, "no manager", error);
  // If the session has moved on, the proxy is dropped instead of stored, so that it can't replace
  // the `manager` of a newer session.
  if (s != session.Current() || session.Status() != LocationServiceStatus::Initializing) {
    g_object_unref(proxy);
    return;
  }
  manager = proxy;
  gclue_manager_call_get_client(
      manager, sessionCancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::uint64_t id = 0;
        Impl* impl = Finish(data, id);
        GError* callError = nullptr;
        gchar* path = nullptr;
        gclue_manager_call_get_client_finish(GCLUE_MANAGER(source), &path, result, &callError);
        impl->OnClientPath(id, path, callError);
      },
      NewCall());
}

// Owns `path`: it is freed below whether or not the session still wants it.
void GeoClueLocationService::Impl::OnClientPath(std::uint64_t s, gchar* path, GError* error) {
  if (path == nullptr) return Fail(s, "no client", error);
  if (s == session.Current() && session.Status() == LocationServiceStatus::Initializing) {
    gclue_client_proxy_new(
        connection, G_DBUS_PROXY_FLAGS_NONE, BusName, path, sessionCancel,
        [](GObject*, GAsyncResult* result, gpointer data) {
          std::uint64_t id = 0;
          Impl* impl = Finish(data, id);
          GError* callError = nullptr;
          GClueClient* proxy = gclue_client_proxy_new_finish(result, &callError);
          impl->OnClient(id, proxy, callError);
        },
        NewCall());
  }
  g_free(path);
}

void GeoClueLocationService::Impl::OnClient(std::uint64_t s, GClueClient* proxy, GError* error) {
  if (proxy == nullptr) return Fail(s, "no client", error);
  if (s != session.Current() || session.Status() != LocationServiceStatus::Initializing) {
    g_object_unref(proxy);
    return;
  }
  client = proxy;
  const char* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(client));
  // The three property writes are sent before Start without waiting for their answers; messages on
  // one connection keep their order, so the service receives the properties first.
  SetClientProperty(path, "DesktopId", g_variant_new_string(options.desktopId.c_str()));
  SetClientProperty(path, "RequestedAccuracyLevel", g_variant_new_uint32(GCLUE_ACCURACY_LEVEL_EXACT));
  SetClientProperty(path, "DistanceThreshold", g_variant_new_uint32(DistanceThresholdMetres));
  // Connected before Start is sent, so the first update can't be missed. The handler holds a plain
  // `this`, which is why EndSession disconnects it before releasing the client.
  locationHandler = g_signal_connect(client, "location-updated",
                                     G_CALLBACK(+[](GClueClient*, const gchar*, const gchar* newPath, gpointer data) {
                                       static_cast<Impl*>(data)->OnLocationUpdated(newPath);
                                     }),
                                     this);
  gclue_client_call_start(
      client, sessionCancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::uint64_t id = 0;
        Impl* impl = Finish(data, id);
        GError* callError = nullptr;
        // Success changes nothing here: the session gets its position through the update signal,
        // not from this reply.
        if (!gclue_client_call_start_finish(GCLUE_CLIENT(source), result, &callError)) {
          impl->Fail(id, "start refused", callError);
        }
      },
      NewCall());
}

// Writes a property of the client; the answer is waited for like every other call, so
// that no call of ours is still on the way when the service goes.
void GeoClueLocationService::Impl::SetClientProperty(const char* path, const char* name, GVariant* value) {
  GLibContextPump::Scope scope(pump);
  // `value` arrives as a floating reference that the tuple takes over, so callers don't release
  // it. The timeout of -1 selects GDBus's default.
  g_dbus_connection_call(
      connection, BusName, path, "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", "org.freedesktop.GeoClue2.Client", name, value), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
      sessionCancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::uint64_t id = 0;
        Impl* impl = Finish(data, id);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply != nullptr) g_variant_unref(reply);
        // One refused property fails the whole session, just as a refused Start does.
        if (error != nullptr) impl->Fail(id, "property refused", error);
      },
      NewCall());
}

void GeoClueLocationService::Impl::OnLocationUpdated(const gchar* path) {
  // An update that comes when the session is neither starting nor running must not begin another
  // call.
  if (session.Status() != LocationServiceStatus::Initializing && session.Status() != LocationServiceStatus::Running) {
    return;
  }
  GLibContextPump::Scope scope(pump);
  gclue_location_proxy_new(
      connection, G_DBUS_PROXY_FLAGS_NONE, BusName, path, sessionCancel,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::uint64_t id = 0;
        Impl* impl = Finish(data, id);
        GError* error = nullptr;
        GClueLocation* location = gclue_location_proxy_new_finish(result, &error);
        impl->OnLocation(id, location, error);
      },
      NewCall());
}

void GeoClueLocationService::Impl::OnLocation(std::uint64_t s, GClueLocation* location, GError* error) {
  if (location == nullptr) return Fail(s, "no location", error);
  guint64 seconds = 0, microseconds = 0;
  if (GVariant* stamp = gclue_location_get_timestamp(location)) {
    // The type is checked first because g_variant_get requires a matching format. A stamp of
    // (1700000000, 500000) yields those two numbers; a missing or different one leaves both at 0.
    // The variant belongs to the proxy and isn't released here.
    if (g_variant_is_of_type(stamp, G_VARIANT_TYPE("(tt)"))) g_variant_get(stamp, "(tt)", &seconds, &microseconds);
  }
  session.Located(s, FixFromGeoClue(gclue_location_get_latitude(location), gclue_location_get_longitude(location),
                                    gclue_location_get_altitude(location), gclue_location_get_accuracy(location),
                                    seconds, microseconds));
  g_object_unref(location);
}

// Also serves as clean-up before a new session, since a failed one leaves its proxies behind. With
// nothing open it does nothing, so repeated calls are harmless.
void GeoClueLocationService::Impl::EndSession() {
  if (sessionCancel != nullptr) {
    g_cancellable_cancel(sessionCancel);
    // Drops only our reference; calls still pending hold their own.
    g_clear_object(&sessionCancel);
  }
  if (client != nullptr) {
    if (locationHandler != 0) g_signal_handler_disconnect(client, locationHandler);
    locationHandler = 0;
    GLibContextPump::Scope scope(pump);
    // The message goes out at once; `cancel` only ends the wait for its answer, so the
    // destructor need not wait for a service that is slow to answer.
    gclue_client_call_stop(
        client, cancel,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // Finish is called just to free the Call and lower the count; the outcome of stopping is
          // ignored.
          std::uint64_t id = 0;
          Finish(data, id);
          gclue_client_call_stop_finish(GCLUE_CLIENT(source), result, nullptr);
        },
        NewCall());
    // The pending Stop call keeps the proxy alive until its callback has run.
    g_clear_object(&client);
  }
  g_clear_object(&manager);
}

// ---------------------------------------------------------------- service

GeoClueLocationService::GeoClueLocationService(GeoClueOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
  // The answer arrives only through later Poll calls; until then IsEnabledByUser returns false.
  impl_->BeginProbe();
}

GeoClueLocationService::~GeoClueLocationService() {
  // The session ends before `cancel` is triggered: with `cancel` already set, GDBus would refuse
  // the Stop message instead of sending it.
  impl_->EndSession();
  g_cancellable_cancel(impl_->cancel);
  // The calls report back, and the proxies go. A proxy that goes leaves the release of
  // its signal subscriptions' data to idle callbacks in this context, so the context is
  // pumped until nothing is left to dispatch, not only until the last call has reported.
  if (!impl_->pump.Drain(impl_->inFlight, DrainLimit)) {
    // A callback that never came would find `impl_` gone; keep it (a small leak at exit).
    Log::Write("GeoClue: calls still pending at shutdown");
    (void)impl_.release();
    // `impl_` is null after the release, so the clean-up below must be skipped.
    return;
  }
  g_clear_object(&impl_->cancel);
  g_clear_object(&impl_->connection);
}

bool GeoClueLocationService::IsEnabledByUser() const { return impl_->enabled; }
bool GeoClueLocationService::ProbeDone() const { return impl_->probeDone; }

void GeoClueLocationService::Start() {
  // Read before session.Start(), which may change the status, to tell a repeated Start from a new
  // one.
  const LocationServiceStatus before = impl_->session.Status();
  const std::uint64_t session = impl_->session.Start();
  if (before == LocationServiceStatus::Initializing || before == LocationServiceStatus::Running) return;
  // This is also the path taken while the probe is still running, so a Start made too early fails
  // at once instead of waiting for it.
  if (!impl_->enabled || impl_->connection == nullptr) {
    impl_->session.Failed(session);
    return;
  }
  // Clears what a failed session left behind. BeginSession comes after session.Start(), so its
  // calls carry the new number.
  impl_->EndSession();
  impl_->BeginSession();
}

LocationServiceStatus GeoClueLocationService::Status() const { return impl_->session.Status(); }
LocationFix GeoClueLocationService::LastFix() const { return impl_->session.LastFix(); }

void GeoClueLocationService::Stop() {
  // The bus connection and the probe's answer are kept, so a later Start needs no new probe.
  impl_->EndSession();
  impl_->session.Stop();
}

// Has to be called regularly: outside destruction, the probe and the session advance only here.
void GeoClueLocationService::Poll() { impl_->pump.Pump(); }

}  // namespace vornik::location
