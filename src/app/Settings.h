#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vornik::app {

// Everything the app can be told at start: command-line flags, each with an environment
// variable as fallback. There is no configuration file.
struct Settings {
  // "embedded" (the service in-process on a SQLite file in the user's data folder),
  // "embedded:PATH" (on that file), or the base URL of a vornik-server.
  std::string backend = "embedded";
  // A PEM file of the authority that signed a vornik-server's certificate, for a server
  // with a certificate of its own; empty: the system's authorities.
  std::string backendCa;
  std::string carDataUrl = "http://127.0.0.1:8471";
  std::string fuelSiteUrl = "http://127.0.0.1:8471";
  std::string mapServiceUrl = "https://www.google.com";
  // Seconds of frame time between the car-data requests each dashboard sends on its own
  // (0: none; otherwise CarDataIntervalMin to CarDataIntervalMax).
  int carDataInterval = 30;
  static constexpr int CarDataIntervalMin = 5;
  static constexpr int CarDataIntervalMax = 86400;
  // Days of car readings kept per page in the history file (0: nothing recorded).
  int historyDays = 90;
  static constexpr int HistoryDaysMax = 3650;
  // `--export-history SERIAL FILE`: write that page's history as CSV and exit.
  std::vector<std::string> exportHistory;
  int screenHeight = 2400;
  // Every text's font size is multiplied by this, as far as its box holds it (the boxes
  // keep their size; texts wrap inside them): from ui::Runtime::MinTextScale (0.85) to
  // MaxTextScale (2.0).
  float textScale = 1;
  bool headless = false;
  std::string scriptPath;
  std::string screenshotPath;
  std::string logFile;
  // The location service: empty for the desktop's GeoClue (not enabled when it does not
  // answer on the bus), "off" for one the user has not enabled, or "LAT,LON" for a fixed
  // position, read into `fixedLocation`.
  std::string location;
  std::optional<std::pair<float, float>> fixedLocation;  // latitude, longitude
  // Where a remembered password is kept: empty for the desktop's Secret Service when the
  // session bus offers one and an encrypted file otherwise; "secret-service" or "file"
  // forces one.
  std::string credentials;
  // Seeds the random source, so that a run draws the same numbers every time; without
  // it the source seeds itself from the system.
  std::optional<std::uint64_t> seed;
  // The look: "system" follows the desktop's colour-scheme preference (the XDG desktop
  // portal; light when it does not answer), "light" or "dark" fixes one.
  std::string theme = "system";
  // Standard error gets every debug line, not only warnings and errors.
  bool verbose = false;

  bool UsesEmbeddedBackend() const { return backend == "embedded" || backend.starts_with("embedded:"); }
  // The SQLite file of the embedded backend; empty for the default in the data folder.
  std::string EmbeddedDatabasePath() const;
};

// The result of reading the command line: settings to run with, or an exit code with
// the text to print (help, or a clear message about the first bad setting).
struct SettingsOutcome {
  std::optional<Settings> settings;
  int exitCode = 0;
  std::string message;
};

SettingsOutcome ParseSettings(int argc, const char* const* argv);

// Checks a base URL of an outside service: http or https, a host, no query or fragment,
// no spaces or control characters. Returns an error text, or empty when it is fine.
std::string CheckBaseUrl(const std::string& url);

// Reads a fixed position "LAT,LON" (decimal points, latitude -90..90, longitude
// -180..180); nullopt when it is not one.
std::optional<std::pair<float, float>> ParseFixedLocation(const std::string& text);

}  // namespace vornik::app
