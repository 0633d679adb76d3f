#include "cloud/SqliteWriter.h"

#include <pthread.h>

#include <algorithm>

#include "cloud/StoreFailure.h"

namespace vornik::cloud {
namespace {

constexpr std::size_t MaxBatch = 64;

// What a thread waiting in Run sleeps on. It belongs to the thread, not to the write,
// so that the writer that wakes it never touches memory of a Run that has returned.
class Wake {
 public:
  void Release() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    cv_.notify_one();
  }
  void Acquire() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return set_; });
    set_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

Wake& ThreadWake() {
  static thread_local Wake wake;
  return wake;
}

StoreResult<void> Committed(const std::exception_ptr& failure) {
  if (!failure) {
    return {};
  }
  try {
    std::rethrow_exception(failure);
  } catch (const StoreFailure& thrown) {
    return Unexpected(thrown.Error());
  } catch (const std::exception& fault) {
    return Unexpected(StoreError{StoreError::Kind::Unavailable, std::string("a fault in the write: ") + fault.what()});
  } catch (...) {
    return Unexpected(StoreError{StoreError::Kind::Unavailable, "a fault in the write"});
  }
}

}  // namespace

SqliteWriter::SqliteWriter(std::unique_ptr<SqliteConnection> connection)
    : connection_(std::move(connection)), thread_([this] { Work(); }) {}

SqliteWriter::~SqliteWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SqliteWriter::Submit(Job job, Done done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(job), std::move(done), nullptr});
  }
  // Without a sleeping writer this is no system call: glibc counts the waiters.
  wake_.notify_one();
}

StoreResult<void> SqliteWriter::Run(const Job& job) {
  Wake& wake = ThreadWake();
  StoreResult<void> outcome;
  Submit([&job](SqliteConnection& db) { return job(db); },
         [&outcome, &wake](StoreResult<void> committed) {
           outcome = std::move(committed);
           wake.Release();  // Run may return at once: nothing of it is touched after
         });
  wake.Acquire();
  return outcome;
}

void SqliteWriter::Work() {
  // A name in `top -H` and in a debugger; the kernel keeps 15 characters.
  pthread_setname_np(pthread_self(), "vornik-writer");
  std::vector<Write> batch;
  batch.reserve(MaxBatch);
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) {
        return;  // stopping, and every write handed over is done
      }
      const std::size_t count = std::min(queue_.size(), MaxBatch);
      std::move(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count), std::back_inserter(batch));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    RunBatch(batch);
    for (Write& write : batch) {
      write.done(Committed(write.failure));
    }
    batch.clear();
  }
}

void SqliteWriter::RunBatch(std::vector<Write>& batch) {
  SqliteConnection& db = *connection_;
  try {
    db.Begin(true);
    for (Write& write : batch) {
      db.Execute("SAVEPOINT write_job");
      try {
        if (write.job(db)) {
          db.Execute("RELEASE write_job");
        } else {
          db.Execute("ROLLBACK TO write_job");
          db.Execute("RELEASE write_job");
        }
      } catch (...) {
        write.failure = std::current_exception();
        if (!db.InTransaction()) {
          // SQLite dropped the whole transaction (disk full, I/O error): the writes before
          // this one are gone as well.
          throw;
        }
        db.Execute("ROLLBACK TO write_job");
        db.Execute("RELEASE write_job");
      }
    }
    db.Commit();
  } catch (...) {
    db.Rollback();
    const auto failure = std::current_exception();
    for (Write& write : batch) {
      write.failure = failure;
    }
  }
}

}  // namespace vornik::cloud
