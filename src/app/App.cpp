#include "app/App.h"

#include <filesystem>
#include <iostream>

#include "app/Display.h"
#include "app/Script.h"
#include "app/ScriptDriver.h"
#include "app/ThemeFollower.h"
#include "backend/EmbeddedBackend.h"
#include "common/AccountLimits.h"
#include "common/UserFolders.h"
#include "dashboard/CarDataSchedule.h"
#include "history/ChartSettings.h"
#include "platform/backend/RemoteBackend.h"
#include "platform/browser/DesktopBrowser.h"
#include "platform/browser/RecordingBrowser.h"
#include "platform/history/SqliteCarHistory.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/location/FixedLocationService.h"
#include "platform/location/GeoClueLocationService.h"
#include "platform/location/LocationService.h"
#include "platform/location/ScriptedLocationService.h"
#include "platform/render/AssetPaths.h"
#include "platform/storage/JsonFilePreferences.h"
#include "platform/storage/OpenCredentialStore.h"
#include "screens/LoginScreen.h"
#include "screens/MainScreen.h"
#include "screens/parts/ScorePanelParts.h"
#include "screens/ScorePanel.h"
#include "vehicle/Endpoints.h"
#include "vehicle/GPSManager.h"

namespace vornik::app {
namespace {

// Frames a headless run without a script shows before its screenshot: long enough for
// the dashboards' first requests and slides to finish.
constexpr int HeadlessSettleFrames = 150;

// Reading all of a user's objects can be several MiB; the backend's own client allows the
// largest answer an account at its caps can get (its export), the car-data and fuel-price
// client keeps the smaller default.
constexpr std::size_t BackendBodyLimit = account_limits::MaxExportAnswerBytes;

// The marks a vornik-server gave this device at sign-in, in a file beside the
// preferences; none (logged) when there is no such folder.
std::unique_ptr<storage::Preferences> MakeDeviceMarks() {
  const auto preferences = storage::JsonFilePreferences::DefaultPath();
  if (!preferences) {
    Log::Write("Device marks are not kept: " + preferences.Error().message);
    return nullptr;
  }
  return std::make_unique<storage::JsonFilePreferences>(preferences->parent_path() / "device-marks.json");
}

// The embedded backend opens its database on its worker; the app waits for that, so that
// a database it cannot use stops the start with one line.
std::unique_ptr<backend::BackendClient> MakeBackend(const Settings& settings,
                                                    std::unique_ptr<http::CurlHttpClient>& backendHttp) {
  if (!settings.UsesEmbeddedBackend()) {
    http::CurlHttpClientOptions httpOptions;
    httpOptions.maxBodyBytes = BackendBodyLimit;
    httpOptions.caFile = settings.backendCa;
    backendHttp = std::make_unique<http::CurlHttpClient>(httpOptions);
    return std::make_unique<backend::RemoteBackend>(*backendHttp, settings.backend, MakeDeviceMarks());
  }
  backend::EmbeddedBackendOptions options;
  options.databasePath = settings.EmbeddedDatabasePath();
  if (options.databasePath.empty()) {
    auto folder = backend::EmbeddedBackend::DefaultDatabasePath();
    if (!folder) {
      throw StartFailure("no data folder for the embedded backend's database: " + folder.Error().message);
    }
    options.databasePath = std::move(folder).Value();
  }
  auto embedded = std::make_unique<backend::EmbeddedBackend>(options);
  if (std::string problem = embedded->WaitUntilOpen(); !problem.empty()) {
    throw StartFailure("the embedded backend cannot open " + options.databasePath + " as its database: " + problem);
  }
  return embedded;
}

std::unique_ptr<Window> OpenDisplay(const Settings& settings) {
  if (settings.headless) return nullptr;
  try {
    return std::make_unique<Window>(settings.screenHeight);
  } catch (const std::exception& e) {
    throw StartFailure(std::string("no display to open the window on (") + e.what() +
                       "); run it headless, e.g. vornik --headless --screenshot vornik.png");
  }
}

// The pictures every screen draws; without them the app would show no logo and no icon
// and say nothing, so a missing folder stops the start.
Settings CheckedForStart(Settings settings) {
  const std::string pictures = render::AssetDirectory();
  std::error_code error;
  if (!std::filesystem::is_directory(pictures, error)) {
    throw StartFailure("the app's pictures are missing: there is no folder " + pictures +
                       " (install them with cmake --install, or point VORNIK_ASSETS at them)");
  }
  return settings;
}

Random MakeRandom(const Settings& settings) { return settings.seed ? Random(*settings.seed) : Random(); }

// `--location`: a fixed position, none ("off"), or the desktop's GeoClue, which counts as
// not enabled when it does not answer on the bus.
std::unique_ptr<location::LocationService> MakeLocation(const Settings& settings) {
  if (settings.fixedLocation) {
    return std::make_unique<location::FixedLocationService>(settings.fixedLocation->first,
                                                            settings.fixedLocation->second);
  }
  if (settings.location == "off") return std::make_unique<location::NotEnabledLocationService>();
  return std::make_unique<location::GeoClueLocationService>();
}

// The preferences file in the config folder; none (logged) when there is no such folder.
std::unique_ptr<storage::Preferences> MakePreferences() {
  auto file = storage::JsonFilePreferences::DefaultPath();
  if (!file) {
    Log::Write("Preferences are not kept: " + file.Error().message);
    return nullptr;
  }
  return std::make_unique<storage::JsonFilePreferences>(std::move(file).Value());
}

// `--credentials`: the store forced by the setting, or the Secret Service when the
// session bus offers one and the encrypted file in the data folder otherwise. The choice
// is logged; a forced store that is not there leaves the app without one (a password is
// then not remembered, never kept anywhere else).
std::unique_ptr<storage::CredentialStore> MakeCredentials(const Settings& settings) {
  storage::CredentialStoreChoice choice = storage::CredentialStoreChoice::Automatic;
  if (settings.credentials == "secret-service") choice = storage::CredentialStoreChoice::SecretService;
  if (settings.credentials == "file") choice = storage::CredentialStoreChoice::File;
  const auto dataFolder = UserFolderPath(UserFolder::Data);
  if (!dataFolder && choice == storage::CredentialStoreChoice::File) {
    Log::Write("Credentials cannot be kept: " + dataFolder.Error().message);
    return nullptr;
  }
  // The choice is logged where the store is opened, a failure too.
  return storage::OpenCredentialStore(choice, dataFolder.ValueOr(std::filesystem::path())).ValueOr(nullptr);
}

// The folder of the app's state between runs (unsent layouts); empty, logged, without one.
std::string StateFolder() {
  const auto folder = UserFolderPath(UserFolder::State);
  if (!folder) {
    Log::Write("Unsent layouts are not kept across runs: " + folder.Error().message);
    return {};
  }
  return folder->string();
}

// The car's history in the data folder; none (logged) without one. It opens on its own
// thread, so the start does not wait for it.
std::unique_ptr<history::SqliteCarHistory> MakeHistory(const Settings& settings, const WallClock& clock) {
  auto path = history::SqliteCarHistory::DefaultPath();
  if (!path) {
    Log::Write("Car history is not kept: " + path.Error().message);
    return nullptr;
  }
  history::SqliteCarHistoryOptions options;
  options.path = std::move(path).Value();
  options.keepDays = settings.historyDays;
  options.gapLimitMs = history::GapLimitMs(settings.carDataInterval);
  options.utcOffsetAt = [&clock](std::int64_t unixMs) { return clock.UtcOffsetSeconds(unixMs); };
  return std::make_unique<history::SqliteCarHistory>(std::move(options));
}

}  // namespace

App::App(Settings settings)
    : settings_(CheckedForStart(std::move(settings))),
      log_(settings_.scriptPath.empty() ? nullptr : std::make_unique<LogCapture>()),
      appLog_(settings_),
      window_(OpenDisplay(settings_)),
      random_(MakeRandom(settings_)),
      http_(std::make_unique<http::CurlHttpClient>(http::CurlHttpClientOptions{})),
      backend_(MakeBackend(settings_, backendHttp_)),
      location_(MakeLocation(settings_)),
      permission_(std::make_unique<location::DesktopPermissionService>()),
      preferences_(MakePreferences()),
      credentials_(MakeCredentials(settings_)),
      history_(MakeHistory(settings_, wallClock_)),
      runtime_(settings_.screenHeight) {
  if (settings_.headless) {
    auto recording = std::make_unique<browser::RecordingBrowser>();
    recordingBrowser_ = recording.get();
    browser_ = std::move(recording);
  } else {
    browser_ = std::make_unique<browser::DesktopBrowser>();
  }
  Services& services = runtime_.GetServices();
  services.random = &random_;
  services.wallClock = &wallClock_;
  services.http = http_.get();
  services.backend = backend_.get();
  services.location = location_.get();
  services.permission = permission_.get();
  services.browser = browser_.get();
  services.preferences = preferences_.get();
  services.credentials = credentials_.get();
  services.history = history_.get();
  services.stateFolder = StateFolder();
  services.settings.Provide(vehicle::Endpoints{settings_.carDataUrl, settings_.fuelSiteUrl, settings_.mapServiceUrl});
  services.settings.Provide(dashboard::CarDataSchedule{static_cast<float>(settings_.carDataInterval)});
  services.settings.Provide(history::ChartSettings{history::GapLimitMs(settings_.carDataInterval)});
  runtime_.SetTextScale(settings_.textScale);
  theme_ = std::make_unique<ThemeFollower>(runtime_, settings_.theme);
  runtime_.AddPoller([this] { theme_->Poll(); });
  runtime_.AddPoller([this] { http_->Poll(); });
  runtime_.AddPoller([this] { backend_->Poll(); });
  runtime_.AddPoller([this] { runtime_.GetServices().location->Poll(); });
  runtime_.AddPoller([this] { browser_->Poll(); });
  if (history_) runtime_.AddPoller([this] { history_->Poll(); });
  InstallSpriteLoader(runtime_);
  BuildScreens();
  appLog_.WarnOfWhatIsNotKept();
}

App::~App() = default;

// The sign-in screen goes last, above the main screen and the score panel: the start-up
// page covers it until the intro has ended, and the main screen shows once a sign-in has
// hidden it.
void App::BuildScreens() {
  runtime_.Instantiate(screens::MainScreen(), runtime_.Root(), "MainScreen");
  runtime_.Instantiate(screens::ScorePanel(), runtime_.Root(), screens::score_parts::Panel);
  // The location component has no looks; it only asks for the position once.
  runtime_.Root().CreateChild("location").AddComponent<vehicle::GPSManager>();
  runtime_.Instantiate(screens::LoginScreen(), runtime_.Root(), "LoginScreen");
}

bool App::Busy() const {
  return http_->Pending() > 0 || backend_->Pending() > 0 || (history_ && history_->Pending() > 0);
}

location::ScriptedLocationService& App::ScriptedLocation() {
  if (!scriptedLocation_) {
    scriptedLocation_ = std::make_unique<location::ScriptedLocationService>();
    runtime_.GetServices().location = scriptedLocation_.get();
  }
  return *scriptedLocation_;
}

const std::vector<std::string>* App::OpenedUrls() const {
  return recordingBrowser_ != nullptr ? &recordingBrowser_->Urls() : nullptr;
}

int App::Run() {
  if (settings_.headless) return RunHeadless();
  return window_->Run(runtime_, [this] { return Busy(); });
}

int App::RunHeadless() {
  Offscreen offscreen(runtime_);
  int result = 0;
  if (!settings_.scriptPath.empty()) {
    ScriptParse parse = ReadScriptFile(settings_.scriptPath);
    if (!parse.Ok()) {
      std::cerr << settings_.scriptPath << ": " << parse.error << "\n";
      return 2;
    }
    ScriptDriver::Hooks hooks{
        [this] { return Busy(); },
        [&offscreen](const std::string& path) { return offscreen.Save(path); },
        [&offscreen] { offscreen.Draw(); },
        [this]() -> location::ScriptedLocationService* { return &ScriptedLocation(); },
        [this] { return OpenedUrls(); },
        [this](bool dark) { theme_->Set(dark ? screens::theme::Kind::Dark : screens::theme::Kind::Light); }};
    ScriptDriver driver(runtime_, *log_, hooks, std::cerr);
    result = driver.Run(parse.commands, settings_.scriptPath);
  } else {
    for (int i = 0; i < HeadlessSettleFrames; ++i) runtime_.Step(ScriptDriver::FrameTime);
  }
  if (result == 0 && !settings_.screenshotPath.empty()) {
    if (std::string problem = offscreen.Save(settings_.screenshotPath); !problem.empty()) {
      std::cerr << "vornik: " << problem << "\n";
      return 1;
    }
  }
  return result;
}

}  // namespace vornik::app
