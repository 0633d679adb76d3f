/*
 * Moves the disk work of the history to a worker thread. Public calls push items onto queue_ under
 * mutex_; Run takes them in batches and handles readings and jobs in the order they came. Results
 * go back as closures in answers_, which run on the thread that calls Poll, so without Poll no
 * callback is made. The worker remembers each serial's newest row in lastKept_, which lets a
 * repeated reading lengthen that row instead of adding one. ExportHistoryFile works without the
 * worker, on a connection of its own.
 */
#include "platform/history/SqliteCarHistory.h"

#include <algorithm>

#include "common/UserFolders.h"
#include "platform/files/PrivateFiles.h"
#include "platform/history/HistoryCsv.h"
#include "platform/log/Log.h"

namespace vornik::history {
namespace {

// Being 64-bit, it makes keepDays * DayMs a 64-bit product: 90 days are 7,776,000,000 ms, more
// than a 32-bit int holds.
constexpr std::int64_t DayMs = 86'400'000;

// A failure of WriteCsv: the page has no history.
constexpr int UnknownSerial = -1;

// Rows of `serial` written as CSV to `path`; a page without rows fails with UnknownSerial.
Expected<void> WriteCsv(HistoryDatabase& db, const std::string& serial, const std::filesystem::path& path,
                        const std::function<int(std::int64_t)>& utcOffsetAt) {
  const std::vector<HistoryRow> rows = TRY(db.ReadAll(serial));
  // Checked before writing, so an unknown serial leaves no file with just a header. The negative
  // code cannot be mistaken for an SQLite code, as those are not negative.
  if (rows.empty()) return Fail("there is no history of the serial number " + serial, UnknownSerial);
  return files::WritePrivateFileAtomically(path, HistoryCsv(rows, utcOffsetAt));
}

}  // namespace

Expected<std::filesystem::path> SqliteCarHistory::DefaultPath() {
  return TRY(UserFolderPath(UserFolder::Data)) / "history.sqlite";
}

SqliteCarHistory::SqliteCarHistory(SqliteCarHistoryOptions options) : options_(std::move(options)) {
  // Started in the body, when all members are constructed, because Run uses them at once.
  worker_ = std::thread([this] { Run(); });
}

SqliteCarHistory::~SqliteCarHistory() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the worker cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_one();
  // Run leaves its loop once the queue is empty, so this waits for all queued work, and the
  // members outlive the thread.
  worker_.join();
}

void SqliteCarHistory::Record(const std::string& serial, std::int64_t unixMs, const CarReading& reading) {
  if (options_.keepDays <= 0) return;
  {
    std::lock_guard lock(mutex_);
    // The empty job marks the item as a reading.
    queue_.push_back(Item{serial, unixMs, reading, {}});
  }
  wake_.notify_one();
}

void SqliteCarHistory::Remove(const std::string& serial) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{serial, 0, {}, [this, serial](HistoryDatabase& db) {
                            // Forgotten even if the delete fails. A stale id would make the next
                            // equal reading extend a row that is gone: the UPDATE would match
                            // nothing, report success and lose the reading.
                            lastKept_.erase(serial);
                            if (!db.IsOpen()) return;
                            if (const auto removed = db.RemoveSerial(serial); !removed) {
                              Log::Write("Car history of " + serial + " not removed: " + removed.Error().message);
                            }
                          }});
  }
  wake_.notify_one();
}

void SqliteCarHistory::Load(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
                            std::function<void(HistoryLoad)> done) {
  // Changed without the lock, so Load, Export, Poll and Pending must be called from one thread.
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{serial, 0, {}, [this, serial, fromMs, toMs, done = std::move(done)](HistoryDatabase& db) {
                            // std::function needs a copyable closure; the shared pointer lets
                            // copies share one result, which is then moved into `done`. That works
                            // because each answer runs once.
                            auto load = std::make_shared<HistoryLoad>(db.IsOpen() ? db.Read(serial, fromMs, toMs)
                                                                                  : Fail("the history is not kept"));
                            Answer([done, load] { done(std::move(*load)); });
                          }});
  }
  wake_.notify_one();
}

void SqliteCarHistory::Export(const std::string& serial, const std::string& path,
                              std::function<void(Expected<void>)> done) {
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{serial, 0, {}, [this, serial, path, done = std::move(done)](HistoryDatabase& db) {
                            // Runs in queue order, so the CSV has the readings recorded before
                            // this call that could be written.
                            Expected<void> written = db.IsOpen() ? WriteCsv(db, serial, path, options_.utcOffsetAt)
                                                                 : Fail("the history is not kept");
                            Answer([done, written] { done(written); });
                          }});
  }
  wake_.notify_one();
}

// Called from jobs, which Run executes with mutex_ released; holding it there would deadlock here.
void SqliteCarHistory::Answer(std::function<void()> answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

void SqliteCarHistory::Poll() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    // The answers are swapped out and run without the lock, so a callback may call Load or Record,
    // which take the same mutex.
    ready.swap(answers_);
  }
  for (auto& answer : ready) {
    // Lowered before the call, so a callback that asks Pending no longer counts itself.
    --pending_;
    answer();
  }
}

std::size_t SqliteCarHistory::Pending() const { return pending_; }

void SqliteCarHistory::WaitUntilWritten() {
  std::unique_lock lock(mutex_);
  // Run empties the queue before it works on the batch, so busy_ is needed too. Answers may still
  // be waiting for Poll afterwards.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SqliteCarHistory::OpenDatabase() {
  const auto opened = db_.Open(options_.path, HistoryDatabase::Mode::Create);
  if (opened) return;
  const std::string& error = opened.Error().message;
  // Other failures, such as a lock or missing permission, leave the file in place. db_ stays
  // closed, so readings are dropped and Load and Export answer with an error.
  if (!HistoryDatabase::IsDamage(opened.Error().code)) {
    Log::Warning("Car history is not kept: " + error);
    return;
  }
  // The failed Open has already closed the connection, so the file can be renamed.
  const std::filesystem::path aside = MoveAside(options_.path);
  if (aside.empty()) {
    Log::Warning("Car history is not kept: " + options_.path.string() + " is damaged (" + error +
                 ") and cannot be moved aside");
    return;
  }
  const auto again = db_.Open(options_.path, HistoryDatabase::Mode::Create);
  Log::Warning("Car history " + options_.path.string() + " was damaged (" + error + "); moved aside to " +
               aside.string() +
               (again ? ", a new one started" : ", and a new one cannot be made: " + again.Error().message));
}

void SqliteCarHistory::Run() {
  // Opened before the mutex is taken, so callers can queue items meanwhile.
  OpenDatabase();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and everything is written
    std::vector<Item> items(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    // Set under the same lock that emptied the queue, so WaitUntilWritten cannot see an idle
    // moment between the two.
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
  // If this fails the batch is lost, but lastKept_ still holds true because nothing has changed
  // yet.
  if (const auto begun = db_.Begin(); !begun) {
    Log::Write("Car history: " + std::to_string(end - begin) + " readings not kept: " + begun.Error().message);
    return;
  }
  auto kept = KeepReadings(items, begin, end);
  if (kept) kept = db_.Commit();
  if (!kept) {
    db_.Rollback();
    lastKept_.clear();  // what the cache says may not have been written
    Log::Write("Car history: " + std::to_string(end - begin) + " readings not kept: " + kept.Error().message);
  }
}

Expected<void> SqliteCarHistory::KeepReadings(const std::vector<Item>& items, std::size_t begin, std::size_t end) {
  // The newest time is sought over the whole range because readings need not arrive in time order.
  std::int64_t newest = items[begin].unixMs;
  for (std::size_t i = begin; i < end; ++i) {
    TRY(KeepReading(items[i]));
    newest = std::max(newest, items[i].unixMs);
  }
  // The bound, for every page at once: a page that records no more (deleted on another
  // device, say) loses its old rows too.
  return db_.DropEndedBefore(newest - options_.keepDays * DayMs);
}

Expected<void> SqliteCarHistory::KeepReading(const Item& item) {
  auto found = lastKept_.find(item.serial);
  if (found == lastKept_.end()) {
    // Asked once per serial until the cache entry is dropped. A serial without rows is cached as
    // well, with id 0, which stands for no row.
    const auto last = TRY(db_.LastRow(item.serial));
    LastKept known;
    if (last) known = {last->first, last->second};
    found = lastKept_.emplace(item.serial, known).first;
  }
  LastKept& last = found->second;
  // A row grows only for an equal reading that is not earlier and not too far away. With a
  // gapLimitMs of 60,000 and a last time of 100,000, a reading at 150,000 extends the row and one
  // at 170,000 starts another; so does a clock set back.
  const bool continues = last.id != 0 && last.row.reading == item.reading && item.unixMs >= last.row.lastMs &&
                         item.unixMs - last.row.lastMs <= options_.gapLimitMs;
  if (continues) {
    TRY(db_.ExtendTo(last.id, item.unixMs));
    // The cached row follows only after the statement succeeded.
    last.row.lastMs = item.unixMs;
    return {};
  }
  const HistoryRow row{item.unixMs, item.unixMs, item.reading};
  last.id = TRY(db_.Insert(item.serial, row));
  last.row = row;
  return {};
}

Expected<void> ExportHistoryFile(const std::filesystem::path& database, const std::string& serial,
                                 const std::filesystem::path& path,
                                 const std::function<int(std::int64_t)>& utcOffsetAt) {
  HistoryDatabase db;
  // ExistingOnly makes a mistyped path an error instead of a new, empty database.
  if (const auto opened = db.Open(database, HistoryDatabase::Mode::ExistingOnly); !opened) {
    return Fail("cannot read the car history: " + opened.Error().message);
  }
  if (const auto written = WriteCsv(db, serial, path, utcOffsetAt); !written) {
    const Error& error = written.Error();
    // The message for an unknown serial is complete by itself; other failures are prefixed with
    // what was attempted.
    return Fail(error.code == UnknownSerial ? error.message
                                            : "cannot write the history of " + serial + ": " + error.message);
  }
  return {};
}

}  // namespace vornik::history
