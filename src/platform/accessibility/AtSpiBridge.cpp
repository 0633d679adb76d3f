/*
 * Connects to the accessibility bus through a chain of asynchronous GDBus calls, where each
 * callback starts the next step, then answers clients' calls and sends change events. Poll drives
 * it: it pumps the GLib context in which callbacks, calls and signals arrive, and then emits the
 * differences between two trees. pending_ counts the steps still to call back, and stage_ decides
 * what may run. Just the arrivals flag and the wake function are shared with GDBus's thread; the
 * rest belongs to the thread that pumps. The destructor has to outwait pending_, because the
 * callbacks hold a bare pointer to the bridge.
 */
#include "platform/accessibility/AtSpiBridge.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/log/Log.h"

namespace vornik::accessibility {

namespace {

constexpr const char* Registry = "org.a11y.atspi.Registry";
constexpr const char* RegistryPath = "/org/a11y/atspi/registry";
constexpr const char* EventObject = "org.a11y.atspi.Event.Object";
constexpr const char* EventFocus = "org.a11y.atspi.Event.Focus";
constexpr const char* EventWindow = "org.a11y.atspi.Event.Window";
// Bounds each method call made here to 5 seconds. A timeout arrives as an ordinary error, not as a
// cancellation, so it is logged.
constexpr int CallTimeoutMs = 5000;
constexpr double BusySeconds = 0.5;
// The message-bus flag makes GDBus say Hello while connecting. Without it the connection would
// have no unique name, and Register builds a string from that name.
constexpr auto Connection = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);

// The word serves twice: as the last part of the event name tested by Wants and as the minor text
// of the signal sent. A value outside the enumeration gives an empty word.
const char* StateWord(AtSpiState state) {
  switch (state) {
    case AtSpiState::Active:
      return "active";
    case AtSpiState::Checked:
      return "checked";
    case AtSpiState::Defunct:
      return "defunct";
    case AtSpiState::Editable:
      return "editable";
    case AtSpiState::Enabled:
      return "enabled";
    case AtSpiState::Focusable:
      return "focusable";
    case AtSpiState::Focused:
      return "focused";
    case AtSpiState::Modal:
      return "modal";
    case AtSpiState::Selectable:
      return "selectable";
    case AtSpiState::Selected:
      return "selected";
    case AtSpiState::Sensitive:
      return "sensitive";
    case AtSpiState::Showing:
      return "showing";
    case AtSpiState::SingleLine:
      return "single-line";
    case AtSpiState::Visible:
      return "visible";
    case AtSpiState::Checkable:
      return "checkable";
  }
  return "";
}

// An event name as both spellings compare: lower case without dashes, no colon at the end
// ("Object:StateChanged:Focused" and "object:state-changed:focused" both give
// "object:statechanged:focused").
std::string Normalised(const std::string& event) {
  // Underscores go as well as dashes. A name made of colons alone ends up empty, and EventMatches
  // takes an empty registration as a wish for every event.
  std::string text;
  // Unsigned, because tolower is undefined for the negative values a plain char can hold in
  // non-ASCII text.
  for (unsigned char c : event) {
    if (c != '-' && c != '_') text += static_cast<char>(std::tolower(c));
  }
  while (!text.empty() && text.back() == ':') text.pop_back();
  return text;
}

bool Cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}  // namespace

bool EventMatches(const std::string& registered, const std::string& event) {
  const std::string r = Normalised(registered);
  const std::string e = Normalised(event);
  // The colon test keeps a match on whole parts: "object:" becomes "object" and matches
  // "object:statechanged:focused", whose character 6 is a colon. "object:state" does not match,
  // since character 12 there is the "c" of "changed".
  return r.empty() || e == r || (e.starts_with(r) && e[r.size()] == ':');
}

// The C callbacks GDBus and GObject call; each finds the bridge in its user data.
struct AtSpiCallbacks {
  // Makes a plain C callback out of a member function, one instance per step. Whoever starts a
  // step with it must raise pending_ first, or the count goes wrong and the destructor stops
  // waiting too early or too late.
  template <void (AtSpiBridge::*Step)(GAsyncResult*)>
  static void Finished(GObject*, GAsyncResult* result, gpointer self) {
    auto* bridge = static_cast<AtSpiBridge*>(self);
    // Lowered before the step runs, since the step may start the next one and raise the count
    // again.
    --bridge->pending_;
    (bridge->*Step)(result);
  }

  static gchar** Enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer) {
    // Nothing is listed: objects exist only as the tree of the frame, asked for by path.
    return g_new0(gchar*, 1);
  }

  static GDBusInterfaceInfo** Introspect(GDBusConnection*, const gchar*, const gchar*, const gchar* node,
                                         gpointer self) {
    auto* bridge = static_cast<AtSpiBridge*>(self);
    // GDBus passes a null node for the root of the subtree itself. No object lives there, and a
    // null result says so.
    if (node == nullptr) return nullptr;
    // GDBus gives just the part of the path below the prefix, so the full path is put together
    // again before the id is read from it. A path without an id, or an id the tree lacks, is
    // answered as no object.
    const std::optional<std::uint64_t> id = AtSpiObjects::IdOf(std::string(AtSpiObjects::Prefix) + "/" + node);
    const AccessibleNode* found = id ? bridge->objects_.Tree().Find(*id) : nullptr;
    if (found == nullptr) return nullptr;
    const std::vector<Interface> interfaces = bridge->objects_.InterfacesOf(*found);
    // The extra zeroed slot is the terminating null. GDBus frees the array and drops one reference
    // on each entry, so each shared description is given a reference of its own.
    GDBusInterfaceInfo** infos = g_new0(GDBusInterfaceInfo*, interfaces.size() + 1);
    for (std::size_t i = 0; i < interfaces.size(); ++i)
      infos[i] = g_dbus_interface_info_ref(InterfaceInfo(interfaces[i]));
    return infos;
  }

  static const GDBusInterfaceVTable* Dispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                              gpointer* outUserData, gpointer self) {
    // Static because GDBus uses the table after this function has returned.
    static const GDBusInterfaceVTable vtable = {MethodCall, GetProperty, SetProperty, {}};
    *outUserData = self;
    return &vtable;
  }

  static void MethodCall(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* bridge = static_cast<AtSpiBridge*>(self);
    // The time stamp is what Busy measures from; the property and cache handlers set it too, so
    // any kind of request keeps the frame loop brisk.
    bridge->lastCall_ = bridge->runtime_.Time();
    bridge->objects_.Call(path, interface, method, parameters, invocation);
  }

  static GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                               const gchar* property, GError** error, gpointer self) {
    auto* bridge = static_cast<AtSpiBridge*>(self);
    bridge->lastCall_ = bridge->runtime_.Time();
    GVariant* value = bridge->objects_.Property(path, interface, property);
    // GDBus requires the error to be set whenever a getter returns null.
    if (value == nullptr) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No %s here", property);
    return value;
  }

  static gboolean SetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                              const gchar* property, GVariant* value, GError** error, gpointer self) {
    auto* bridge = static_cast<AtSpiBridge*>(self);
    bridge->lastCall_ = bridge->runtime_.Time();
    if (bridge->objects_.SetProperty(path, interface, property, value)) return TRUE;
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s cannot be set here", property);
    return FALSE;
  }

  static void CacheCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                        GDBusMethodInvocation* invocation, gpointer self) {
    auto* bridge = static_cast<AtSpiBridge*>(self);
    bridge->lastCall_ = bridge->runtime_.Time();
    // The result becomes the reply body as it is, so it has to be a tuple. Other method names get
    // an error, because an invocation left unanswered would keep the caller waiting until its
    // timeout.
    if (g_strcmp0(method, "GetItems") == 0) {
      g_dbus_method_invocation_return_value(invocation, bridge->objects_.CacheItems());
    } else {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    }
  }

  static void RegistrySignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
                             GVariant* parameters, gpointer self) {
    static_cast<AtSpiBridge*>(self)->OnRegistrySignal(member, parameters);
  }

  static void Closed(GDBusConnection*, gboolean, GError*, gpointer self) { static_cast<AtSpiBridge*>(self)->Closed(); }

  // On GDBus's thread: touches nothing but the arrivals it shares with the bridge (which
  // may be gone: the filter can run once more after its removal).
  static GDBusMessage* Incoming(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer shared) {
    // The filter sees outgoing messages too; those must not count as arrivals, or the bridge's own
    // events would keep its poller alive.
    if (!incoming) return message;
    auto& arrivals = **static_cast<std::shared_ptr<AtSpiBridge::Arrivals>*>(shared);
    arrivals.arrived.store(true, std::memory_order_release);
    // Only a method call has a client waiting for an answer. Replies and signals just set the flag
    // and are taken up by the next frame. The flag is set before the wake, so the woken loop finds
    // it.
    if (arrivals.wake && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) arrivals.wake();
    return message;
  }
  // Deletes the filter's own shared pointer; the arrivals themselves live on while the bridge
  // still holds its copy.
  static void FreeArrivals(gpointer shared) { delete static_cast<std::shared_ptr<AtSpiBridge::Arrivals>*>(shared); }
};

AtSpiBridge::AtSpiBridge(ui::Runtime& runtime, std::function<WindowGeometry()> geometry, std::function<void()> wake)
    : runtime_(runtime), objects_(runtime, std::move(geometry)) {
  // Set before any filter is installed, so GDBus's thread reads it without a lock and it must not
  // change later.
  arrivals_->wake = std::move(wake);
  // The accessibility bus may be given directly; otherwise the session bus tells where it is.
  const char* direct = std::getenv("AT_SPI_BUS_ADDRESS");
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Leaves the stage at Off with nothing created, which is what the destructor and BeforeFrame
  // test for.
  if ((direct == nullptr || *direct == '\0') && (session == nullptr || *session == '\0')) return;
  stage_ = Stage::Connecting;
  cancel_ = g_cancellable_new();
  // Needed from the start: the connection steps call back only while something pumps the context.
  StartPolling();
  announceHandler_ = runtime_.OnAnnounce.Add([this](const std::string& text) { Announce(text); });
  // GDBus delivers an answer in the context that is the thread's default when the step begins, so
  // the scope must be open before the first step.
  location::GLibContextPump::Scope scope(pump_);
  ++pending_;
  // A direct address skips two steps: the connection goes straight to OnAccessibilityBus, without
  // OnSessionBus and OnBusAddress.
  if (direct != nullptr && *direct != '\0') {
    g_dbus_connection_new_for_address(direct, Connection, nullptr, cancel_,
                                      AtSpiCallbacks::Finished<&AtSpiBridge::OnAccessibilityBus>, this);
  } else {
    g_dbus_connection_new_for_address(session, Connection, nullptr, cancel_,
                                      AtSpiCallbacks::Finished<&AtSpiBridge::OnSessionBus>, this);
  }
}

// The order matters: first the runtime stops calling in, then the steps are cancelled and the
// registrations withdrawn, then the callbacks are waited for, and only then are the connections
// released, since a late callback still finishes its call on them.
AtSpiBridge::~AtSpiBridge() {
  if (stage_ == Stage::Off) return;
  if (poller_ != 0) runtime_.RemovePoller(poller_);
  runtime_.OnAnnounce.Remove(announceHandler_);
  location::GLibContextPump::Scope scope(pump_);
  g_cancellable_cancel(cancel_);
  // Registration may have stopped halfway, so each id is tested; zero means it was not obtained.
  if (bus_ != nullptr) {
    if (subtree_ != 0) g_dbus_connection_unregister_subtree(bus_, subtree_);
    if (cache_ != 0) g_dbus_connection_unregister_object(bus_, cache_);
    for (unsigned id : subscriptions_) g_dbus_connection_signal_unsubscribe(bus_, id);
    if (closedHandler_ != 0) g_signal_handler_disconnect(bus_, closedHandler_);
    if (filter_ != 0) g_dbus_connection_remove_filter(bus_, filter_);
  }
  // The cancelled steps still call back, with the bridge as their data: wait for them
  // (they come at once; the bound is for a GLib that would not).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (pending_ > 0 && std::chrono::steady_clock::now() < deadline) {
    // Sleeps a millisecond only when the pump had nothing to do, so that waiting does not spin.
    if (pump_.Pump() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (pending_ > 0) Log::Write("Accessibility: calls still pending at shutdown");
  if (bus_ != nullptr) g_object_unref(bus_);
  if (session_ != nullptr) g_object_unref(session_);
  g_object_unref(cancel_);
  // Unsubscribed signals and unregistered objects let go of their data from idle callbacks.
  pump_.Pump();
}

bool AtSpiBridge::Busy() const {
  // lastCall_ is negative until the first call. After a call at 10.0 this holds at 10.4 and no
  // longer at 10.5.
  return stage_ == Stage::Connecting || (lastCall_ >= 0 && runtime_.Time() - lastCall_ < BusySeconds);
}

void AtSpiBridge::StartPolling() {
  if (poller_ == 0) poller_ = runtime_.AddPoller([this] { Poll(); });
}

bool AtSpiBridge::Idle() const {
  // Anything that still needs the pump or a comparison per frame keeps the poller. After a message
  // the count starts at 0, so with no listeners and no steps the poller goes at the 30th quiet
  // poll. The flag is read once more for a message that came during this very poll.
  return stage_ != Stage::Connecting && pending_ == 0 && listeners_.empty() && quietFrames_ >= GraceFrames &&
         !arrivals_->arrived.load(std::memory_order_acquire);
}

void AtSpiBridge::BeforeFrame() {
  // The flag is left set: the first Poll clears it and restarts the count of quiet frames.
  if (poller_ == 0 && stage_ != Stage::Off && arrivals_->arrived.load(std::memory_order_acquire)) StartPolling();
}

void AtSpiBridge::Poll() {
  // The filter sees a message a moment before GDBus hands it to the context, so the
  // poller stays a few frames past the last arrival rather than miss one.
  if (arrivals_->arrived.exchange(false, std::memory_order_acq_rel)) quietFrames_ = 0;
  else ++quietFrames_;
  // Pumped before events are sent, so a listener whose registration has just arrived counts in
  // this frame.
  pump_.Pump();
  if (stage_ == Stage::Registered && !listeners_.empty()) EmitChanges();
  // A poller removed while the pollers run is safe: the runtime runs a copy of the list.
  if (Idle()) {
    runtime_.RemovePoller(poller_);
    poller_ = 0;
  }
}

void AtSpiBridge::Fail(const std::string& what, const std::string& why) {
  // Changes the stage and nothing more; the connection and its registrations stay until the
  // destructor releases them.
  stage_ = Stage::Gone;
  Log::Write("Accessibility: " + what + ": " + why + "; screen readers do not see the window");
}

// Takes over the error and frees it, so callers must not touch it afterwards. It must not be null.
void AtSpiBridge::FailUnlessCancelled(const std::string& what, GError* error) {
  // A cancelled step is the bridge going away, not a failure.
  if (!Cancelled(error)) Fail(what, error->message);
  g_error_free(error);
}

void AtSpiBridge::OnSessionBus(GAsyncResult* result) {
  GError* error = nullptr;
  session_ = g_dbus_connection_new_for_address_finish(result, &error);
  if (session_ == nullptr) {
    FailUnlessCancelled("no session bus", error);
    return;
  }
  ++pending_;
  // The reply type is given to GDBus, which turns a reply of another shape into an error;
  // OnBusAddress can therefore unpack it unchecked. The calls in Register rely on the same.
  g_dbus_connection_call(session_, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                         G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, CallTimeoutMs, cancel_,
                         AtSpiCallbacks::Finished<&AtSpiBridge::OnBusAddress>, this);
}

void AtSpiBridge::OnBusAddress(GAsyncResult* result) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(session_, result, &error);
  // The session bus has told what it knows; the bridge keeps only the accessibility bus.
  g_object_unref(session_);
  session_ = nullptr;
  if (reply == nullptr) {
    FailUnlessCancelled("no accessibility bus", error);
    return;
  }
  const gchar* address = nullptr;
  // The address points into the reply, which is why the reply is released last, after the
  // connection has been started.
  g_variant_get(reply, "(&s)", &address);
  if (address == nullptr || *address == '\0') {
    Fail("no accessibility bus", "its launcher gave no address");
  } else {
    ++pending_;
    g_dbus_connection_new_for_address(address, Connection, nullptr, cancel_,
                                      AtSpiCallbacks::Finished<&AtSpiBridge::OnAccessibilityBus>, this);
  }
  g_variant_unref(reply);
}

// Both routes meet here, whether the address came from the environment or from the session bus.
void AtSpiBridge::OnAccessibilityBus(GAsyncResult* result) {
  GError* error = nullptr;
  bus_ = g_dbus_connection_new_for_address_finish(result, &error);
  if (bus_ == nullptr) {
    FailUnlessCancelled("the accessibility bus cannot be reached", error);
    return;
  }
  Register();
}

void AtSpiBridge::Register() {
  const std::string name = g_dbus_connection_get_unique_name(bus_);
  objects_.SetBusName(name);
  closedHandler_ = g_signal_connect(bus_, "closed", G_CALLBACK(AtSpiCallbacks::Closed), this);
  // The filter gets a heap copy of the shared pointer, so the arrivals outlive the bridge if the
  // filter runs late. It goes in before the objects are offered, so that the first call to them
  // already raises the flag.
  filter_ = g_dbus_connection_add_filter(bus_, AtSpiCallbacks::Incoming, new std::shared_ptr<Arrivals>(arrivals_),
                                         AtSpiCallbacks::FreeArrivals);
  static const GDBusSubtreeVTable subtree = {
      AtSpiCallbacks::Enumerate, AtSpiCallbacks::Introspect, AtSpiCallbacks::Dispatch, {}};
  GError* error = nullptr;
  // Enumerate lists nothing, so without this flag GDBus would reject calls to the objects instead
  // of asking Introspect about them.
  subtree_ = g_dbus_connection_register_subtree(
      bus_, AtSpiObjects::Prefix, &subtree, G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, this, nullptr, &error);
  static const GDBusInterfaceVTable cache = {AtSpiCallbacks::CacheCall, nullptr, nullptr, {}};
  // The second registration is tried only if the first succeeded: GLib needs an empty error to
  // write into, and the first failure would already have filled it.
  if (subtree_ != 0) {
    cache_ = g_dbus_connection_register_object(bus_, "/org/a11y/atspi/cache", InterfaceInfo(Interface::Cache), &cache,
                                               this, nullptr, &error);
  }
  if (subtree_ == 0 || cache_ == 0) {
    Fail("the objects cannot be offered", error->message);
    g_error_free(error);
    return;
  }
  // Subscribed before the list is requested: a listener registering between the two would
  // otherwise be in neither the list nor a signal.
  for (const char* member : {"EventListenerRegistered", "EventListenerDeregistered"}) {
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(bus_, Registry, Registry, member, RegistryPath, nullptr,
                                                                G_DBUS_SIGNAL_FLAGS_NONE,
                                                                AtSpiCallbacks::RegistrySignal, this, nullptr));
  }
  const std::string root = AtSpiObjects::PathOf(AccessibleTree::RootId);
  // Both calls are counted before either starts. They are independent and may be answered in
  // either order.
  pending_ += 2;
  // Sent after the objects are registered, because clients may start calling them as soon as the
  // registry knows the application. The argument and the reply are each one (bus name, path) pair
  // inside the tuple.
  g_dbus_connection_call(bus_, Registry, root.c_str(), "org.a11y.atspi.Socket", "Embed",
                         g_variant_new("((so))", name.c_str(), root.c_str()), G_VARIANT_TYPE("((so))"),
                         G_DBUS_CALL_FLAGS_NONE, CallTimeoutMs, cancel_,
                         AtSpiCallbacks::Finished<&AtSpiBridge::OnEmbedded>, this);
  g_dbus_connection_call(bus_, Registry, RegistryPath, Registry, "GetRegisteredEvents", nullptr,
                         G_VARIANT_TYPE("(a(ss))"), G_DBUS_CALL_FLAGS_NONE, CallTimeoutMs, cancel_,
                         AtSpiCallbacks::Finished<&AtSpiBridge::OnRegisteredEvents>, this);
}

void AtSpiBridge::OnEmbedded(GAsyncResult* result) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(bus_, result, &error);
  if (reply == nullptr) {
    FailUnlessCancelled("the registry did not take the application", error);
    return;
  }
  const gchar* name = nullptr;
  const gchar* path = nullptr;
  g_variant_get(reply, "((&s&o))", &name, &path);
  // Both strings point into the reply and must be passed on before it is released.
  objects_.SetDesktop(name, path);
  g_variant_unref(reply);
  // From here on Poll may send events and Announce may speak; listeners that became known earlier
  // have been waiting for this.
  stage_ = Stage::Registered;
  Log::Write("Accessibility: the window is on the accessibility bus");
}

void AtSpiBridge::OnRegisteredEvents(GAsyncResult* result) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(bus_, result, &error);
  if (reply == nullptr) {
    // Without the list the bridge hears of new listeners only; it still answers calls.
    if (!Cancelled(error))
      Log::Write(std::string("Accessibility: the registered listeners are unknown: ") + error->message);
    g_error_free(error);
    return;
  }
  GVariantIter* iter = nullptr;
  // Allocates the iterator, which is freed below. The strings it yields are borrowed from the
  // reply and copied into the listeners, which are added to those that signals have already
  // brought.
  g_variant_get(reply, "(a(ss))", &iter);
  const gchar* bus = nullptr;
  const gchar* event = nullptr;
  while (g_variant_iter_loop(iter, "(&s&s)", &bus, &event)) listeners_.push_back({bus, event});
  g_variant_iter_free(iter);
  g_variant_unref(reply);
}

void AtSpiBridge::OnRegistrySignal(const std::string& member, GVariant* parameters) {
  // (ss): the listener's bus name and event; newer registries add what it wants cached.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(parameters) < 2) return;
  GVariant* busValue = g_variant_get_child_value(parameters, 0);
  GVariant* eventValue = g_variant_get_child_value(parameters, 1);
  // The types are checked because the signal carries no guaranteed signature, and reading a string
  // from another type is a GLib usage error.
  const bool strings =
      g_variant_is_of_type(busValue, G_VARIANT_TYPE_STRING) && g_variant_is_of_type(eventValue, G_VARIANT_TYPE_STRING);
  // Copied, since the values that own the text are released just below.
  const std::string bus = strings ? g_variant_get_string(busValue, nullptr) : "";
  const std::string event = strings ? g_variant_get_string(eventValue, nullptr) : "";
  g_variant_unref(busValue);
  g_variant_unref(eventValue);
  if (!strings) return;
  if (member == "EventListenerRegistered") {
    listeners_.push_back({bus, event});
  } else {
    // Only the two subscribed members arrive, so this one is a deregistration. It removes a single
    // entry with exactly the same spelling: a pair registered twice stays wanted until it is
    // withdrawn twice, and an unknown pair changes nothing.
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const Listener& l) { return l.bus == bus && l.event == event; });
    if (it != listeners_.end()) listeners_.erase(it);
  }
  // With nobody listening no tree is kept; the next listener starts from a fresh one.
  if (listeners_.empty()) last_.reset();
}

void AtSpiBridge::Closed() {
  // A lost connection can be noticed by the closed signal and by a failed event; the second notice
  // stops here, so it is logged once.
  if (stage_ == Stage::Gone) return;
  Fail("the accessibility bus", "it closed the connection");
  // Without listeners Wants refuses further events and Idle can let the poller go.
  listeners_.clear();
  last_.reset();
}

bool AtSpiBridge::Wants(const std::string& event) const {
  // With no listeners this is false. Callers ask it before they build an event's data, so unwanted
  // changes cost no more than this test.
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&event](const Listener& l) { return EventMatches(l.event, event); });
}

void AtSpiBridge::EmitEvent(std::uint64_t source, const char* interface, const char* member, const std::string& minor,
                            int detail1, int detail2, GVariant* data) {
  GVariant* properties = g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
  // A floating `data` is absorbed by the body, and sending consumes the body, so neither is
  // released here, even on failure.
  GVariant* body = g_variant_new("(siiv@a{sv})", minor.c_str(), detail1, detail2, data, properties);
  GError* error = nullptr;
  // A null destination makes it a broadcast. The call queues the message without waiting, so
  // success does not mean that a client has received it.
  if (!g_dbus_connection_emit_signal(bus_, nullptr, AtSpiObjects::PathOf(source).c_str(), interface, member, body,
                                     &error)) {
    const bool closed = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED);
    if (!closed) Log::Write(std::string("Accessibility: an event was not sent: ") + error->message);
    g_error_free(error);
    if (closed) Closed();
  }
}

void AtSpiBridge::EmitChanges() {
  AccessibleTree now = objects_.TreeNow();
  // On the first frame with a listener there is nothing to compare with: the tree is just stored,
  // and events begin with the next difference.
  if (last_) {
    // If a send finds the connection closed, Closed empties the listeners in the middle of this
    // loop, and Wants then turns down the remaining changes.
    for (const TreeChange& change : CompareTrees(*last_, now)) {
      switch (change.kind) {
        case TreeChange::Kind::Name:
          if (Wants("object:property-change:accessible-name")) {
            EmitEvent(change.node, EventObject, "PropertyChange", "accessible-name", 0, 0,
                      Utf8String(now.Find(change.node)->name));
          }
          break;
        case TreeChange::Kind::State: {
          const std::string word = StateWord(change.state);
          if (Wants("object:state-changed:" + word)) {
            // The first detail tells the direction: 1 when the state was gained, 0 when it was
            // lost.
            EmitEvent(change.node, EventObject, "StateChanged", word, change.on ? 1 : 0, 0, g_variant_new_int32(0));
          }
          // The window taking or losing the keyboard focus is also told as such: a reader
          // presents the focus of the active window.
          if (change.node == AccessibleTree::WindowId && change.state == AtSpiState::Active &&
              Wants(change.on ? "window:activate" : "window:deactivate")) {
            EmitEvent(change.node, EventWindow, change.on ? "Activate" : "Deactivate", "", 0, 0,
                      Utf8String(now.Find(change.node)->name));
          }
          break;
        }
        case TreeChange::Kind::ChildRemoved:
        case TreeChange::Kind::ChildAdded: {
          const std::string how = change.kind == TreeChange::Kind::ChildAdded ? "add" : "remove";
          // Here the event's source is the parent, the first detail is the child's index, and the
          // data is a reference to the child.
          if (Wants("object:children-changed:" + how)) {
            EmitEvent(change.node, EventObject, "ChildrenChanged", how, change.index, 0,
                      objects_.Reference(change.child));
          }
          break;
        }
        case TreeChange::Kind::Focus:
          if (Wants("focus:")) EmitEvent(change.node, EventFocus, "Focus", "", 0, 0, g_variant_new_int32(0));
          break;
      }
    }
  }
  // Stored even if no client wanted the changes, or the same ones would be found again in the next
  // frame. `now` is moved from and must not be used after this.
  last_.emplace(std::move(now));
}

void AtSpiBridge::Announce(const std::string& text) {
  // An announcement made before registration, or with nobody listening for it, is dropped, not
  // queued.
  if (stage_ != Stage::Registered || !Wants("object:announcement")) return;
  constexpr int polite = 1;  // said after what is being said now, not over it
  EmitEvent(AccessibleTree::WindowId, EventObject, "Announcement", "", polite, 0, Utf8String(text));
}

}  // namespace vornik::accessibility
