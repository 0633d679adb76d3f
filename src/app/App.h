#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/AppLog.h"
#include "app/Settings.h"
#include "app/StartFailure.h"
#include "platform/clock/WallClock.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/ui/Runtime.h"

namespace vornik::http {
class CurlHttpClient;
}
namespace vornik::backend {
class BackendClient;
}
namespace vornik::browser {
class Browser;
class RecordingBrowser;
}  // namespace vornik::browser
namespace vornik::storage {
class Preferences;
class CredentialStore;
}  // namespace vornik::storage
namespace vornik::history {
class SqliteCarHistory;
}
namespace vornik::location {
class LocationService;
class PermissionService;
class ScriptedLocationService;
}  // namespace vornik::location

namespace vornik::app {

class ThemeFollower;
class Window;

// The app: wires the platform services into the runtime, builds the screens and runs
// them in a window or headless (with a script and a screenshot).
class App {
 public:
  // Checks that the pictures are there, then opens, in this order, the log (its file), the
  // display (unless headless) and the backend (with its data folder); throws StartFailure
  // at the first that cannot be had, and then nothing has been shown and everything
  // opened so far is closed again.
  explicit App(Settings settings);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs until the window closes or the script ends; returns the process's exit code.
  int Run();

  ui::Runtime& Runtime() { return runtime_; }
  // Whether HTTP transfers or backend calls are still pending.
  bool Busy() const;
  // Replaces the location service by one a script sets (made on the first call).
  location::ScriptedLocationService& ScriptedLocation();
  // The URLs handed to the browser in a headless run (none in a window).
  const std::vector<std::string>* OpenedUrls() const;
  ThemeFollower& Theme() { return *theme_; }

 private:
  int RunHeadless();
  void BuildScreens();

  Settings settings_;
  // The log's sinks come first, so that what the backend says while it opens is kept.
  std::unique_ptr<LogCapture> log_;  // only while a script runs: it checks log lines
  AppLog appLog_;
  std::unique_ptr<Window> window_;  // only with a display
  Random random_;
  SystemWallClock wallClock_;
  std::unique_ptr<http::CurlHttpClient> http_;
  std::unique_ptr<http::CurlHttpClient> backendHttp_;  // only for a remote backend
  std::unique_ptr<backend::BackendClient> backend_;
  std::unique_ptr<location::LocationService> location_;
  std::unique_ptr<location::ScriptedLocationService> scriptedLocation_;
  std::unique_ptr<location::PermissionService> permission_;
  std::unique_ptr<browser::Browser> browser_;
  browser::RecordingBrowser* recordingBrowser_ = nullptr;  // browser_ in a headless run
  // Kept on the device; both outlive the screens that use them.
  std::unique_ptr<storage::Preferences> preferences_;
  std::unique_ptr<storage::CredentialStore> credentials_;
  std::unique_ptr<history::SqliteCarHistory> history_;  // none without a data folder
  ui::Runtime runtime_;
  std::unique_ptr<ThemeFollower> theme_;
};

}  // namespace vornik::app
