#pragma once

#include <string>

#include "platform/AppSettings.h"

namespace vornik {
class Random;
class WallClock;
namespace http {
class HttpClient;
}
namespace backend {
class BackendClient;
}
namespace browser {
class Browser;
}
namespace location {
class LocationService;
class PermissionService;
}  // namespace location
namespace history {
class CarHistory;
}
namespace storage {
class Preferences;
class CredentialStore;
}  // namespace storage

// The platform services that components reach through the runtime. The app fills it
// with the real implementations; tests fill in what the component under test needs.
// A missing service is a null pointer and the component using it must cope.
struct Services {
  Random* random = nullptr;
  http::HttpClient* http = nullptr;
  backend::BackendClient* backend = nullptr;
  location::LocationService* location = nullptr;
  location::PermissionService* permission = nullptr;
  browser::Browser* browser = nullptr;
  storage::Preferences* preferences = nullptr;
  storage::CredentialStore* credentials = nullptr;
  WallClock* wallClock = nullptr;          // the local time of day shown to the user
  history::CarHistory* history = nullptr;  // the car's readings kept on the device
  // Folder of the app's state between runs ($XDG_STATE_HOME/vornik); empty: none kept.
  std::string stateFolder;
  // What the app's flags set for the subsystems (their endpoints and intervals).
  AppSettings settings;
};

}  // namespace vornik
