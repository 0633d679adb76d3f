// Settings the app cannot start with: each stops the start with one clear line on
// standard error and exit code 2, before anything is shown or written (no database file
// made for a failure that comes before the backend, a newer database left as it was).
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int exitCode = -1;
  std::string ended;  // how the app ended, for the failure messages
  std::string stderrText;
};

// Runs the app with the arguments in a fresh home under `root`, without any display, and
// waits until it has ended. Every folder and bus the app could reach is one of this case's
// own or none at all, so no other test running at the same moment (in this run of the
// suite or in another one) shares a file with it.
// `environment` is set last (NAME=value each), over the case's own folders.
Outcome RunApp(const fs::path& root, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {}) {
  std::vector<std::string> words{VORNIK_APP};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const fs::path err = root / "stderr";
  const std::string home = (root / "home").string();
  const std::string runtime = (root / "runtime").string();
  const std::string temporary = (root / "tmp").string();
  pid_t pid = fork();
  if (pid == 0) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                             "XDG_STATE_HOME", "XDG_CACHE_HOME", "VORNIK_LOG_FILE", "VORNIK_BACKEND", "VORNIK_ASSETS"}) {
      unsetenv(name);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TMPDIR", temporary.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (root / "no-system-bus").string()).c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-session-bus").string()).c_str(), 1);
    for (const std::string& setting : environment) {
      const auto equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    dup2(fd, STDERR_FILENO);
    dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  if (pid < 0) {
    outcome.ended = "was not started: fork failed";
    return outcome;
  }
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != pid) {
    outcome.ended = "could not be waited for";
  } else if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
    outcome.ended = "exited with " + std::to_string(outcome.exitCode);
  } else {
    outcome.ended = "was killed by signal " + std::to_string(WTERMSIG(status));
  }
  outcome.stderrText = ReadAll(err);
  return outcome;
}

struct StartCase {
  const char* name;
  // Makes what the case needs under root and answers the app's arguments.
  std::function<std::vector<std::string>(const fs::path& root)> prepare;
  const char* line;  // a part of the one line on standard error
  std::vector<std::string> environment = {};  // NAME=value, over the case's own folders
};

void MakeNewerDatabase(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE later (x); PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

class StartFailure : public ::testing::TestWithParam<StartCase> {
 protected:
  void SetUp() override {
    for (const char* folder : {"home", "runtime", "tmp"}) fs::create_directories(root / folder);
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  vornik::testing::ScratchFolder scratch{"vornik-start-failure"};
  fs::path root = scratch.Path();
};

TEST_P(StartFailure, OneClearLineAndExitCodeTwo) {
  const StartCase& c = GetParam();
  std::vector<std::string> args = c.prepare(root);
  const std::string newerBefore = fs::exists(root / "newer.sqlite") ? ReadAll(root / "newer.sqlite") : "";
  Outcome outcome = RunApp(root, args, c.environment);
  EXPECT_EQ(outcome.exitCode, 2) << "the app " << outcome.ended << "; its standard error:\n" << outcome.stderrText;
  ASSERT_FALSE(outcome.stderrText.empty()) << "the app " << outcome.ended << " without a line on standard error";
  EXPECT_EQ(outcome.stderrText.find('\n'), outcome.stderrText.size() - 1) << "one line:\n" << outcome.stderrText;
  EXPECT_NE(outcome.stderrText.find(c.line), std::string::npos) << outcome.stderrText;
  EXPECT_EQ(outcome.stderrText.rfind("vornik: ", 0), 0u) << outcome.stderrText;
  // Nothing half-started: the backend's file is made only by a start that got that far.
  EXPECT_FALSE(fs::exists(root / "fresh.sqlite")) << "a database was made";
  if (!newerBefore.empty()) {
    EXPECT_EQ(ReadAll(root / "newer.sqlite"), newerBefore) << "the newer database was altered";
    EXPECT_FALSE(fs::exists(root / "newer.sqlite-wal"));
  }
}

std::vector<std::string> Headless(const fs::path& root, const std::string& backend, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--headless", "--backend", "embedded:" + backend, "--location", "off"};
  (void)root;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartFailure,
    ::testing::Values(
        StartCase{"backend_is_a_folder",
                  [](const fs::path& root) {
                    fs::create_directories(root / "folder.sqlite");
                    return Headless(root, (root / "folder.sqlite").string());
                  },
                  "cannot open"},
        StartCase{"backend_is_not_a_database",
                  [](const fs::path& root) {
                    std::ofstream(root / "notes.sqlite") << "these are my notes, not a database\n";
                    return Headless(root, (root / "notes.sqlite").string());
                  },
                  "file is not a database"},
        // A folder that is there but in which no file can be made (even by root).
        StartCase{"backend_cannot_be_created",
                  [](const fs::path& root) { return Headless(root, "/proc/vornik-backend.sqlite"); },
                  "cannot create /proc/vornik-backend.sqlite"},
        StartCase{"backend_has_a_newer_schema",
                  [](const fs::path& root) {
                    MakeNewerDatabase(root / "newer.sqlite");
                    return Headless(root, (root / "newer.sqlite").string());
                  },
                  "schema version 99, newer than this program knows"},
        StartCase{"log_file_is_a_folder",
                  [](const fs::path& root) {
                    fs::create_directories(root / "logs");
                    return Headless(root, (root / "fresh.sqlite").string(), {"--log-file", (root / "logs").string()});
                  },
                  "--log-file"},
        StartCase{"log_file_in_a_missing_folder",
                  [](const fs::path& root) {
                    return Headless(root, (root / "fresh.sqlite").string(),
                                    {"--log-file", (root / "missing" / "vornik.log").string()});
                  },
                  "--log-file"},
        StartCase{"no_display_without_headless",
                  [](const fs::path& root) {
                    return std::vector<std::string>{"--backend", "embedded:" + (root / "fresh.sqlite").string()};
                  },
                  "no display to open the window on"},
        // A home in which nothing can be made (even by root): the default backend has no
        // data folder for its database, and the log's folder is not there either.
        StartCase{"home_cannot_be_written",
                  [](const fs::path&) { return std::vector<std::string>{"--headless", "--location", "off"}; },
                  "no data folder for the embedded backend's database: cannot create the folder /proc/vornik-home",
                  {"HOME=/proc/vornik-home"}},
        StartCase{"data_folder_cannot_be_made",
                  [](const fs::path&) { return std::vector<std::string>{"--headless", "--location", "off"}; },
                  "cannot create the folder /proc/vornik-data", {"XDG_DATA_HOME=/proc/vornik-data"}},
        StartCase{"pictures_are_missing",
                  [](const fs::path& root) { return Headless(root, (root / "fresh.sqlite").string()); },
                  "the app's pictures are missing: there is no folder /proc/vornik-assets",
                  {"VORNIK_ASSETS=/proc/vornik-assets"}}),
    [](const ::testing::TestParamInfo<StartCase>& param) { return std::string(param.param.name); });

}  // namespace
