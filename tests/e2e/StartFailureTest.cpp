// Settings the app cannot start with: each stops the start with one clear line on
// standard error and exit code 2, before anything is shown or written (no database file
// made for a failure that comes before the backend, a newer database left as it was).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/AppRun.h"
#include "support/CaseName.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using vornik::testing::AppOutcome;
using vornik::testing::ReadAll;
using vornik::testing::RunApp;

struct StartCase {
  const char* name;
  // Makes what the case needs under root and answers the app's arguments.
  std::function<std::vector<std::string>(const fs::path& root)> prepare;
  const char* line;                           // a part of the one line on standard error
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
  void SetUp() override { vornik::testing::MakeAppFolders(root); }
  vornik::testing::ScratchFolder scratch{"vornik-start-failure"};
  fs::path root = scratch.Path();
};

TEST_P(StartFailure, OneClearLineAndExitCodeTwo) {
  const StartCase& c = GetParam();
  std::vector<std::string> args = c.prepare(root);
  const std::string newerBefore = fs::exists(root / "newer.sqlite") ? ReadAll(root / "newer.sqlite") : "";
  AppOutcome outcome = RunApp(root, args, c.environment);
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

std::vector<std::string> Headless(const fs::path& root, const std::string& backend,
                                  std::vector<std::string> more = {}) {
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
                  [](const fs::path&) {
                    return std::vector<std::string>{"--headless", "--location", "off"};
                  },
                  "no data folder for the embedded backend's database: cannot create the folder /proc/vornik-home",
                  {"HOME=/proc/vornik-home"}},
        StartCase{"data_folder_cannot_be_made",
                  [](const fs::path&) {
                    return std::vector<std::string>{"--headless", "--location", "off"};
                  },
                  "cannot create the folder /proc/vornik-data",
                  {"XDG_DATA_HOME=/proc/vornik-data"}},
        StartCase{"pictures_are_missing",
                  [](const fs::path& root) { return Headless(root, (root / "fresh.sqlite").string()); },
                  "the app's pictures are missing: there is no folder /proc/vornik-assets",
                  {"VORNIK_ASSETS=/proc/vornik-assets"}}),
    vornik::testing::ByName{});

}  // namespace
