#include "platform/history/SqliteCarHistory.h"

#include <algorithm>

#include "common/UserFolders.h"
#include "platform/files/PrivateFiles.h"
#include "platform/history/HistoryCsv.h"
#include "platform/log/Log.h"

namespace vornik::history {
namespace {

constexpr std::int64_t DayMs = 86'400'000;

// Rows of `serial` written as CSV to `path`; the error text, empty when written.
std::string WriteCsv(HistoryDatabase& db, const std::string& serial, const std::filesystem::path& path,
                     const std::function<int(std::int64_t)>& utcOffsetAt, bool& unknownSerial) {
  std::vector<HistoryRow> rows;
  if (std::string error = db.ReadAll(serial, rows); !error.empty()) return error;
  unknownSerial = rows.empty();
  if (unknownSerial) return "there is no history of the serial number " + serial;
  const auto written = files::WritePrivateFileAtomically(path, HistoryCsv(rows, utcOffsetAt));
  return written ? std::string() : written.Error().message;
}

}  // namespace

Expected<std::filesystem::path> SqliteCarHistory::DefaultPath() {
  return TRY(UserFolderPath(UserFolder::Data)) / "history.sqlite";
}

SqliteCarHistory::SqliteCarHistory(SqliteCarHistoryOptions options) : options_(std::move(options)) {
  worker_ = std::thread([this] { Run(); });
}

SqliteCarHistory::~SqliteCarHistory() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void SqliteCarHistory::Record(const std::string& serial, std::int64_t unixMs, const CarReading& reading) {
  if (options_.keepDays <= 0) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{serial, unixMs, reading, {}});
  }
  wake_.notify_one();
}

void SqliteCarHistory::Remove(const std::string& serial) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{serial, 0, {}, [this, serial](HistoryDatabase& db) {
                            lastKept_.erase(serial);
                            if (!db.IsOpen()) return;
                            if (std::string error = db.RemoveSerial(serial); !error.empty()) {
                              Log::Write("Car history of " + serial + " not removed: " + error);
                            }
                          }});
  }
  wake_.notify_one();
}

void SqliteCarHistory::Load(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
                            std::function<void(HistoryLoad)> done) {
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{serial, 0, {}, [this, serial, fromMs, toMs, done = std::move(done)](HistoryDatabase& db) {
                            auto load = std::make_shared<HistoryLoad>();
                            load->error = db.IsOpen() ? db.Read(serial, fromMs, toMs, load->rows)
                                                      : std::string("the history is not kept");
                            Answer([done, load] { done(std::move(*load)); });
                          }});
  }
  wake_.notify_one();
}

void SqliteCarHistory::Export(const std::string& serial, const std::string& path,
                              std::function<void(std::string error)> done) {
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{serial, 0, {}, [this, serial, path, done = std::move(done)](HistoryDatabase& db) {
                            bool unknown = false;
                            std::string error = db.IsOpen() ? WriteCsv(db, serial, path, options_.utcOffsetAt, unknown)
                                                            : std::string("the history is not kept");
                            Answer([done, error] { done(error); });
                          }});
  }
  wake_.notify_one();
}

void SqliteCarHistory::Answer(std::function<void()> answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

void SqliteCarHistory::Poll() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(answers_);
  }
  for (auto& answer : ready) {
    --pending_;
    answer();
  }
}

std::size_t SqliteCarHistory::Pending() const { return pending_; }

void SqliteCarHistory::WaitUntilWritten() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SqliteCarHistory::OpenDatabase() {
  bool damaged = false;
  std::string error = db_.Open(options_.path, HistoryDatabase::Mode::Create, damaged);
  if (error.empty()) return;
  if (!damaged) {
    Log::Warning("Car history is not kept: " + error);
    return;
  }
  const std::filesystem::path aside = MoveAside(options_.path);
  if (aside.empty()) {
    Log::Warning("Car history is not kept: " + options_.path.string() + " is damaged (" + error +
                 ") and cannot be moved aside");
    return;
  }
  std::string again = db_.Open(options_.path, HistoryDatabase::Mode::Create, damaged);
  Log::Warning("Car history " + options_.path.string() + " was damaged (" + error + "); moved aside to " +
               aside.string() + (again.empty() ? ", a new one started" : ", and a new one cannot be made: " + again));
}

void SqliteCarHistory::Run() {
  OpenDatabase();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and everything is written
    std::vector<Item> items(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    busy_ = true;
    lock.unlock();
    // In order; each run of consecutive readings is one transaction.
    for (std::size_t i = 0; i < items.size();) {
      if (items[i].job) {
        items[i].job(db_);
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < items.size() && !items[end].job) ++end;
      WriteReadings(items, i, end);
      i = end;
    }
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

void SqliteCarHistory::WriteReadings(const std::vector<Item>& items, std::size_t begin, std::size_t end) {
  if (!db_.IsOpen()) return;
  if (std::string error = db_.Begin(); !error.empty()) {
    Log::Write("Car history: " + std::to_string(end - begin) + " readings not kept: " + error);
    return;
  }
  try {
    std::int64_t newest = items[begin].unixMs;
    for (std::size_t i = begin; i < end; ++i) {
      KeepReading(items[i]);
      newest = std::max(newest, items[i].unixMs);
    }
    // The bound, for every page at once: a page that records no more (deleted on another
    // device, say) loses its old rows too.
    if (std::string error = db_.DropEndedBefore(newest - options_.keepDays * DayMs); !error.empty()) {
      throw std::runtime_error(error);
    }
  } catch (const std::runtime_error& failure) {
    db_.Rollback();
    lastKept_.clear();  // what the cache says may not have been written
    Log::Write("Car history: " + std::to_string(end - begin) + " readings not kept: " + failure.what());
    return;
  }
  if (std::string error = db_.Commit(); !error.empty()) {
    db_.Rollback();
    lastKept_.clear();
    Log::Write("Car history: " + std::to_string(end - begin) + " readings not kept: " + error);
  }
}

void SqliteCarHistory::KeepReading(const Item& item) {
  std::string error;
  auto found = lastKept_.find(item.serial);
  if (found == lastKept_.end()) {
    auto last = db_.LastRow(item.serial, error);
    if (!error.empty()) throw std::runtime_error(error);
    LastKept known;
    if (last) known = {last->first, last->second};
    found = lastKept_.emplace(item.serial, known).first;
  }
  LastKept& last = found->second;
  const bool continues = last.id != 0 && last.row.reading == item.reading && item.unixMs >= last.row.lastMs &&
                         item.unixMs - last.row.lastMs <= options_.gapLimitMs;
  if (continues) {
    error = db_.ExtendTo(last.id, item.unixMs);
    last.row.lastMs = item.unixMs;
  } else {
    HistoryRow row{item.unixMs, item.unixMs, item.reading};
    last.id = db_.Insert(item.serial, row, error);
    last.row = row;
  }
  if (!error.empty()) throw std::runtime_error(error);
}

ExportOutcome ExportHistoryFile(const std::filesystem::path& database, const std::string& serial,
                                const std::filesystem::path& path,
                                const std::function<int(std::int64_t)>& utcOffsetAt) {
  HistoryDatabase db;
  bool damaged = false;
  if (std::string error = db.Open(database, HistoryDatabase::Mode::ExistingOnly, damaged); !error.empty()) {
    return {2, "cannot read the car history: " + error};
  }
  bool unknown = false;
  if (std::string error = WriteCsv(db, serial, path, utcOffsetAt, unknown); !error.empty()) {
    return {2, unknown ? error : "cannot write the history of " + serial + ": " + error};
  }
  return {};
}

}  // namespace vornik::history
