/*
 * Turns the command line and the environment variables into a settings value, or into an exit code
 * with a message. CLI11 fills a local Settings through the options bound to it, and the checks
 * after the parse cover what the option validators don't. The check helpers return the text of a
 * problem, empty when there is none, and the caller puts the option's name in front of it. Nothing
 * here prints or exits; the caller gets the result as an outcome.
 */
#include "app/Settings.h"

#include <charconv>
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/ui/Runtime.h"

namespace vornik::app {

// "embedded:/tmp/a.db" gives "/tmp/a.db". Plain "embedded" and a server URL both give an empty
// string, so an empty result doesn't tell those two apart.
std::string Settings::EmbeddedDatabasePath() const {
  if (backend.starts_with("embedded:")) return backend.substr(std::string("embedded:").size());
  return {};
}

std::string CheckBaseUrl(const std::string& url) {
  std::string rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return "must start with http:// or https://";
  }
  if (url.size() > 2048) return "is too long";
  // The unsigned type matters: as a negative char, a UTF-8 byte above 0x7F would count as a
  // control character.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return "must not contain spaces or control characters";
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == ':') return "has no host";
  // Paths get appended to a base URL; after a '?' or '#' they would become part of the query or
  // fragment.
  if (url.find_first_of("?#") != std::string::npos) return "must not carry a query or fragment";
  return {};
}

// Splits at the first comma, so in "1,2,3" the longitude part is "2,3" and fails. Spaces aren't
// skipped either: "48.8, 11.4" gives no location.
std::optional<std::pair<float, float>> ParseFixedLocation(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto number = [](std::string_view part) -> std::optional<float> {
    float value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The end pointer check refuses trailing text such as "48.8N". from_chars also reads "inf" and
    // "nan"; a NaN has to stop here, because each range comparison below would be false for it.
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() || !std::isfinite(value))
      return std::nullopt;
    return value;
  };
  const auto lat = number(std::string_view(text).substr(0, comma));
  const auto lon = number(std::string_view(text).substr(comma + 1));
  if (!lat || !lon || *lat < -90 || *lat > 90 || *lon < -180 || *lon > 180) return std::nullopt;
  return std::make_pair(*lat, *lon);
}

namespace {

// The exact word is tested first, then the prefix, and whatever is left has to be a server URL.
// The database file itself need not exist, only its folder.
std::string CheckBackend(const std::string& backend) {
  if (backend == "embedded") return {};
  if (backend.starts_with("embedded:")) {
    std::string path = backend.substr(9);
    if (path.empty()) return "embedded: needs a file path";
    auto folder = std::filesystem::path(path).parent_path();
    // A bare file name such as "car.db" has an empty parent path and means the current folder, so
    // there is nothing to look up.
    if (!folder.empty() && !std::filesystem::is_directory(folder))
      return "folder " + folder.string() + " does not exist";
    return {};
  }
  std::string problem = CheckBaseUrl(backend);
  return problem.empty() ? std::string{}
                         : "must be \"embedded\", \"embedded:PATH\" or a server URL; the URL " + problem;
}

// A seed is the decimal form of a 64-bit unsigned number, digits only: no sign, no
// fraction, nothing past 2^64 - 1 (which would wrap).
std::string CheckSeed(std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars reports 18446744073709551616 (2^64) as out of range instead of wrapping, and stops
  // at the '.' of "12.5", which leaves ptr short of end.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() == '-' || text.front() == '+' || ec != std::errc() || ptr != end) {
    return "must be a whole number from 0 to 2^64\u22121, not " + text;
  }
  return {};
}

}  // namespace

// The first failing check decides the message. Both a parse error and a failed check give exit
// code 2, while a call for help leaves the exit code at its default.
SettingsOutcome ParseSettings(int argc, const char* const* argv) {
  // The options keep references to these fields, so this object has to outlive the parse.
  Settings s;
  CLI::App cli{"Vornik Dashboard: your connected car's data on dashboards you arrange.", "vornik"};
  // Options inherit these defaults when they are added, so this has to come before the first
  // add_option.
  cli.option_defaults()->always_capture_default();
  cli.add_option("--backend", s.backend, "embedded, embedded:PATH, or the URL of a vornik-server")
      ->envname("VORNIK_BACKEND");
  cli.add_option("--backend-ca", s.backendCa,
                 "PEM file of the authority that signed the vornik-server's certificate (a self-hosted server)")
      ->envname("VORNIK_BACKEND_CA")
      ->check(CLI::ExistingFile);
  cli.add_option("--car-data", s.carDataUrl, "base URL of the car-data endpoint (serves /zelvana)")
      ->envname("VORNIK_CAR_DATA");
  cli.add_option("--car-data-interval", s.carDataInterval,
                 "seconds between the car-data requests of each dashboard while the window is shown; 0 for none")
      ->envname("VORNIK_CAR_DATA_INTERVAL");
  cli.add_option("--history-days", s.historyDays, "days of car readings kept per page on this device; 0 records none")
      ->envname("VORNIK_HISTORY_DAYS")
      ->check(CLI::Range(0, Settings::HistoryDaysMax));
  // Takes exactly two values, the serial first and the file second.
  cli.add_option("--export-history", s.exportHistory,
                 "write the car history of the page SERIAL as CSV into FILE, then exit")
      ->expected(2)
      ->type_name("SERIAL FILE");
  cli.add_option("--fuel-site", s.fuelSiteUrl, "base URL of the fuel-price site")->envname("VORNIK_FUEL_SITE");
  cli.add_option("--map-service", s.mapServiceUrl, "base URL of the map service")->envname("VORNIK_MAP_SERVICE");
  cli.add_option("--screen-height", s.screenHeight, "height of the logical screen (width is 1080)")
      ->envname("VORNIK_SCREEN_HEIGHT")
      ->check(CLI::Range(ui::Runtime::MinScreenHeight, ui::Runtime::MaxScreenHeight));
  cli.add_option("--text-scale", s.textScale,
                 "text size as a multiple of the normal size (0.85 to 2.0); texts wrap inside their boxes")
      ->envname("VORNIK_TEXT_SCALE");
  cli.add_flag("--headless", s.headless, "run without a window (fixed 1/60 s frames)")->envname("VORNIK_HEADLESS");
  cli.add_option("--script", s.scriptPath, "run the commands of FILE headless, then exit")->check(CLI::ExistingFile);
  cli.add_option("--screenshot", s.screenshotPath, "save a PNG of the screen at the end (headless)");
  cli.add_option("--log-file", s.logFile, "append the debug log to FILE (besides $XDG_STATE_HOME/vornik/vornik.log)")
      ->envname("VORNIK_LOG_FILE");
  cli.add_option("--seed", s.seed, "seed of the random source, for runs that repeat exactly (default: from the system)")
      ->envname("VORNIK_SEED")
      ->check(CLI::Validator(CheckSeed, "0..2^64-1"));
  cli.add_flag("--verbose", s.verbose, "write the whole debug log to standard error, not only warnings and errors")
      ->envname("VORNIK_VERBOSE");
  cli.add_option("--location", s.location,
                 "the phone's position: LAT,LON for a fixed one, off for none; default: the desktop's GeoClue")
      ->envname("VORNIK_LOCATION");
  cli.add_option("--theme", s.theme, "system (the desktop's light or dark preference, followed live), light or dark")
      ->envname("VORNIK_THEME")
      ->check(CLI::IsMember({"system", "light", "dark"}))
      ->capture_default_str();
  cli.add_option("--credentials", s.credentials,
                 "where a remembered password is kept: secret-service or file; default: the Secret Service "
                 "when the session bus offers one, else an encrypted file")
      ->envname("VORNIK_CREDENTIALS")
      ->check(CLI::IsMember({"secret-service", "file"}));

  SettingsOutcome outcome;
  try {
    // CallForHelp derives from ParseError, so its handler has to come first, or asking for help
    // would end as an error.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    outcome.message = cli.help();
    return outcome;
  } catch (const CLI::ParseError& e) {
    outcome.exitCode = 2;
    outcome.message = std::string("vornik: ") + e.what();
    return outcome;
  }

  auto fail = [&outcome](const std::string& text) {
    outcome.exitCode = 2;
    outcome.message = "vornik: " + text;
    return outcome;
  };
  if (auto problem = CheckBackend(s.backend); !problem.empty()) return fail("--backend " + problem);
  if (auto problem = CheckBaseUrl(s.carDataUrl); !problem.empty()) return fail("--car-data " + problem);
  // 0 turns the requests off and skips the range check.
  if (s.carDataInterval != 0 &&
      (s.carDataInterval < Settings::CarDataIntervalMin || s.carDataInterval > Settings::CarDataIntervalMax)) {
    return fail("--car-data-interval must be 0 (off) or " + std::to_string(Settings::CarDataIntervalMin) + " to " +
                std::to_string(Settings::CarDataIntervalMax) + " seconds, not " + std::to_string(s.carDataInterval));
  }
  // Written as a negated "within range" so that NaN fails too; testing for "below or above" would
  // let it through.
  if (!(s.textScale >= ui::Runtime::MinTextScale && s.textScale <= ui::Runtime::MaxTextScale)) {
    char given[32];
    std::snprintf(given, sizeof given, "%g", static_cast<double>(s.textScale));
    return fail("--text-scale must be a number from 0.85 to 2.0, not " + std::string(given));
  }
  if (auto problem = CheckBaseUrl(s.fuelSiteUrl); !problem.empty()) return fail("--fuel-site " + problem);
  if (auto problem = CheckBaseUrl(s.mapServiceUrl); !problem.empty()) return fail("--map-service " + problem);
  // Empty and "off" leave fixedLocation unset; the location text still tells them apart.
  if (!s.location.empty() && s.location != "off") {
    s.fixedLocation = ParseFixedLocation(s.location);
    if (!s.fixedLocation) return fail("--location must be LAT,LON (for instance 48.8143,11.4537) or off");
  }
  // Has to come before the screenshot check, so that --script together with --screenshot works
  // without --headless.
  if (!s.scriptPath.empty()) s.headless = true;
  if (!s.screenshotPath.empty() && !s.headless) return fail("--screenshot needs --headless");
  if (!s.screenshotPath.empty()) {
    auto folder = std::filesystem::path(s.screenshotPath).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder)) {
      return fail("--screenshot folder " + folder.string() + " does not exist");
    }
  }
  // Base URLs are used as prefixes of paths; one trailing slash would double them.
  for (std::string* url : {&s.carDataUrl, &s.fuelSiteUrl, &s.mapServiceUrl}) {
    while (url->size() > 8 && url->back() == '/') url->pop_back();
  }
  outcome.settings = s;
  return outcome;
}

}  // namespace vornik::app
