#pragma once

#include <atspi/atspi.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vornik::testing {

// The real app in its window on the test's X display and session bus, as a screen
// reader meets it: through libatspi on the accessibility bus.
class AppUnderReader {
 public:
  // Starts the app (window mode) against the demo car at `carUrl` with a backend and
  // folders of its own under `root`.
  AppUnderReader(const std::filesystem::path& root, const std::string& carUrl, std::vector<std::string> extraArgs = {});
  ~AppUnderReader();
  AppUnderReader(const AppUnderReader&) = delete;
  AppUnderReader& operator=(const AppUnderReader&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running() const;
  // The app's accessible application, found on the registry's desktop (null until then).
  AtspiAccessible* Application(std::chrono::seconds within = std::chrono::seconds(30));
  std::string StderrText() const;
  // Waits for the app to end by itself; its exit code, or -1 when it did not end in time.
  int WaitForExit(std::chrono::seconds within);

 private:
  pid_t pid_ = -1;
  std::filesystem::path stderr_;
  AtspiAccessible* application_ = nullptr;
};

// Whether a name has an owner on the session bus (asked with dbus-send).
bool SessionNameOwned(const std::string& name);

// Pumps libatspi's main context until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within = std::chrono::seconds(20));

// Reads of one object, each asked of the app anew.
std::string NameOf(AtspiAccessible* object);
std::string IdOf(AtspiAccessible* object);
AtspiRole RoleOf(AtspiAccessible* object);
bool HasState(AtspiAccessible* object, AtspiStateType state);
// The first object below `root` (depth-first) whose accessible id (the element's path)
// ends with `suffix`; a new reference, or null.
AtspiAccessible* FindById(AtspiAccessible* root, const std::string& suffix);
// Every object below `root`, depth-first, each a new reference (released with the vector).
struct Released {
  void operator()(AtspiAccessible* a) const { g_object_unref(a); }
};
using Object = std::unique_ptr<AtspiAccessible, Released>;
std::vector<Object> AllBelow(AtspiAccessible* root);
bool DoAction(AtspiAccessible* object, const std::string& name);

// Events of the given types, recorded as they arrive.
class EventLog {
 public:
  explicit EventLog(const std::vector<std::string>& types);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  struct Event {
    std::string type;
    std::string sourceId;  // the source's accessible id
    std::string text;      // the event's string, where it carries one
    int detail1 = 0;
  };
  const std::vector<Event>& Events() const { return events_; }
  bool Has(const std::function<bool(const Event&)>& match) const;

 private:
  static void Record(AtspiEvent* event, void* self);
  AtspiEventListener* listener_;
  std::vector<std::string> types_;
  std::vector<Event> events_;
};

}  // namespace vornik::testing
