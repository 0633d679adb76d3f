#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility/AccessibleTree.h"
#include "platform/accessibility/AtSpiObjects.h"
#include "platform/location/GLibContextPump.h"
#include "platform/ui/Runtime.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GVariant GVariant;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GObject GObject;
typedef struct _GError GError;

namespace vornik::accessibility {

// Puts the window's element tree on the AT-SPI2 accessibility bus, where screen readers
// (Orca) read it. Everything runs on the UI thread: every D-Bus step is asynchronous and
// answered in a GLib context of the bridge's own, which the runtime's I/O step pumps
// without waiting.
//
//   stage        | what happens
//   -------------|----------------------------------------------------------------------
//   start        | no session bus address: nothing more (no bus, no work, no poller)
//   connecting   | session bus → org.a11y.Bus GetAddress → the accessibility bus; the
//                | objects are answered there, the application is embedded in the
//                | registry's desktop, the registered event listeners are asked for
//   registered   | calls are answered from the tree of the frame; while no client has
//                | registered for events nothing else is done (no tree is kept, and
//                | between messages no poller runs)
//   listening    | each frame's tree is compared with the last one: focus, state, name
//                | and children changes go out as events, each only when some client
//                | registered for it; announcements go out as object:announcement
//   failed/gone  | one log line; the app goes on without it
class AtSpiBridge {
 public:
  // `wake` is called on GDBus's own thread when a call arrives, so that a frame loop
  // sleeping until its next event steps at once (a screen reader waits for each answer);
  // it must do nothing but wake the loop. It may be empty.
  AtSpiBridge(ui::Runtime& runtime, std::function<WindowGeometry()> geometry, std::function<void()> wake = {});
  ~AtSpiBridge();
  AtSpiBridge(const AtSpiBridge&) = delete;
  AtSpiBridge& operator=(const AtSpiBridge&) = delete;

  // Whether the frame loop should step soon: a connection step is under way, or a client
  // called within the last half second (a screen reader asks in bursts).
  bool Busy() const;
  // The frame loop calls it right before each frame: when a message has come, the frame's
  // I/O step takes it up. While the bridge is idle it has no poller, so a frame costs it
  // nothing. (A bus that closes meanwhile is noticed at the next message or event sent.)
  void BeforeFrame();
  bool Registered() const { return stage_ == Stage::Registered; }
  bool Listening() const { return !listeners_.empty(); }

 private:
  enum class Stage { Off, Connecting, Registered, Gone };
  struct Listener {
    std::string bus;
    std::string event;  // "object:state-changed:focused", "focus:", "object:", ...
  };

  void Poll();
  void StartPolling();
  bool Idle() const;
  void Fail(const std::string& what, const std::string& why);
  void FailUnlessCancelled(const std::string& what, GError* error);
  void Connect(const std::string& sessionAddress);
  void OnSessionBus(GAsyncResult* result);
  void OnBusAddress(GAsyncResult* result);
  void OnAccessibilityBus(GAsyncResult* result);
  void Register();
  void OnEmbedded(GAsyncResult* result);
  void OnRegisteredEvents(GAsyncResult* result);
  void OnRegistrySignal(const std::string& member, GVariant* parameters);
  void Closed();
  void Emit(const std::string& event);
  void EmitChanges();
  void EmitEvent(std::uint64_t source, const char* interface, const char* member, const std::string& minor, int detail1,
                 int detail2, GVariant* data);
  bool Wants(const std::string& event) const;
  void Announce(const std::string& text);

  friend struct AtSpiCallbacks;  // GDBus calls back through it, with the bridge as user data

  ui::Runtime& runtime_;
  AtSpiObjects objects_;
  location::GLibContextPump pump_;
  Stage stage_ = Stage::Off;
  int pending_ = 0;  // asynchronous steps begun and not yet called back
  GCancellable* cancel_ = nullptr;
  GDBusConnection* session_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  unsigned subtree_ = 0;
  unsigned cache_ = 0;
  std::vector<unsigned> subscriptions_;
  unsigned long closedHandler_ = 0;
  // Set on GDBus's thread when a message arrives; the frame pumps the context only then
  // (and while a step is under way or a client listens).
  struct Arrivals {
    std::atomic<bool> arrived{false};
    std::function<void()> wake;
  };
  std::shared_ptr<Arrivals> arrivals_ = std::make_shared<Arrivals>();
  unsigned filter_ = 0;
  ui::Runtime::PollerId poller_ = 0;  // 0 while not polling
  static constexpr int GraceFrames = 30;
  int quietFrames_ = 0;  // frames polled since the last message
  std::uint64_t announceHandler_ = 0;
  std::vector<Listener> listeners_;
  std::optional<AccessibleTree> last_;  // the tree events were last compared with
  double lastCall_ = -1;
};

// Whether an event ("object:state-changed:focused") is one a registered listener asked
// for: a listener's event names the event or a category above it ("object:state-changed",
// "object:", "object", "" for everything); letters compare without case and dashes, so the
// registry's "Object:StateChanged:Focused" is "object:state-changed:focused".
bool EventMatches(const std::string& registered, const std::string& event);

}  // namespace vornik::accessibility
