/*
 * Starts the app as a child process, finds it on the accessibility desktop by its process id, and
 * gives the tests short calls to read its tree, press its controls and record its events.
 * AppUnderReader owns the process and one reference to its application object. The searches below
 * that object go through AllBelow, which walks the whole tree anew on each call. WaitUntil ties it
 * together: it runs the GLib main context, through which EventLog's callback gets its events,
 * between checks of a condition.
 */
#include "AtSpiClient.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace vornik::testing {

namespace {

// Takes over a string that libatspi allocated and frees it; null, as after a failed read, becomes
// an empty string.
std::string Take(gchar* text) {
  std::string s = text != nullptr ? text : "";
  g_free(text);
  return s;
}

void Forget(GError* error) {
  if (error != nullptr) g_error_free(error);
}

}  // namespace

// The environment is set in the child after the fork, so the test's own process keeps its
// variables and several apps can run with different roots.
AppUnderReader::AppUnderReader(const std::filesystem::path& root, const std::string& carUrl,
                               std::vector<std::string> extraArgs) {
  std::filesystem::create_directories(root);
  stderr_ = root / "stderr";
  std::vector<std::string> words{VORNIK_APP,   "--backend",  "embedded:" + (root / "backend.sqlite").string(),
                                 "--car-data", carUrl,       "--fuel-site",
                                 carUrl,       "--location", "off"};
  words.insert(words.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, so all arguments must be in place before this
  // loop; a later insert could move them.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string data = (root / "data").string();
  const std::string config = (root / "config").string();
  const std::string state = (root / "state").string();
  const std::string noSystemBus = "unix:path=" + (root / "no-system-bus").string();
  pid_ = fork();
  if (pid_ == 0) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    setenv("VORNIK_CREDENTIALS", "file", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", noSystemBus.c_str(), 1);
    const int fd = open(stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    dup2(fd, STDOUT_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process; WaitForExit then reports 127.
    _exit(127);
  }
}

// Asks the app to end and gives it ten seconds before killing it. An app that has already ended
// but was not collected is reaped by the first waitpid; after a successful WaitForExit there is
// nothing left to do.
AppUnderReader::~AppUnderReader() {
  if (application_ != nullptr) g_object_unref(application_);
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool AppUnderReader::Running() const {
  if (pid_ <= 0) return false;
  // Zeroed because waitid also returns 0 when the child has not ended; only si_pid, still 0 then,
  // tells the two cases apart.
  siginfo_t info{};
  // Looks without reaping, so the destructor still collects it.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

int AppUnderReader::WaitForExit(std::chrono::seconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The process is collected and its id may be given to another one, so the destructor must
      // not signal it. After a timeout the id stays, and the destructor ends the app.
      pid_ = -1;
      // An end by a signal has no exit code and gives -1, the same as a timeout.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

bool SessionNameOwned(const std::string& name) {
  const std::string ask =
      "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus.NameHasOwner string:" +
      name + " 2>/dev/null | grep -q 'boolean true'";
  // The shell returns the status of grep, the pipeline's last command, so a failed dbus-send also
  // counts as not owned.
  return std::system(ask.c_str()) == 0;
}

// Holds standard output too, as both streams go to the same file; it is read afresh on each call,
// also while the app runs.
std::string AppUnderReader::StderrText() const {
  std::ifstream file(stderr_);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The result is borrowed: this object keeps the reference and releases it in its destructor. A
// timeout gives null, and the next call searches again.
AtspiAccessible* AppUnderReader::Application(std::chrono::seconds within) {
  if (application_ != nullptr) return application_;
  WaitUntil(
      [this] {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const gint count = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < count && application_ == nullptr; ++i) {
          GError* error = nullptr;
          AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
          Forget(error);
          if (app == nullptr) continue;
          if (atspi_accessible_get_process_id(app, nullptr) == static_cast<guint>(pid_)) {
            // Every read goes to the app: the tests follow the tree as it changes.
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            application_ = app;
          } else {
            g_object_unref(app);
          }
        }
        g_object_unref(desktop);
        return application_ != nullptr;
      },
      within);
  return application_;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (true) {
    // Delivers all waiting events first, so the condition sees what EventLog has just recorded.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // Checked before the deadline, so even a limit of zero gives the condition one try.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string NameOf(AtspiAccessible* object) {
  GError* error = nullptr;
  std::string name = Take(atspi_accessible_get_name(object, &error));
  Forget(error);
  return name;
}

std::string IdOf(AtspiAccessible* object) {
  GError* error = nullptr;
  std::string id = Take(atspi_accessible_get_accessible_id(object, &error));
  Forget(error);
  return id;
}

AtspiRole RoleOf(AtspiAccessible* object) {
  GError* error = nullptr;
  AtspiRole role = atspi_accessible_get_role(object, &error);
  Forget(error);
  return role;
}

bool HasState(AtspiAccessible* object, AtspiStateType state) {
  AtspiStateSet* set = atspi_accessible_get_state_set(object);
  const bool has = atspi_state_set_contains(set, state);
  g_object_unref(set);
  return has;
}

// A parent comes before its children: a root with A, which holds A1, and B gives A, A1, B. A child
// that is gone by the time it is asked for is skipped with its subtree.
std::vector<Object> AllBelow(AtspiAccessible* root) {
  std::vector<Object> all;
  const gint count = atspi_accessible_get_child_count(root, nullptr);
  for (gint i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr);
    if (child == nullptr) continue;
    std::vector<Object> below = AllBelow(child);
    all.emplace_back(child);
    for (auto& b : below) all.push_back(std::move(b));
  }
  return all;
}

AtspiAccessible* FindById(AtspiAccessible* root, const std::string& suffix) {
  for (Object& object : AllBelow(root)) {
    // The suffix need not begin at a path separator: "Row/agbTog" matches an id ending in
    // "agbRow/agbTog". The extra reference outlives the vector, which releases its own on return.
    if (IdOf(object.get()).ends_with(suffix)) return static_cast<AtspiAccessible*>(g_object_ref(object.get()));
  }
  return nullptr;
}

// False when the object offers no actions, has none of that name, or the call itself reports
// failure, as the test of the disabled login button expects.
bool DoAction(AtspiAccessible* object, const std::string& name) {
  AtspiAction* action = atspi_accessible_get_action_iface(object);
  if (action == nullptr) return false;
  bool done = false;
  const gint count = atspi_action_get_n_actions(action, nullptr);
  for (gint i = 0; i < count && !done; ++i) {
    if (Take(atspi_action_get_action_name(action, i, nullptr)) == name) {
      done = atspi_action_do_action(action, i, nullptr);
    }
  }
  g_object_unref(action);
  return done;
}

// The listener keeps `this` as its user data, so the log must stay at one address while it is
// registered.
EventLog::EventLog(const std::vector<std::string>& types)
    : listener_(atspi_event_listener_new(&EventLog::Record, this, nullptr)), types_(types) {
  for (const std::string& type : types_) atspi_event_listener_register(listener_, type.c_str(), nullptr);
}

EventLog::~EventLog() {
  // Deregistered before the members go, since Record writes into events_.
  for (const std::string& type : types_) atspi_event_listener_deregister(listener_, type.c_str(), nullptr);
  g_object_unref(listener_);
}

void EventLog::Record(AtspiEvent* event, void* self) {
  Event e;
  e.type = event->type != nullptr ? event->type : "";
  e.detail1 = event->detail1;
  // Asked of the app on delivery, not when the event was sent; a source that no longer answers
  // leaves the id empty.
  if (event->source != nullptr) e.sourceId = IdOf(event->source);
  if (G_VALUE_HOLDS_STRING(&event->any_data)) {
    const gchar* text = g_value_get_string(&event->any_data);
    e.text = text != nullptr ? text : "";
  }
  static_cast<EventLog*>(self)->events_.push_back(std::move(e));
  // The callback owns the event it is given and must free it, after everything needed has been
  // copied out.
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

bool EventLog::Has(const std::function<bool(const Event&)>& match) const {
  return std::any_of(events_.begin(), events_.end(), match);
}

}  // namespace vornik::testing
