// `vornik --export-history SERIAL FILE`: the real app, run on a history file made by the
// real store in a fresh home, writes the CSV and exits 0, or says in one line why not and
// exits 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/AppRun.h"
#include "platform/history/SqliteCarHistory.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using vornik::testing::AppOutcome;
using vornik::testing::ReadAll;
using vornik::testing::RunApp;

class HistoryExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vornik::testing::MakeAppFolders(root);
    vornik::history::SqliteCarHistoryOptions options;
    options.path = home / ".local/share/vornik/history.sqlite";
    vornik::history::SqliteCarHistory store(options);
    store.Record("B1", 1'798'957'091'000, {450, 87, 48, 11, 21, 86033, 64});
    store.Record("B1", 1'798'957'121'000, {450, 87, 48, 11, 21, 86033, 64});
    store.Record("B1", 1'798'957'151'000, {449, 0, 48, 11, -5, 86034, 60});
  }
  // Runs the app in this case's folders, its clock one hour east of UTC.
  AppOutcome Run(const std::vector<std::string>& args) const { return RunApp(root, args, {"TZ=CET-1"}); }

  vornik::testing::ScratchFolder scratch{"vornik-history-export"};
  fs::path root = scratch.Path();
  fs::path home = root / "home";
};

TEST_F(HistoryExportTest, WritesTheCsvAndExitsZero) {
  AppOutcome outcome = Run({"--export-history", "B1", (home / "b1.csv").string()});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.stderrText;
  EXPECT_EQ(outcome.stderrText, "");
  EXPECT_EQ(ReadAll(home / "b1.csv"),
            "first_time,last_time,fuel_l,speed_kmh,position_1,position_2,temperature_c,km,average_speed_kmh\r\n"
            "2027-01-03T07:18:11+01:00,2027-01-03T07:18:41+01:00,450,87,48,11,21,86033,64\r\n"
            "2027-01-03T07:19:11+01:00,2027-01-03T07:19:11+01:00,449,0,48,11,-5,86034,60\r\n");
}

TEST_F(HistoryExportTest, AnUnknownSerialOrAnUnwritableFileIsOneLineAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const Case cases[] = {
      {{"--export-history", "Z9", (home / "z9.csv").string()}, "no history of the serial number Z9"},
      {{"--export-history", "B1", (home / "no-such-folder/b1.csv").string()}, "cannot write the history of B1"},
      {{"--export-history", "B1"}, "--export-history"},
  };
  for (const Case& c : cases) {
    AppOutcome outcome = Run(c.args);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.stderrText;
    EXPECT_EQ(outcome.stderrText.find('\n'), outcome.stderrText.size() - 1) << "one line:\n" << outcome.stderrText;
    EXPECT_NE(outcome.stderrText.find(c.line), std::string::npos) << outcome.stderrText;
  }
  EXPECT_FALSE(fs::exists(home / "z9.csv"));
}

}  // namespace
