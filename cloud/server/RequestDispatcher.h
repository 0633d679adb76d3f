#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "cloud/server/HttpApi.h"
#include "cloud/server/HttpServer.h"
#include "cloud/server/WorkerPool.h"

namespace vornik::cloud {

struct DispatchLimits {
  std::size_t readThreads = 2;
  std::size_t readQueue = 10'000;
  std::size_t storeThreads = 2;
  std::size_t storeQueue = 10'000;
  std::size_t hashingThreads = 2;
  std::size_t hashingQueue = 16;
  std::size_t registerThreads = 1;
  std::size_t registerQueue = 4;
};

// Runs each request's route on the pool its work needs (HttpApi::WorkOf): reads on the
// read pool, other database work on the store pool, sign-in on the hashing pool and
// register on its own, each with as many threads as hashes may run at once.
//
// The store pool hands writes on (HttpApi::Handle with a responder): its threads read and
// check the request and give the write to the store, whose writer answers it after the
// commit, so that no thread of the pool waits for the disk. With SQLite, whose writer
// thread commits for all, a store thread's work is some microseconds, and a few threads
// that stay busy serve with less CPU than many that wake in turn; PostgreSQL writes wait
// for the database on the calling thread and get many threads (StoreThreadsOf).
//
// Reads have a pool of their own, so that they never queue behind writes: a read of SQLite
// is some microseconds of work in this process. Spread over many threads, every read
// wakes a sleeping thread and the readers contend for SQLite's shared-memory lock, which
// costs more than the read; a few threads that stay busy serve more reads with less CPU.
// (A read of PostgreSQL waits for the network and gets as many threads as connections.)
//
// In every pool the clients (their addresses) take turns, so that one client's many
// requests, say reads of a large account, keep no other client's waiting behind all of
// them. A request that finds its pool's queue full is answered 503 `busy` at once; an
// unknown route is answered without a pool.
class RequestDispatcher {
 public:
  RequestDispatcher(HttpApi& api, const DispatchLimits& limits);

  void Dispatch(std::shared_ptr<const IncomingRequest> request, Responder respond);
  // The front end's check of a token before it reads a body (HttpServerOptions::checkToken),
  // on the read pool: a look-up of the session, as short as a read.
  void CheckToken(std::string authorization, std::function<void(std::optional<ServiceError>)> done);
  // Finishes what the pools hold, joins their threads and waits until every write they
  // handed on is answered.
  void Stop();

  // The pools, for the metrics.
  const WorkerPool& ReadPool() const { return read_; }
  const WorkerPool& StorePool() const { return store_; }
  const WorkerPool& HashingPool() const { return hashing_; }
  const WorkerPool& RegisterPool() const { return register_; }

 private:
  Responder Owed(Responder respond);

  HttpApi& api_;
  WorkerPool read_;
  WorkerPool store_;
  WorkerPool hashing_;
  WorkerPool register_;
  std::mutex owedMutex_;
  std::condition_variable allAnswered_;
  std::size_t owed_ = 0;  // writes handed on and not yet answered
};

}  // namespace vornik::cloud
