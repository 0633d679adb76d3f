#pragma once

#include <cstddef>
#include <memory>

#include "cloud/server/HttpApi.h"
#include "cloud/server/HttpServer.h"
#include "cloud/server/WorkerPool.h"

namespace vornik::cloud {

struct DispatchLimits {
  std::size_t readThreads = 2;
  std::size_t readQueue = 10'000;
  std::size_t storeThreads = 32;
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
// Reads have a pool of their own because their work differs from the rest: a write waits
// for the disk, so the store pool has many threads for the commits to gather, while a read
// of SQLite is some microseconds of work in this process. Spread over many threads, every
// read wakes a sleeping thread and the readers contend for SQLite's shared-memory lock,
// which costs more than the read; a few threads that stay busy serve more reads with less
// CPU. (A read of PostgreSQL waits for the network and gets as many threads as
// connections.) Reads are thus never queued behind writes either.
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
  // Finishes what the pools hold and joins their threads.
  void Stop();

  // The pools, for the metrics.
  const WorkerPool& ReadPool() const { return read_; }
  const WorkerPool& StorePool() const { return store_; }
  const WorkerPool& HashingPool() const { return hashing_; }
  const WorkerPool& RegisterPool() const { return register_; }

 private:
  HttpApi& api_;
  WorkerPool read_;
  WorkerPool store_;
  WorkerPool hashing_;
  WorkerPool register_;
};

}  // namespace vornik::cloud
