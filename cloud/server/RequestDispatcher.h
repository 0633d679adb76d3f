#pragma once

#include <cstddef>
#include <memory>

#include "cloud/server/HttpApi.h"
#include "cloud/server/HttpServer.h"
#include "cloud/server/WorkerPool.h"

namespace vornik::cloud {

struct DispatchLimits {
  std::size_t storeThreads = 32;
  std::size_t storeQueue = 10'000;
  std::size_t hashingThreads = 2;
  std::size_t hashingQueue = 16;
};

// Runs each request's route on the pool its work needs (HttpApi::WorkOf): database work
// on the store pool, sign-in and register (password hashing) on the hashing pool, which
// has as many threads as hashes may run at once. A request that finds its pool's queue
// full is answered 503 `busy` at once; an unknown route is answered without a pool.
class RequestDispatcher {
 public:
  RequestDispatcher(HttpApi& api, const DispatchLimits& limits);

  void Dispatch(std::shared_ptr<const IncomingRequest> request, Responder respond);
  // Finishes what the pools hold and joins their threads.
  void Stop();

 private:
  HttpApi& api_;
  WorkerPool store_;
  WorkerPool hashing_;
};

}  // namespace vornik::cloud
