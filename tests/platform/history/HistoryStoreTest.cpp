// The car's history on a real SQLite file in a folder of the test's own: what is kept per
// page, merged, bounded, removed, read back after a restart, and what a damaged file does.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "platform/history/SqliteCarHistory.h"
#include "platform/log/Log.h"
#include "support/ScratchFolder.h"

namespace vornik::history {
namespace {

constexpr std::int64_t T0 = 1'798'957'091'000;  // 2027-01-03 06:18:11 UTC
constexpr std::int64_t Second = 1000;
constexpr std::int64_t Day = 86'400'000;
const CarReading Parked{450, 0, 48, 11, 21, 86033, 0};
const CarReading Driving{449, 87, 48, 11, 21, 86034, 64};

SqliteCarHistoryOptions Options(const std::filesystem::path& path, int keepDays = 90) {
  SqliteCarHistoryOptions options;
  options.path = path;
  options.keepDays = keepDays;
  options.gapLimitMs = GapLimitMs(30);  // 90 s
  return options;
}

// Loads the rows of a serial through the store, as the panel does, and waits for the answer.
std::vector<HistoryRow> LoadAll(SqliteCarHistory& store, const std::string& serial, std::int64_t from = 0,
                                std::int64_t to = INT64_MAX) {
  std::optional<HistoryLoad> answer;
  store.Load(serial, from, to, [&answer](HistoryLoad load) { answer = std::move(load); });
  store.WaitUntilWritten();
  store.Poll();
  EXPECT_TRUE(answer.has_value());
  if (!answer) return {};
  EXPECT_TRUE(answer->Ok()) << answer->Error().message;
  return answer->ValueOr(std::vector<HistoryRow>());
}

class HistoryStoreTest : public ::testing::Test {
 protected:
  testing::ScratchFolder folder{"vornik-history"};
  std::filesystem::path path = folder / "data" / "history.sqlite";
};

TEST_F(HistoryStoreTest, KeepsEachPageApartAndMergesIdenticalReadingsWithinTheGapLimit) {
  SqliteCarHistory store(Options(path));
  store.Record("B1", T0, Parked);
  store.Record("B1", T0 + 30 * Second, Parked);   // the same: the row grows
  store.Record("A7", T0 + 31 * Second, Driving);  // another page between them changes nothing
  store.Record("B1", T0 + 60 * Second, Parked);
  store.Record("B1", T0 + 90 * Second, Driving);  // different: a new row
  store.Record("B1", T0 + 120 * Second, Parked);  // back to the old values: a new row again
  // The same values after more than the gap limit: the car was away, a row of its own.
  store.Record("B1", T0 + 120 * Second + GapLimitMs(30) + 1, Parked);

  EXPECT_EQ(LoadAll(store, "B1"),
            (std::vector<HistoryRow>{
                {T0, T0 + 60 * Second, Parked},
                {T0 + 90 * Second, T0 + 90 * Second, Driving},
                {T0 + 120 * Second, T0 + 120 * Second, Parked},
                {T0 + 120 * Second + GapLimitMs(30) + 1, T0 + 120 * Second + GapLimitMs(30) + 1, Parked},
            }));
  EXPECT_EQ(LoadAll(store, "A7"), (std::vector<HistoryRow>{{T0 + 31 * Second, T0 + 31 * Second, Driving}}));
  EXPECT_TRUE(LoadAll(store, "B").empty()) << "a serial is matched exactly, never as a prefix";
}

TEST_F(HistoryStoreTest, LoadGivesTheRowsReachingIntoTheWindowTheRowBeforeIncluded) {
  SqliteCarHistory store(Options(path));
  store.Record("B1", T0, Driving);                // ends before the window
  store.Record("B1", T0 + 100 * Second, Parked);  // begins before it, reaches into it
  store.Record("B1", T0 + 160 * Second, Parked);
  store.Record("B1", T0 + 200 * Second, Driving);  // inside
  store.Record("B1", T0 + 400 * Second, Parked);   // after it
  EXPECT_EQ(LoadAll(store, "B1", T0 + 150 * Second, T0 + 300 * Second),
            (std::vector<HistoryRow>{{T0 + 100 * Second, T0 + 160 * Second, Parked},
                                     {T0 + 200 * Second, T0 + 200 * Second, Driving}}));
}

TEST_F(HistoryStoreTest, TheBoundDropsTheOldestRowsOfEveryPage) {
  SqliteCarHistory store(Options(path, 2));
  store.Record("B1", T0, Parked);
  store.Record("B1", T0 + Day, Driving);
  store.Record("A7", T0, Parked);  // a page that records no more
  store.Record("C3", T0 + Day, Parked);
  store.WaitUntilWritten();
  store.Record("B1", T0 + 2 * Day + Second, Parked);  // more than two days after the first
  EXPECT_EQ(LoadAll(store, "B1"), (std::vector<HistoryRow>{{T0 + Day, T0 + Day, Driving},
                                                           {T0 + 2 * Day + Second, T0 + 2 * Day + Second, Parked}}));
  EXPECT_TRUE(LoadAll(store, "A7").empty()) << "its rows ended two days and more before the newest reading";
  EXPECT_EQ(LoadAll(store, "C3").size(), 1u);
}

TEST_F(HistoryStoreTest, NoDaysRecordsNothing) {
  SqliteCarHistory store(Options(path, 0));
  store.Record("B1", T0, Parked);
  EXPECT_TRUE(LoadAll(store, "B1").empty());
}

TEST_F(HistoryStoreTest, RemovingAPageForgetsItsRowsOnlyAndLaterReadingsStartAfresh) {
  SqliteCarHistory store(Options(path));
  store.Record("B1", T0, Parked);
  store.Record("B12", T0, Parked);
  store.Remove("B1");
  // The page made again with the same number: its first reading is a row of its own, not
  // an extension of a row that was removed.
  store.Record("B1", T0 + 30 * Second, Parked);
  EXPECT_EQ(LoadAll(store, "B1"), (std::vector<HistoryRow>{{T0 + 30 * Second, T0 + 30 * Second, Parked}}));
  EXPECT_EQ(LoadAll(store, "B12").size(), 1u);
}

TEST_F(HistoryStoreTest, ReadingsOutliveARestartAndTheFileIsPrivateInWalMode) {
  ::umask(0);
  {
    SqliteCarHistory store(Options(path));
    store.Record("B1", T0, Parked);
  }  // the destructor writes what is queued
  ::umask(022);
  SqliteCarHistory store(Options(path));
  store.Record("B1", T0 + 30 * Second, Parked);  // continues the row kept before the restart
  EXPECT_EQ(LoadAll(store, "B1"), (std::vector<HistoryRow>{{T0, T0 + 30 * Second, Parked}}));

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((path.string() + "-wal").c_str(), &info), 0) << "WAL mode keeps a -wal file while open";
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(path.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(HistoryStoreTest, ADamagedFileIsMovedAsideWithOneLineAndANewOneStarted) {
  std::filesystem::create_directories(path.parent_path());
  const std::string garbage(8192, 'x');
  std::ofstream(path, std::ios::binary) << garbage;
  LogCapture log;
  {
    SqliteCarHistory store(Options(path));
    store.Record("B1", T0, Parked);
    EXPECT_EQ(LoadAll(store, "B1").size(), 1u);
  }
  std::ifstream aside(path.string() + ".bad", std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, garbage) << "the damaged file is kept as it was";
  std::size_t lines = 0;
  for (const std::string& line : log.Lines()) {
    if (line.starts_with("Car history ")) {
      ++lines;
      EXPECT_NE(line.find("moved aside to " + path.string() + ".bad, a new one started"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(lines, 1u);

  // A second damaged file does not take the place of the first one.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << garbage;
  { SqliteCarHistory store(Options(path)); }
  EXPECT_TRUE(std::filesystem::exists(path.string() + ".bad.2"));
}

TEST_F(HistoryStoreTest, ExportWritesTheCsvOrSaysWhyNot) {
  SqliteCarHistory store(Options(path));
  store.Record("B1", T0, Parked);
  store.WaitUntilWritten();
  std::vector<std::string> answers;
  auto keep = [&answers](const Expected<void>& written) {
    answers.push_back(written ? std::string() : written.Error().message);
  };
  store.Export("B1", (folder / "b1.csv").string(), keep);
  store.Export("Z9", (folder / "z9.csv").string(), keep);
  store.Export("B1", (folder / "missing" / "b1.csv").string(), keep);
  store.WaitUntilWritten();
  EXPECT_EQ(store.Pending(), 3u);
  store.Poll();
  EXPECT_EQ(store.Pending(), 0u);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], "");
  EXPECT_EQ(answers[1], "there is no history of the serial number Z9");
  EXPECT_NE(answers[2].find("missing"), std::string::npos) << answers[2];
  std::ifstream file(folder / "b1.csv");
  std::string header, row;
  std::getline(file, header);
  std::getline(file, row);
  EXPECT_EQ(header.substr(0, 21), "first_time,last_time,");
  EXPECT_EQ(row, "2027-01-03T06:18:11+00:00,2027-01-03T06:18:11+00:00,450,0,48,11,21,86033,0\r");
  EXPECT_FALSE(std::filesystem::exists(folder / "z9.csv"));
}

TEST_F(HistoryStoreTest, TheCommandLineExportReadsAClosedFile) {
  {
    SqliteCarHistory store(Options(path));
    store.Record("B1", T0, Parked);
  }
  auto offset = [](std::int64_t) { return 3600; };
  struct Case {
    std::string serial;
    std::filesystem::path database;
    std::filesystem::path file;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"B1", path, folder / "out.csv", 0, ""},
      {"Z9", path, folder / "z9.csv", 2, "there is no history of the serial number Z9"},
      {"B1", path, folder / "no-folder" / "out.csv", 2, "cannot write the history of B1: "},
      {"B1", folder / "none.sqlite", folder / "x.csv", 2, "cannot read the car history: there is no history file "},
  };
  for (const Case& c : cases) {
    const auto exported = ExportHistoryFile(c.database, c.serial, c.file, offset);
    const std::string message = exported ? std::string() : exported.Error().message;
    EXPECT_EQ(exported.Ok(), c.exitCode == 0) << c.serial << " " << c.file;
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "none.sqlite")) << "the export makes no history file";
  std::ifstream file(folder / "out.csv");
  std::string header, row;
  std::getline(file, header);
  std::getline(file, row);
  EXPECT_EQ(row, "2027-01-03T07:18:11+01:00,2027-01-03T07:18:11+01:00,450,0,48,11,21,86033,0\r");
}

}  // namespace
}  // namespace vornik::history
