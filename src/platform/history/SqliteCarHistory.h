#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/Expected.h"
#include "platform/history/CarHistory.h"
#include "platform/history/HistoryDatabase.h"

namespace vornik::history {

struct SqliteCarHistoryOptions {
  std::filesystem::path path;  // the history file (history.sqlite in the data folder)
  // Days of readings kept per page: each write drops the rows, of every page, that ended
  // that long before the newest reading. 0 records nothing (what is kept stays readable).
  int keepDays = 90;
  // Identical readings closer than this share one row (see GapLimitMs).
  std::int64_t gapLimitMs = GapLimitMs(30);
  // The local offset from UTC at an instant, for the CSV's times; called on the worker.
  std::function<int(std::int64_t)> utcOffsetAt = [](std::int64_t) { return 0; };
};

// The car's history in a SQLite file of its own (WAL, 0600). One worker thread opens it,
// and does every write and read in the order they were asked for; consecutive readings
// are written in one transaction. Record only queues (a lock and a push), so the UI
// thread never waits for the disk; answers wait in a queue until the next Poll.
//
// A file that is not a database, or a damaged one, is moved aside (history.sqlite.bad)
// with one log line and a new one is started; a file that cannot be opened at all (or is
// of a newer version) leaves the history off, also with one line.
class SqliteCarHistory final : public CarHistory {
 public:
  explicit SqliteCarHistory(SqliteCarHistoryOptions options);
  // Writes everything queued, then closes; answers not yet delivered are dropped.
  ~SqliteCarHistory() override;
  SqliteCarHistory(const SqliteCarHistory&) = delete;
  SqliteCarHistory& operator=(const SqliteCarHistory&) = delete;

  void Record(const std::string& serial, std::int64_t unixMs, const CarReading& reading) override;
  void Remove(const std::string& serial) override;
  void Load(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
            std::function<void(HistoryLoad)> done) override;
  void Export(const std::string& serial, const std::string& path, std::function<void(Expected<void>)> done) override;
  void Poll() override;
  std::size_t Pending() const override;

  // Blocks until the worker has done everything queued so far (tests and benchmarks).
  void WaitUntilWritten();

  // $XDG_DATA_HOME/vornik/history.sqlite; fails when there is no data folder.
  static Expected<std::filesystem::path> DefaultPath();

 private:
  struct Item {
    std::string serial;
    std::int64_t unixMs = 0;
    CarReading reading;
    std::function<void(HistoryDatabase&)> job;  // empty: a reading to keep
  };
  // What the worker knows of a page's newest row, so that a reading needs no read first.
  struct LastKept {
    std::int64_t id = 0;
    HistoryRow row;
  };

  void Run();
  void OpenDatabase();
  void WriteReadings(const std::vector<Item>& items, std::size_t begin, std::size_t end);
  Expected<void> KeepReadings(const std::vector<Item>& items, std::size_t begin, std::size_t end);
  Expected<void> KeepReading(const Item& item);
  void Answer(std::function<void()> answer);

  SqliteCarHistoryOptions options_;
  std::size_t pending_ = 0;  // UI thread only

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Item> queue_;
  std::vector<std::function<void()>> answers_;
  bool busy_ = false;
  bool stopping_ = false;

  // Worker thread only.
  HistoryDatabase db_;
  std::unordered_map<std::string, LastKept> lastKept_;
  std::thread worker_;
};

// The command-line export: every row of `serial` in the history file at `database` as CSV
// into `path`; fails with a one-line message for a serial the file holds nothing of, a
// missing or unreadable history file, or a file it cannot write.
Expected<void> ExportHistoryFile(const std::filesystem::path& database, const std::string& serial,
                                 const std::filesystem::path& path,
                                 const std::function<int(std::int64_t)>& utcOffsetAt);

}  // namespace vornik::history
