// `vornik --export-history SERIAL FILE`: the real app, run on a history file made by the
// real store in a fresh home, writes the CSV and exits 0, or says in one line why not and
// exits 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/history/SqliteCarHistory.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int exitCode = -1;
  std::string stderrText;
};

// Runs the app with `args` under the home `home`, its clock one hour east of UTC.
Outcome RunApp(const fs::path& home, std::vector<std::string> args) {
  args.insert(args.begin(), VORNIK_APP);
  std::vector<char*> argv;
  for (auto& word : args) argv.push_back(word.data());
  argv.push_back(nullptr);
  const fs::path err = home / "stderr";
  pid_t pid = fork();
  if (pid == 0) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
      unsetenv(name);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("TZ", "CET-1", 1);
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.stderrText = ReadAll(err);
  return outcome;
}

class HistoryExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vornik::history::SqliteCarHistoryOptions options;
    options.path = home / ".local/share/vornik/history.sqlite";
    vornik::history::SqliteCarHistory store(options);
    store.Record("B1", 1'798'957'091'000, {450, 87, 48, 11, 21, 86033, 64});
    store.Record("B1", 1'798'957'121'000, {450, 87, 48, 11, 21, 86033, 64});
    store.Record("B1", 1'798'957'151'000, {449, 0, 48, 11, -5, 86034, 60});
  }
  vornik::testing::ScratchFolder scratch{"vornik-history-export"};
  fs::path home = scratch.Path();
};

TEST_F(HistoryExportTest, WritesTheCsvAndExitsZero) {
  Outcome outcome = RunApp(home, {"--export-history", "B1", (home / "b1.csv").string()});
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
    Outcome outcome = RunApp(home, c.args);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.stderrText;
    EXPECT_EQ(outcome.stderrText.find('\n'), outcome.stderrText.size() - 1) << "one line:\n" << outcome.stderrText;
    EXPECT_NE(outcome.stderrText.find(c.line), std::string::npos) << outcome.stderrText;
  }
  EXPECT_FALSE(fs::exists(home / "z9.csv"));
}

}  // namespace
