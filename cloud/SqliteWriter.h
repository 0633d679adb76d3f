#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cloud/SqliteConnection.h"
#include "cloud/Store.h"

namespace vornik::cloud {

// The one writer of a SQLite file: a thread of its own holding the write connection.
//
// Writes are handed to it with a completion and nobody waits for them. The thread takes
// every write queued meanwhile (up to 64) and runs them in one BEGIN IMMEDIATE
// transaction, each inside its own savepoint, so that a write that fails or aborts rolls
// back only its own changes; one COMMIT (one fsync) then makes the batch durable, and
// only after it are the completions called, in the order the writes were handed over.
// If the COMMIT fails, or SQLite drops the transaction, every write of the batch fails.
//
// A server thread that hands a write over goes on with other work: the completion
// answers the request from the writer's thread, so that no thread sleeps on a commit and
// no commit wakes a thread per write.
class SqliteWriter {
 public:
  // Runs on the write connection; false rolls its changes back. It may throw StoreFailure
  // (any other exception is a fault of the program, answered as Unavailable with its text).
  using Job = std::function<bool(SqliteConnection&)>;
  // Called once on the writer's thread with the job's failure or the batch's, or with
  // success once the batch is committed. It must not throw, nor wait for another write.
  using Done = std::function<void(StoreResult<void> committed)>;

  explicit SqliteWriter(std::unique_ptr<SqliteConnection> connection);
  // Commits and completes every write handed over before, then joins the thread.
  ~SqliteWriter();
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

  void Submit(Job job, Done done);
  // Hands `job` over and waits for its commit.
  StoreResult<void> Run(const Job& job);

 private:
  struct Write {
    Job job;
    Done done;
    std::exception_ptr failure;
  };
  void Work();
  void RunBatch(std::vector<Write>& batch);

  std::unique_ptr<SqliteConnection> connection_;  // only the writer's thread uses it
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Write> queue_;  // oldest first
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vornik::cloud
